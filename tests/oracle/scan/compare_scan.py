#!/usr/bin/env python3
"""Checks the receiver's channel scanner against tools we did not write.

  transponder: a transponder scan (scan_dump) of every generated stream and every real capture
               finds the services, names, PIDs, audio languages and kinds that ffprobe lists for the
               same file, the service types coming from libdvbpsi's SDT (si_ref_dump); for the
               generated streams it also finds the manifest's TV and radio services. With the LCN
               option on, the channels carry the logical channel numbers of libdvbpsi's NIT.
  network:     a network scan of the satellite, cable and terrestrial stream sets files the transports their NITs
               announce (frequency, symbol rate, modulation codes), tunes each, and numbers the
               channels by the NIT's logical channel numbers when the LCN option is on (and not when
               it is off).

Where the scanner differs from ffprobe on purpose, the difference is one of the rules below, each
with its reason; nothing else may differ.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys

FIXED_TIME = "2013-03-26T12:00:00Z"

# The differences the receiver's rules make, and why.
REASONS = {
    "rejected_type": "the SDT step accepts service types 1, 2, 6, 0x11, 0x16, 0x19 and 0x1F, and 0x80-0xFE "
                     "only for radio with audio; any other type (0x0C data ...) rejects the service",
    "no_av": "a program with neither an audio track nor a video PID (video: stream types 1, 2, 0x1B, 0x24) "
             "is not collected",
    "no_pmt": "a program whose PMT does not arrive (never sent, or only with a bad CRC_32) is kept "
              "without PIDs, flagged 0x2 and 0x8 (not offered), when its service type is accepted",
    "leading_blank": "one leading blank of a service name is dropped",
    "text_table": "names are decoded by the receiver's DVB text rules: selectors 0x11-0x1F (UCS-2, "
                  "UTF-8, ...) are skipped and the bytes read with table 1; control bytes give '2'",
    "diacritics": "ISO 6937 marks compose only with the base letters of the receiver's composition table "
                  "(tilde: a, o, A, O; so no n with tilde)",
    "unnamed": "a service the SDT does not name carries the default name",
    "language": "the audio language is the ISO 639 descriptor's; ffmpeg prefers the language of a "
                "supplementary audio descriptor (0x7F/0x06)",
    "track_cap": "a channel keeps at most 32 audio tracks",
    "versions": "the file changes its tables in the middle of its loop: either version may be scanned",
}

VIDEO_TYPES = {0x01, 0x02, 0x1B, 0x24}
# The service types both scans take as TV or radio; the advanced-codec HD ones carry the HD flag.
SCAN_TYPES = (0x01, 0x02, 0x06, 0x11, 0x16, 0x19, 0x1F)
HD_TYPES = (0x11, 0x19, 0x1F)
# The service list of a network scan: no mosaic.
NETWORK_TYPES = (0x01, 0x02, 0x11, 0x16, 0x19, 0x1F)
# The base letters each ISO 6937 non-spacing mark composes with in the receiver's DVB text decoding.
COMPOSING = {0xC1: "aeiouAEIOU", 0xC2: "aeiouyAEIOUYdDlLtT", 0xC3: "aeiouAEIOU", 0xC4: "aoAO",
             0xC8: "aeiouAEIOU", 0xCA: "auAU", 0xCF: "cCdDeElLnNrRsStTzZ"}
AUDIO_KIND_BY_TYPE = {0x03: 0, 0x04: 0, 0x0F: 2, 0x11: 2, 0x81: 1}
AUDIO_KIND_BY_CODEC = {"ac3": 1, "eac3": 1, "aac": 2, "aac_latm": 2}


class Failures:
    def __init__(self):
        self.items = []
        self.used = {}

    def check(self, ok, where, what):
        if not ok:
            self.items.append(f"{where}: {what}")
        return ok

    def eq(self, got, want, where, what):
        return self.check(got == want, where, f"{what}: got {got!r}, want {want!r}")

    def allow(self, reason, where):
        self.used.setdefault(reason, []).append(where)


def fixtures(args):
    """The generator's --fixture arguments: every fixture given, in order."""
    return [a for f in args.fixture for a in ("--fixture", f)]


def run_json(cmd, ok=(0,)):
    run = subprocess.run(cmd, capture_output=True, text=True)
    if run.returncode not in ok:
        raise RuntimeError(f"{cmd[0]} failed ({run.returncode}): {run.stderr[-2000:]}")
    return json.loads(run.stdout)


def ffprobe(path):
    run = subprocess.run(["ffprobe", "-v", "quiet", "-show_programs", "-of", "json", path], capture_output=True,
                         text=True)
    return {p["program_id"]: p for p in json.loads(run.stdout).get("programs", [])}


def sdt_services(ref):
    """service id -> (service type, raw name bytes) from libdvbpsi's SDT actual."""
    out = {}
    for t in ref["sdt"]:
        if t.get("table_id", 0x42) != 0x42:
            continue
        for s in t["services"]:
            for d in s["descriptors"]:
                # A descriptor whose lengths overrun stays undecoded in the reference (no service type).
                if d["tag"] == 0x48 and "service_type" in d:
                    out[s["service_id"]] = (d["service_type"], bytes.fromhex(d["name_hex"]))
    return out


def accepted(service_type, radio_with_audio):
    if service_type is None or service_type in SCAN_TYPES:
        return True
    return 0x80 <= service_type <= 0xFE and radio_with_audio


def probe_streams(program):
    """video PIDs, audio {pid: (kind, language)} in PMT order, teletext PIDs, subtitles {pid: languages}."""
    video, audio, teletext, subtitles = [], {}, [], {}
    for s in program["streams"]:
        pid = int(s["id"], 16)
        tag = int(s.get("codec_tag", "0"), 16)
        codec = s.get("codec_name")
        lang = s.get("tags", {}).get("language")
        if tag in VIDEO_TYPES:
            video.append(pid)
        kind = AUDIO_KIND_BY_TYPE.get(tag)
        if tag == 0x06:
            kind = AUDIO_KIND_BY_CODEC.get(codec)
        if kind is not None:
            audio[pid] = (kind, lang if lang else "   ")
        if codec == "dvb_teletext":
            teletext.append(pid)
        if codec == "dvb_subtitle":
            subtitles[pid] = lang
    return video, audio, teletext, subtitles


def expected_name(raw, probe_name, unnamed, fail, where):
    """The name the receiver's rules give, or None when the comparison is waived (with its reason)."""
    if raw is None:
        fail.allow("unnamed", where)
        return unnamed
    selector = 3 if raw[:1] == b"\x10" else 1 if raw and raw[0] < 0x20 else 0
    if raw and 0x11 <= raw[0] <= 0x1F or any(b < 0x20 for b in raw[selector:]):
        fail.allow("text_table", where)
        return None
    if raw and raw[0] >= 0x20 and any(0xC1 <= a <= 0xCF and chr(b) not in COMPOSING.get(a, "")
                                      for a, b in zip(raw, raw[1:])):
        fail.allow("diacritics", where)
        return None
    name = probe_name or ""
    if name.startswith(" "):
        fail.allow("leading_blank", where)
        name = name[1:]
    return name


def supplementary_audio(ref):
    """PIDs whose PMT entry carries a supplementary audio descriptor (extension 0x06 of tag 0x7F)."""
    return {st["pid"] for p in ref["pmt"] for st in p["streams"] for d in st["descriptors"]
            if d["tag"] == 0x7F and d["hex"][:2] == "06"}


def compare_stream(fail, name, ours, probe, types, supplementary, manifest):
    where0 = name
    two_halves = manifest is not None and manifest.get("second_half") is not None
    channels = {c["service_id"]: c for c in ours["channels"]}
    fail.eq(len(channels), len(ours["channels"]), where0, "each service once")
    want_ids, may_ids = set(), set()
    for sid, p in probe.items():
        where = f"{name} {sid:#06x}"
        service_type, raw = types.get(sid, (None, None))
        video, audio, teletext, subtitles = probe_streams(p)
        has_pmt = bool(p["streams"])
        radio = not video and bool(audio)
        if not has_pmt or (sid in channels and channels[sid]["flags"] & 0x2):
            # No intact PMT reached the receiver.
            if not accepted(service_type, False):
                fail.allow("rejected_type", where)
                continue
            fail.allow("no_pmt", where)
            c = channels.get(sid)
            if fail.check(c is not None, where, "program without PMT kept"):
                fail.eq(c["flags"] & 0xA, 0xA, where, "flags 0x2 and 0x8")
                want_ids.add(sid)
            continue
        if not video and not audio:
            fail.allow("no_av", where)
            continue
        if not accepted(service_type, radio):
            fail.allow("rejected_type", where)
            continue
        if two_halves:
            fail.allow("versions", where)
            may_ids.add(sid)
        else:
            want_ids.add(sid)
        c = channels.get(sid)
        if not fail.check(c is not None, where, "service missing"):
            continue
        fail.eq(c["pcr_pid"], p["pcr_pid"], where, "PCR PID")
        fail.check(c["video_pid"] in video if video else c["video_pid"] == 0, where,
                   f"video PID {c['video_pid']:#x} of {[hex(v) for v in video]}")
        fail.eq(c["radio"], 1 if service_type == 2 or radio else 0, where, "radio")
        if service_type is not None:
            fail.eq(bool(c["flags"] & 0x100), service_type in HD_TYPES, where, "HD flag 0x100")
        got_audio = {a["pid"]: (a["kind"] & 0x7F, a["language"]) for a in c["audio"]}
        if len(audio) > 32:
            fail.allow("track_cap", where)
            fail.eq(len(got_audio), 32, where, "audio tracks kept")
            audio = {pid: audio[pid] for pid in got_audio if pid in audio}
        for pid, (kind, lang) in got_audio.items():
            if pid in supplementary and pid in audio and audio[pid][1] != lang:
                fail.allow("language", where)
                audio[pid] = (kind, lang)
        if two_halves:
            fail.check(set(got_audio.items()) <= set(audio.items()), where,
                       f"audio {got_audio} within {audio}")
        else:
            fail.eq(got_audio, audio, where, "audio tracks (pid: kind, language)")
        fail.check(c["teletext_pid"] in teletext if teletext else c["teletext_pid"] == 0, where,
                   f"teletext PID {c['teletext_pid']:#x} of {teletext}")
        got_subs = {}
        for s in c["subtitles"]:
            got_subs.setdefault(s["pid"], []).append(s["language"])
        fail.eq({pid: ",".join(l) for pid, l in got_subs.items()}, subtitles, where, "subtitle tracks")
        want_name = expected_name(raw, p.get("tags", {}).get("service_name"), ours["unnamed"], fail, where)
        if want_name is not None and not (two_halves and raw is not None):
            fail.eq(c["name"], want_name, where, "name")
    got_ids = set(channels)
    fail.check(want_ids <= got_ids <= want_ids | may_ids, where0,
               f"services {sorted(hex(i) for i in got_ids)}, want {sorted(hex(i) for i in want_ids)}"
               + (f" and some of {sorted(hex(i) for i in may_ids)}" if may_ids else ""))
    if manifest is not None:
        compare_manifest(fail, name, channels, manifest, two_halves)


def manifest_lists(m):
    """The manifest's TV and radio service ids: its own lists when it has them, else from its service
    types and streams by the scanner's rules."""
    if "tv" in m and "radio" in m:
        return set(m["tv"]), set(m["radio"])
    tv, radio = set(), set()
    for s in m["services"]:
        video = any(x["stream_type"] in VIDEO_TYPES for x in s["streams"])
        audio = any(x["stream_type"] in AUDIO_KIND_BY_TYPE or x["codec"] in AUDIO_KIND_BY_CODEC
                    for x in s["streams"])
        t = s["type"] if m["sdt"] is not None else None
        if not s["pmt_sent"]:
            if accepted(t, False):
                (radio if t == 2 else tv).add(s["service_id"])
            continue
        if not video and not audio:
            continue
        is_radio = t == 2 or not video
        if accepted(t, is_radio):
            (radio if is_radio else tv).add(s["service_id"])
    return tv, radio


def compare_manifest(fail, name, channels, m, two_halves):
    tv, radio = manifest_lists(m)
    got_tv = {sid for sid, c in channels.items() if not c["radio"]}
    got_radio = {sid for sid, c in channels.items() if c["radio"]}
    if two_halves:
        later = {s["service_id"] for s in m["second_half"]["services"]}
        fail.check(got_tv | got_radio <= tv | radio and (tv | radio) & later <= got_tv | got_radio, name,
                   f"manifest services (either half): got {sorted(got_tv | got_radio)}")
        return
    fail.eq(sorted(got_tv), sorted(tv), name, "manifest TV services")
    fail.eq(sorted(got_radio), sorted(radio), name, "manifest radio services")


def generate(args):
    out = os.path.join(args.work, "streams")
    shutil.rmtree(out, ignore_errors=True)
    subprocess.run([args.generator, *fixtures(args), "--out", out, "--time", FIXED_TIME], check=True,
                   stdout=subprocess.DEVNULL)
    with open(os.path.join(out, "index.json")) as f:
        index = json.load(f)
    streams = []
    for name in index["files"]:
        with open(os.path.join(out, os.path.splitext(name)[0] + ".json")) as f:
            streams.append((name, os.path.join(out, name), json.load(f)))
    return out, streams


def nit_lcns(ref):
    """(transport stream id, service id) -> LCN from libdvbpsi's NIT actual, and the PAT's ts id."""
    lcn = {}
    for t in ref.get("nit", []):
        if t.get("table_id", 0x40) != 0x40:
            continue
        for ts in t["transports"]:
            for d in ts["descriptors"]:
                for sid, n in d.get("lcn", []) if d["tag"] == 0x83 else []:
                    lcn.setdefault((ts["transport_stream_id"], sid), n)
    pats = ref.get("pat", [])
    return lcn, pats[0]["transport_stream_id"] if pats else None


def compare_lcn(fail, name, path, args, ref):
    """With the LCN option on, a transponder scan numbers each channel by the NIT's LCN of its service
    on the multiplex the PAT names, and leaves the others unnumbered (0xFFFF)."""
    lcn, tsid = nit_lcns(ref)
    if not lcn or tsid is None:
        return 0
    ours = run_json([args.scan, "--file", path, "--tables", args.tables, "--lcn", "1"])
    for c in ours["channels"]:
        fail.eq(c["number"], lcn.get((tsid, c["service_id"]), 0xFFFF), f"{name} {c['service_id']:#06x}",
                "number by LCN")
    return len(ours["channels"])


def transponder(args, fail):
    files = []
    if args.generator:
        _, streams = generate(args)
        files += streams
    if args.captures:
        for name in sorted(os.listdir(args.captures)):
            if name.endswith(".ts"):
                files.append((name, os.path.join(args.captures, name), None))
    for name, path, manifest in files:
        ours = run_json([args.scan, "--file", path, "--tables", args.tables])
        ref = run_json([args.ref, path], ok=(0, 1))  # 1: it reported damaged sections
        compare_stream(fail, name, ours, ffprobe(path), sdt_services(ref), supplementary_audio(ref), manifest)
        numbered = compare_lcn(fail, name, path, args, ref)
        print(f"{name}: {len(ours['channels'])} channels" + (f", {numbered} numbered by LCN" if numbered else ""))
    return len(files)


# ------------------------------------------------------------------------------------ network scan

def network(args, fail):
    out, streams = generate(args)
    root = os.path.join(args.work, "root")
    checked = 0
    # A satellite network's transports are filed on the one satellite of scan_dump's scratch database.
    for kind, sat in (("cable", 3700), ("terrestrial", 3600), ("satellite", 1)):
        group = [(n, m) for n, _, m in streams if m["delivery"]["type"] == kind and m["nit"] is not None]
        if not fail.check(group, kind, "streams with a NIT"):
            continue
        start_name, start = group[0]
        nit = start["nit"]
        group = [(n, m) for n, m in group if m["network_id"] == nit["network_id"]]
        announced = {t["transport_stream_id"]: t for t in nit["transports"]}
        lcn = {(t["transport_stream_id"], sid): n for t in nit["transports"] for sid, n in t["lcn"]}
        types = {(t["transport_stream_id"], sid): st for t in nit["transports"] for sid, st in t["services"]}
        by_tsid = {m["transport_stream_id"]: m for _, m in group}
        for option in (1, 0):
            shutil.rmtree(root, ignore_errors=True)
            os.makedirs(os.path.join(root, "data"))
            os.symlink(out, os.path.join(root, "streams"))
            where = f"{kind} network scan, LCN option {option}"
            ours = run_json([args.scan, "--root", root, "--network", kind, "--frequency",
                             str(start["delivery"]["frequency_khz"]), "--tables", args.tables, "--lcn", str(option)])
            # Transports: every one the NIT announces, in the database's units and codes.
            got = {t["transport_stream_id"]: t for t in ours["transports"]}
            fail.eq(sorted(got), sorted(announced), where, "transports")
            for tsid, t in announced.items():
                g = got.get(tsid)
                if not g:
                    continue
                d = t["delivery"]
                w = f"{where} ts {tsid:#06x}"
                unit = 1000 if kind == "satellite" else 1  # satellite transports are filed in MHz
                fail.eq((g["satellite"], g["frequency"], g["network_id"]),
                        (sat, d["frequency_khz"] // unit, t["original_network_id"]), w, "transport")
                if kind == "satellite":
                    fec = {"1/2": 1, "2/3": 2, "3/4": 4, "5/6": 8, "7/8": 16, "8/9": 32, "3/5": 64, "4/5": 128}
                    polarisation = {"H": 1, "V": 0, "L": 2, "R": 3}[d["polarisation"]]
                    fail.eq((g["symbol_rate"], g["fec"], g["hierarchy"]),
                            (d["symbol_rate"], fec.get(d["fec"], 0x3FFF), polarisation), w,
                            "symbol rate, FEC, polarisation")
                elif kind == "cable":
                    qam = {1: 16, 2: 32, 3: 64, 4: 128, 5: 31}.get(d["modulation_code"], 0x3FFF)
                    fail.eq((g["symbol_rate"], g["fec"]), (d["symbol_rate"], qam), w, "symbol rate, QAM")
                else:
                    bandwidth = d["bandwidth_code"] if d["bandwidth_code"] <= 3 else 4
                    constellation = {0: 1, 1: 16, 2: 64}.get(d["constellation_code"], 0x3FFF)
                    hierarchy = {0: 0, 1: 2, 2: 1, 3: 3}[d["hierarchy"] & 3]
                    fail.eq((g["symbol_rate"], g["fec"], g["hierarchy"]), (bandwidth, constellation, hierarchy), w,
                            "bandwidth, constellation, hierarchy")
            # Tuning: each announced transport once after the start; those with a file lock.
            unit = 1000 if kind == "satellite" else 1
            tuned = [(t["frequency"], t["tuned"]) for t in ours["tuned"][1:]]
            fail.eq(sorted(f for f, _ in tuned),
                    sorted(t["delivery"]["frequency_khz"] // unit for t in announced.values()), where,
                    "transports tuned")
            with_file = sorted(t["delivery"]["frequency_khz"] // unit for t in announced.values() if t["file"])
            locked = sorted(f for f, ok in tuned if ok)
            if kind == "satellite":
                # Without an LNB the tone is unknown, so rows that need the 22 kHz tone off stay dark.
                fail.check(locked and set(locked) <= set(with_file), where, f"transports locked {locked}")
            else:
                fail.eq(locked, with_file, where, "transports locked")
            # Channels: the services of the multiplexes that locked, numbered by LCN when the option is on.
            want = set()
            for tsid, m in by_tsid.items():
                if tsid not in announced or announced[tsid]["delivery"]["frequency_khz"] // unit not in locked:
                    continue
                tv, radio = manifest_lists(m)
                for sid in tv | radio:
                    if types.get((tsid, sid)) in NETWORK_TYPES:
                        want.add((tsid, sid))
            got_channels = {(c["transport_stream_id"], c["service_id"]): c for c in ours["channels"]}
            fail.eq(sorted(got_channels), sorted(want), where, "channels (ts id, service id)")
            for key, c in got_channels.items():
                n = lcn.get(key) if option == 1 else None
                fail.eq(c["number"], 0xFFFF if n is None else n, f"{where} {key[1]:#06x}", "number")
                fail.eq(c["transport_id"], got.get(key[0], {}).get("id"), f"{where} {key[1]:#06x}", "transport")
            print(f"{where}: {len(got)} transports, {len(ours['channels'])} channels")
            checked += 1
    return checked


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("check", choices=["transponder", "network"])
    ap.add_argument("--scan", required=True, help="scan_dump")
    ap.add_argument("--ref", help="si_ref_dump (libdvbpsi)")
    ap.add_argument("--tables", required=True, help="folder with ISO8859.dat")
    ap.add_argument("--generator")
    ap.add_argument("--fixture", action="append", default=[], help="fixture files, read as one, in order")
    ap.add_argument("--captures")
    ap.add_argument("--work", default="scan-work")
    args = ap.parse_args()
    fail = Failures()
    if args.check == "transponder":
        if not shutil.which("ffprobe"):
            print("ffprobe not found (Debian package ffmpeg)")
            return 1
        n = transponder(args, fail)
        print(f"{n} streams scanned")
    else:
        n = network(args, fail)
        print(f"{n} network scans checked")
    for reason, where in sorted(fail.used.items()):
        print(f"allowed ({len(where)}): {reason}: {REASONS[reason]}: {', '.join(where)}")
    for f in fail.items:
        print("FAIL", f)
    return 1 if fail.items else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The preloaded channel list against ffprobe.

Generates the stream set and the receiver root's databases from the fixture, reads the preload
archive back through the receiver's own record reader (defaultdb --dump), and checks every channel
against what ffprobe lists for the stream of its transport: service id, PCR, video, teletext and
subtitle PIDs, the audio PIDs with their languages, and the service name.
"""
import argparse
import glob
import json
import os
import subprocess
import sys


def run(cmd):
    r = subprocess.run(cmd, capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit(f"{' '.join(cmd)} failed: {r.stderr.strip()}")
    return r.stdout


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--streamgen", required=True)
    ap.add_argument("--defaultdb", required=True)
    ap.add_argument("--fixture", required=True)
    ap.add_argument("--work", required=True)
    a = ap.parse_args()
    streams = os.path.join(a.work, "streams")
    root = os.path.join(a.work, "root")
    run([a.streamgen, "--fixture", a.fixture, "--out", streams])
    run([a.defaultdb, "--fixture", a.fixture, "--root", root])
    channels = [json.loads(line) for line in run([a.defaultdb, "--dump", os.path.join(root, "data", "preload.zip")]).splitlines()]

    files = {}  # (original network id, transport stream id) -> (stream, manifest)
    for manifest in glob.glob(os.path.join(streams, "**", "*.json"), recursive=True):
        if os.path.basename(manifest) == "index.json":
            continue
        m = json.load(open(manifest))
        files[(m["original_network_id"], m["transport_stream_id"])] = (manifest[:-5] + ".ts", m)

    faults = []
    probed = {}
    listed = set()
    for c in channels:
        where = f"channel {c['id']} {c['name']!r}"
        key = (c["original_network_id"], c["transport_stream_id"])
        if key not in files:
            faults.append(f"{where}: no stream for {key}")
            continue
        path, m = files[key]
        if path not in probed:
            out = run(["ffprobe", "-v", "error", "-show_programs", "-of", "json", path])
            probed[path] = {p["program_id"]: p for p in json.loads(out).get("programs", [])}
            listed |= {(path, sid) for sid in probed[path]}
        p = probed[path].get(c["service_id"])
        if p is None:
            faults.append(f"{where}: ffprobe lists no program {c['service_id']} in {path}")
            continue
        listed.discard((path, c["service_id"]))
        got = {"pcr_pid": 0, "video_pid": 0, "teletext_pid": 0, "subtitle_pid": 0, "audio": []}
        if p["streams"]:
            got["pcr_pid"] = p["pcr_pid"]
        for s in p["streams"]:
            pid = int(s["id"], 16)
            codec = s.get("codec_name", "")
            if s.get("codec_type") == "video" and not got["video_pid"]:
                got["video_pid"] = pid
            elif codec == "dvb_teletext" and not got["teletext_pid"]:
                got["teletext_pid"] = pid
            elif codec == "dvb_subtitle" and not got["subtitle_pid"]:
                got["subtitle_pid"] = pid
            # ffmpeg types a LATM stream (stream type 0x11) only from its payload, which the generator
            # leaves out: its stream type still says audio.
            elif s.get("codec_type") == "audio" or s.get("codec_tag_string", "").startswith("[17]"):
                got["audio"].append({"pid": pid, "language": s.get("tags", {}).get("language", "")})
        got["audio"] = got["audio"][:32]  # the receiver keeps at most 32 tracks
        want = {k: c[k] for k in ("video_pid", "teletext_pid", "subtitle_pid")}
        want["pcr_pid"] = c["pcr_pid"] if p["streams"] else 0
        want["audio"] = [{"pid": t["pid"], "language": t["language"]} for t in c["audio"]]
        for k in want:
            if want[k] != got[k]:
                faults.append(f"{where}: {k} {want[k]} but ffprobe lists {got[k]}")
        name = p.get("tags", {}).get("service_name")
        if name is not None and m.get("second_half") is None and name != c["name"]:
            faults.append(f"{where}: ffprobe names it {name!r}")
    for path, sid in sorted(listed):
        faults.append(f"{path}: program {sid} has no channel")
    for f in faults:
        print(f)
    print(f"{len(channels)} channels checked against {len(probed)} streams, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

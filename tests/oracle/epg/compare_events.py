#!/usr/bin/env python3
"""Compares the programme events the receiver assembles from a stream (si_dump --events: our tuner,
demultiplexer, SI store, event decoding and character tables) with libdvbpsi's EIT decoding of the same
file (si_ref_dump --texts, texts through iconv), for every generated stream and every real capture.

Per file, each event we hold (service, transport, network, event id) must be one the reference decoded
from the event tables the receiver collects (0x4E, 0x4F, 0x50-0x5F), with the same start, duration,
title, short text and extended text; the extended text is assembled from libdvbpsi's items and texts
as the receiver joins them (slot per descriptor number, ": " after an item's description, "\\n" after
the item). Texts are compared in full. The reference prints no text for the Unicode codings; those
are read here with Python's codecs from the field bytes: 0x15 UTF-8 (malformed sequences replaced as
Python does) and 0x11 UCS-2 (big-endian units), with the receiver's readings of control characters below
U+0020 as '2' and of characters beyond U+FFFF as U+FFFD (its wide text has 16-bit units). The receiver
differs from the C library's ISO 6937 by design in two places, allowed here: 0xA4 is the euro sign in
DVB's default table, and an acute over d, D, t or T reads as the caron. Texts in a coding the receiver
deliberately does not decode are not compared, only counted by selector: 0x00, 0x0C-0x0F, 0x12-0x14
(Korean, Chinese), 0x16-0x1F and malformed 0x10 selectors. And for every event table the reference found, the events of one of its versions
must all be held (a looping file may show several versions; the receiver keeps one).
"""
import argparse
import json
import os
import shutil
import subprocess
import sys

FIXED_TIME = "2013-03-26T12:00:00Z"


def collected(table_id):
    return table_id in (0x4E, 0x4F) or 0x50 <= table_id <= 0x5F


def run_json(cmd):
    run = subprocess.run(cmd, capture_output=True, text=True)
    if run.returncode not in (0, 1) or not run.stdout.strip():
        raise RuntimeError(f"{cmd[0]} failed ({run.returncode}): {run.stderr[-2000:]}")
    return json.loads(run.stdout)


def receiver_unit(ch):
    return "2" if ord(ch) < 0x20 else "\ufffd" if ord(ch) > 0xFFFF else ch


def unicode_text(hex_text):
    """A 0x11 or 0x15 field as the receiver reads it; None for other fields."""
    b = bytes.fromhex(hex_text)
    if not b or b[0] not in (0x11, 0x15):
        return None
    if b[0] == 0x15:
        text = b[1:].decode("utf-8", errors="replace")
    else:
        body = b[1:]
        text = "".join(chr(body[i] << 8 | body[i + 1]) for i in range(0, len(body) - 1, 2))
        text += "\ufffd" if len(body) % 2 else ""
    return "".join(receiver_unit(ch) for ch in text)


def field_text(text, hex_text, undecoded):
    """The reference's text of a field, or the Unicode reading of it; None (and the selector counted)
    when the receiver does not decode its coding."""
    if text is not None:
        return text
    text = unicode_text(hex_text)
    if text is None:
        b = bytes.fromhex(hex_text)
        undecoded["0x%02X" % b[0] if b else "empty"] = undecoded.get("0x%02X" % b[0] if b else "empty", 0) + 1
    return text


CARON_FOR_ACUTE = {"d": "\u010f", "D": "\u010e", "t": "\u0165", "T": "\u0164"}


def same_text(ref, ours):
    """Equal texts, allowing the receiver's two readings that the C library's ISO 6937 lacks."""
    if ref == ours:
        return True
    i = j = 0
    while i < len(ref) and j < len(ours):
        if ref[i] == ours[j] or (ref[i] == "\ufffd" and ours[j] == "\u20ac"):
            i, j = i + 1, j + 1
        elif ref[i] == "\ufffd" and i + 1 < len(ref) and CARON_FOR_ACUTE.get(ref[i + 1]) == ours[j]:
            i, j = i + 2, j + 1
        else:
            return False
    return i == len(ref) and j == len(ours)


def extended_text(descriptors, undecoded):
    """The receiver's extended text of an event from libdvbpsi's 0x4E fields; None when a part of it is
    in a coding the receiver does not decode."""
    slots = None
    for d in descriptors:
        if d["tag"] != 0x4E or "items" not in d:
            continue
        if slots is None:
            slots = [None] * (d["last"] + 2)
        if d["number"] >= len(slots) or slots[d["number"]] is not None:
            continue
        parts = []
        for description, item, description_hex, item_hex in d["items"]:
            parts += [field_text(description, description_hex, undecoded), ": ",
                      field_text(item, item_hex, undecoded), "\n"]
        parts.append(field_text(d["text"], d["text_hex"], undecoded))
        if any(p is None for p in parts):
            return None
        slots[d["number"]] = "".join(parts)
    return "".join(s for s in slots or [] if s)


def reference_events(ref, undecoded):
    """{event key: [candidate dicts]}, and per table [(version, {event keys})]; undecoded counts the
    fields per selector the receiver does not decode."""
    events, tables = {}, {}
    for t in ref["eit"]:
        if not collected(t["table_id"]):
            continue
        service = (t["service_id"], t["transport_stream_id"], t["original_network_id"])
        keys = set()
        for e in t["events"]:
            key = service + (e["event_id"],)
            keys.add(key)
            short = next((d for d in e["descriptors"] if d["tag"] == 0x4D), None)
            events.setdefault(key, []).append({
                "start": e["start"], "duration": e["duration"],
                "title": field_text(short["name"], short["name_hex"], undecoded) if short else "",
                "text": field_text(short["text"], short["text_hex"], undecoded) if short else "",
                "extended": extended_text(e["descriptors"], undecoded)})
        tables.setdefault((t["table_id"],) + service, []).append((t["version"], keys))
    return events, tables


def compare(name, ours, ref):
    problems, compared, skipped, undecoded = [], 0, 0, {}
    events, tables = reference_events(ref, undecoded)
    held = set()
    for e in ours["events"]:
        key = (e["service_id"], e["transport_stream_id"], e["original_network_id"], e["event_id"])
        held.add(key)
        candidates = events.get(key)
        if not candidates:
            problems.append(f"{name}: event {key} is not in the reference")
            continue

        def field_same(c, f):
            if f in ("start", "duration"):
                return c[f] == e[f]
            return c[f] is None or same_text(c[f], e[f])

        if not any(all(field_same(c, f) for f in ("start", "duration", "title", "text", "extended"))
                   for c in candidates):
            problems.append(f"{name}: event {key} differs:\n  ours {json.dumps(e)[:1500]}\n"
                            f"  ref  {json.dumps(candidates)[:1500]}")
        for f in ("title", "text", "extended"):
            if any(c[f] is None for c in candidates):
                skipped += 1
            else:
                compared += 1
    for table, versions in sorted(tables.items()):
        if not any(keys <= held for _, keys in versions):
            missing = sorted(min((keys - held for _, keys in versions), key=len))
            problems.append(f"{name}: table {table}: events {missing[:10]} decoded by the reference but not held")
    return problems, compared, skipped, undecoded


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--dump", required=True, help="si_dump")
    ap.add_argument("--ref", required=True, help="si_ref_dump")
    ap.add_argument("--charsets", required=True, help="folder with ISO8859.dat and uppercase.dat")
    ap.add_argument("--generator")
    ap.add_argument("--fixture")
    ap.add_argument("--captures")
    ap.add_argument("--work", default="epg-oracle-work")
    args = ap.parse_args()

    files, generated = [], set()
    if args.generator:
        shutil.rmtree(args.work, ignore_errors=True)
        subprocess.run([args.generator, "--fixture", args.fixture, "--out", args.work, "--time", FIXED_TIME],
                       check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(args.work, "index.json")) as f:
            generated = {os.path.join(args.work, n) for n in json.load(f)["files"]}
        files += sorted(generated)
    if args.captures:
        files += sorted(os.path.join(args.captures, n) for n in os.listdir(args.captures) if n.endswith(".ts"))
    if not files:
        print("no streams to compare")
        return 1
    problems, with_events = [], 0
    os.makedirs(args.work, exist_ok=True)
    twice = os.path.join(args.work, "looped.ts")
    for path in files:
        name = os.path.basename(path)
        ours = run_json([args.dump, "--file", path, "--seconds", "10", "--events", "--charsets", args.charsets])
        if path in generated:
            # Made to loop: the reference reads on over the wrap (schedules are sent once a loop).
            ref = run_json([args.ref, "--loop", "--texts", path])
        else:
            with open(path, "rb") as f:
                data = f.read()
            with open(twice, "wb") as f:
                f.write(data + data)
            ref = run_json([args.ref, "--texts", twice])
        found, compared, skipped, undecoded = compare(name, ours, ref)
        with_events += bool(ours["events"])
        codings = ", ".join(f"{n} x {sel}" for sel, n in sorted(undecoded.items()))
        print(f"{name}: {'OK' if not found else 'DIFFERENT'} ({len(ours['events'])} events, {compared} texts "
              f"compared in full, {skipped} in codings the receiver does not decode"
              f"{': fields ' + codings if codings else ''})")
        problems += found
    for p in problems:
        print(p)
    if not with_events:
        problems.append("no stream had events")
        print(problems[-1])
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Compares the programme events the receiver assembles from a stream (si_dump --events: our tuner,
demultiplexer, SI store, event decoding and character tables) with libdvbpsi's EIT decoding of the same
file (si_ref_dump --texts, texts through iconv), for every generated stream and every real capture.

Per file, each event we hold (service, transport, network, event id) must be one the reference decoded
from the event tables the receiver collects (0x4E, 0x4F, 0x50-0x5F), with the same start, duration,
title, short text and extended text; the extended text is assembled from libdvbpsi's items and texts
as the receiver joins them (slot per descriptor number, ": " after an item's description, "\\n" after
the item). Texts in a coding the receiver does not decode (0x11 UCS-2, 0x15 UTF-8, ...) are not compared;
their count is shown. Texts in the default table (no selector) with bytes from 0xA0 are decoded by the
reference as ISO/IEC 6937, while the receiver reads such bytes as ISO/IEC 8859-1 and composes only the
mark + letter pairs of its own table (no cedilla, for one): where the two differ only there, the texts
are compared on their ASCII characters (the letter after a mark the receiver did not compose left out)
and counted as default-table readings. And for every event table the reference found, the events of one of its versions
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


def high_default(hexes):
    """Whether any of the fields is in the default table and has a byte from 0xA0."""
    for h in hexes:
        b = bytes.fromhex(h)
        if b and b[0] >= 0x20 and any(x >= 0xA0 for x in b):
            return True
    return False


def ascii_reading(text, receiver):
    """The ASCII characters of a text; for the receiver's reading also without the letter that follows an
    uncomposed mark (read as a Latin-1 character 0xC0-0xCF)."""
    out, after_mark = [], False
    for ch in text:
        if ord(ch) < 0x80 and not (receiver and after_mark and ch.isalpha()):
            out.append(ch)
        after_mark = receiver and 0xC0 <= ord(ch) <= 0xCF
    return "".join(out)


def extended_text(descriptors):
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
        for description, item, _, _ in d["items"]:
            parts += [description, ": ", item, "\n"]
        parts.append(d["text"])
        if any(p is None for p in parts):
            return None
        slots[d["number"]] = "".join(parts)
    return "".join(s for s in slots or [] if s)


def reference_events(ref):
    """{event key: [candidate dicts]}, and per table [(version, {event keys})]."""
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
            extended_hex = [h for d in e["descriptors"] if d["tag"] == 0x4E and "items" in d
                            for h in [x for item in d["items"] for x in item[2:]] + [d["text_hex"]]]
            events.setdefault(key, []).append({
                "start": e["start"], "duration": e["duration"],
                "title": short["name"] if short else "", "text": short["text"] if short else "",
                "extended": extended_text(e["descriptors"]),
                "high": {"title": short is not None and high_default([short["name_hex"]]),
                         "text": short is not None and high_default([short["text_hex"]]),
                         "extended": high_default(extended_hex)}})
        tables.setdefault((t["table_id"],) + service, []).append((t["version"], keys))
    return events, tables


def compare(name, ours, ref):
    problems, compared, skipped, readings = [], 0, 0, 0
    events, tables = reference_events(ref)
    held = set()
    for e in ours["events"]:
        key = (e["service_id"], e["transport_stream_id"], e["original_network_id"], e["event_id"])
        held.add(key)
        candidates = events.get(key)
        if not candidates:
            problems.append(f"{name}: event {key} is not in the reference")
            continue

        def field_same(c, f):
            if c[f] is None or c[f] == e[f]:
                return True
            return f in c["high"] and c["high"][f] and ascii_reading(c[f], False) == ascii_reading(e[f], True)

        def same(c):
            return all(field_same(c, f) for f in ("start", "duration", "title", "text", "extended"))

        match = next((c for c in candidates if same(c)), None)
        if match:
            readings += sum(match[f] is not None and match[f] != e[f] for f in ("title", "text", "extended"))
        else:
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
    return problems, compared, skipped, readings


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
        found, compared, skipped, readings = compare(name, ours, ref)
        with_events += bool(ours["events"])
        print(f"{name}: {'OK' if not found else 'DIFFERENT'} ({len(ours['events'])} events, {compared} texts "
              f"compared, {readings} of them default-table readings, {skipped} in codings the receiver does not "
              f"decode)")
        problems += found
    for p in problems:
        print(p)
    if not with_events:
        problems.append("no stream had events")
        print(problems[-1])
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

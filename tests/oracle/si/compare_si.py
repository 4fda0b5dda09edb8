#!/usr/bin/env python3
"""Compares the tables the receiver's SI manager collects (si_dump) with libdvbpsi's decoding of the same
file (si_ref_dump), field by field, for every generated stream and every real capture.

Every table we print must equal one the reference decoded (a looping file may show several versions of
a table; we hold one of them), and every table of the kinds the receiver collects that the reference
found must be there (the reference reads the file twice over, as the receiver's reader loops it, so
tables whose sections straddle the end of a short capture complete on both sides): PAT, each PMT, CAT, NIT actual, SDT actual, EIT present/following and the actual
schedule (tables with events: the receiver keeps no empty event sections); the TOT once the SDT is complete (the receiver asks for the time only then).
"""
import argparse
import json
import os
import shutil
import subprocess
import sys

FIXED_TIME = "2013-03-26T12:00:00Z"


def fixtures(args):
    """The generator's --fixture arguments: every fixture given, in order."""
    return [a for f in args.fixture for a in ("--fixture", f)]


def collected(kind, table):
    if kind == "nit":
        return table["table_id"] == 0x40
    if kind == "sdt":
        return table["table_id"] == 0x42
    if kind == "eit":
        return table["table_id"] in (0x4E, 0x4F) or 0x50 <= table["table_id"] <= 0x5F
    return True


KEYS = {
    "pat": lambda t: t["transport_stream_id"],
    "pmt": lambda t: t["program"],
    "cat": lambda t: 0,
    "nit": lambda t: t["network_id"],
    "sdt": lambda t: t["transport_stream_id"],
    "eit": lambda t: (t["table_id"], t["service_id"], t["transport_stream_id"], t["original_network_id"]),
    "tot": lambda t: 0,
}


def run_json(cmd):
    run = subprocess.run(cmd, capture_output=True, text=True)
    if run.returncode not in (0, 1) or not run.stdout.strip():
        raise RuntimeError(f"{cmd[0]} failed ({run.returncode}): {run.stderr[-2000:]}")
    return json.loads(run.stdout)


def compare(name, ours, ref):
    problems = []
    for kind, key in KEYS.items():
        theirs = [t for t in ref[kind] if collected(kind, t)]
        for t in ours[kind]:
            if t not in theirs:
                same_key = [r for r in theirs if key(r) == key(t)]
                problems.append(f"{name}: {kind} {key(t)} differs:\n  ours {json.dumps(t)[:1500]}\n"
                                f"  ref  {json.dumps(same_key[0])[:1500] if same_key else 'none with that key'}")
        if kind == "tot" and not ours["sdt"]:
            continue
        # Event sections without events are not kept by the receiver.
        wanted = [t for t in theirs if kind != "eit" or t["events"]]
        missing = {key(t) for t in wanted} - {key(t) for t in ours[kind]}
        for k in sorted(missing, key=str):
            problems.append(f"{name}: {kind} {k} decoded by the reference but not collected")
    for kind in ("tdt",):
        for t in ours[kind]:
            if t not in ref[kind]:
                problems.append(f"{name}: {kind} {json.dumps(t)} not in the reference")
    return problems


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--dump", required=True, help="si_dump")
    ap.add_argument("--ref", required=True, help="si_ref_dump")
    ap.add_argument("--generator")
    ap.add_argument("--fixture", action="append", default=[], help="fixture files, read as one, in order")
    ap.add_argument("--captures")
    ap.add_argument("--work", default="si-oracle-work")
    args = ap.parse_args()

    files = []
    generated = set()
    if args.generator:
        shutil.rmtree(args.work, ignore_errors=True)
        subprocess.run([args.generator, *fixtures(args), "--out", args.work, "--time", FIXED_TIME],
                       check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(args.work, "index.json")) as f:
            files += [os.path.join(args.work, n) for n in json.load(f)["files"]]
    generated.update(files)
    if args.captures:
        files += sorted(os.path.join(args.captures, n) for n in os.listdir(args.captures) if n.endswith(".ts"))
    if not files:
        print("no streams to compare")
        return 1
    problems = []
    os.makedirs(args.work, exist_ok=True)
    twice = os.path.join(args.work, "looped.ts")
    for path in files:
        name = os.path.basename(path)
        ours = run_json([args.dump, "--file", path, "--seconds", "10"])
        if path in generated:
            # Made to loop: the reference reads on over the wrap (schedules are sent once a loop).
            ref = run_json([args.ref, "--loop", path])
        else:
            with open(path, "rb") as f:
                data = f.read()
            with open(twice, "wb") as f:
                f.write(data + data)
            ref = run_json([args.ref, twice])
        for tot in ref["tot"]:  # the receiver reads the current offset only, not the announced change
            for d in tot["descriptors"]:
                d.pop("next_offset_minutes", None), d.pop("time_of_change", None)
        found = compare(name, ours, ref)
        counts = ", ".join(f"{k} {len(ours[k])}" for k in ("pat", "pmt", "nit", "sdt", "eit", "tot", "tdt"))
        print(f"{name}: {'OK' if not found else 'DIFFERENT'} ({counts})")
        problems += found
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

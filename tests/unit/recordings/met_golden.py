#!/usr/bin/env python3
"""Writes metadata records of recordings byte by byte, independently of the receiver's code.

met_v<N>.bin   a record in layout version N (marker {0,0,0,N}), N = 0..5
met_v9.bin     a record with an unknown marker (read as version 0)
met_lock2.bin  a record whose lock flag is 2 (rejected)
met_short.bin  2047 bytes (rejected)
conv_v<N>.bin  what reading met_v<N>.bin and writing it back must give (always layout 5)
"""
import struct
import sys
from pathlib import Path

BASE = dict(
    id=0x00ABCDEF, title="Nachrichten \u2013 \u00dcberblick", channel_text="Das Erste",
    media=b"/pqn/kelvo/app/KELVO/FLASH/hdd/PVR/00ABCDEF.TS",
    index=b"/pqn/kelvo/app/KELVO/FLASH/hdd/PVR/00ABCDEFind.ind",
    start=1700000000, last_play=1700009999, duration=3600, lock=1, scrambled=0, alt_audio=1,
    media_kind=0, channel_id=77, progress=bytes(range(1, 37)), mark=0, kind=3, finished=1,
    audio_kind=11, channel_name="Das Erste HD", play_from_ts=1, w1696=0, planned=5400)


def utf16(text, units):
    data = text.encode("utf-16-le")[: 2 * (units - 1)]
    return data + bytes(2 * units - len(data))


def record(f, marker):
    b = bytearray(2048)
    struct.pack_into("<HHI", b, 0, 11, 2048, f["id"])
    b[8:520] = utf16(f["title"], 256)
    b[520:1032] = utf16(f["channel_text"], 256)
    b[1032:1032 + len(f["media"])] = f["media"]
    b[1288:1288 + len(f["index"])] = f["index"]
    struct.pack_into("<IIIIIIII", b, 1544, f["start"], f["last_play"], f["duration"], f["lock"],
                     f["scrambled"], f["alt_audio"], f["media_kind"], f["channel_id"])
    b[1576:1612] = f["progress"]
    struct.pack_into("<IIII", b, 1612, f["mark"], f["kind"], f["finished"], f["audio_kind"])
    b[1628:1692] = utf16(f["channel_name"], 32)
    struct.pack_into("<III", b, 1692, f["play_from_ts"], f["w1696"], f["planned"])
    struct.pack_into("<IIII", b, 2032, *marker)
    return bytes(b)


def converted(version):
    f = dict(BASE)
    if version <= 4:
        f["planned"] = f["duration"]
    if version <= 3:
        f["play_from_ts"] = 0
        f["w1696"] = 0
    if version <= 1:
        f["channel_name"] = ""
    if version == 0:
        f["audio_kind"] = 2
    return record(f, (0, 0, 0, 5))


def main(out):
    out = Path(out)
    out.mkdir(parents=True, exist_ok=True)
    for v in range(6):
        (out / f"met_v{v}.bin").write_bytes(record(BASE, (0, 0, 0, v)))
        (out / f"conv_v{v}.bin").write_bytes(converted(v))
    (out / "met_v9.bin").write_bytes(record(BASE, (0, 0, 0, 9)))
    (out / "conv_v9.bin").write_bytes(converted(0))
    (out / "met_lock2.bin").write_bytes(record(dict(BASE, lock=2), (0, 0, 0, 5)))
    (out / "met_short.bin").write_bytes(record(BASE, (0, 0, 0, 5))[:2047])


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent / "golden")

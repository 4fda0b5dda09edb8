#!/usr/bin/env python3
"""Writes one record file of every record kind and layout version of the channel database and the
configuration, from the record tables alone (little-endian, field by field), into the folder given.
Every field holds a value of its own, so that two fields read or written in each other's place show.
The store's tests read these files with the receiver's readers and write them back with its writers."""
import os
import struct
import sys

HEADER = lambda version: bytes(12) + struct.pack("<I", version)


def text(s):
    units = s.encode("utf-16-le")
    return struct.pack("<H", len(units) // 2) + units


def satellite(id, name, position, motor, s20, s24, lnb0, lnb1, s36, in_use):
    # class 12, image size 44, id, name pointer (0), position, motor angle, two settings, LNB ids of
    # inputs 0 and 1, 16-bit setting, padding, in-use mark; then the name.
    return struct.pack("<HHIIiiiiiiHHi", 12, 44, id, 0, position, motor, s20, s24, lnb0, lnb1, s36, 0, in_use) + text(name)


def transport_v1(id, nid, tsid, sat, freq, sr, fec, flag_a, pol, flag_b, mark, code):
    word = sr | fec << 16 | flag_a << 24 | pol << 25 | flag_b << 27 | mark << 28 | code << 29
    return struct.pack("<IHHIII", id, nid, tsid, sat, freq, word)


def transport_v0(id, nid, tsid, sat, freq, sr, fec, pol, flag_b, code):
    word = sr | fec << 16 | pol << 24 | flag_b << 27 | code << 28
    return struct.pack("<IHHIII", id, nid, tsid, sat, freq, word)


def lnb(id):
    b = struct.pack("<HHI", 20, 400, id)
    b += struct.pack("<I", 1)  # 8 creation parameter
    b += struct.pack("<I", 0)  # 12 type
    b += struct.pack("<I", 5150)  # 16 low oscillator
    b += struct.pack("<I", 5750)  # 20 high oscillator
    b += struct.pack("<I", 181)  # 24 voltage for polarisation 1
    b += struct.pack("<I", 132)  # 28 voltage for polarisation 0
    b += struct.pack("<i", 22)  # 32 22 kHz tone
    b += struct.pack("<I", 0)  # 36 band switching
    b += struct.pack("<I", 2)  # 40 positioner
    b += struct.pack("<64I", *[300 + i for i in range(64)])  # 44 motor positions 1..64
    b += struct.pack("<hhhhhh", 201, -12, 304, 306, 30001, -30002)  # 300..310
    b += struct.pack("<III", 11, 12, 13)  # 312 switch parameters
    b += struct.pack("<II", 324, 328)  # 324, 328
    b += struct.pack("<I", 1)  # 332 single cable
    b += struct.pack("<ii", 336, -340)  # 336, 340
    b += struct.pack("<I", 4)  # 344 user-band count
    b += struct.pack("<8i", *[1210 + i for i in range(8)])  # 348 user bands
    b += bytes([3, 4, 5])  # 380 user band per input
    b += bytes([1, 0, 0xFF])  # 383 single-cable mode per input
    b += bytes([0x12, 0x34])  # 386 reserved
    b += struct.pack("<III", 388, 392, 396)  # 388
    assert len(b) == 400
    return b


def channel(id, transport, pids, number, sid, flags, ids, name, tracks, v1=True):
    b = struct.pack("<II6HHHI", id, transport, *pids, number, sid, flags)
    if v1:
        b += struct.pack("<HHHH", *ids, 0)
    b += text(name)
    for language, pid, kind in tracks:
        b += language.encode("ascii") + b"\0" + struct.pack("<HBB", pid, kind, 0)
    return b


def channel_flags(flag0, scrambled, skip, radio, service, tracks, groups):
    return flag0 | scrambled << 1 | skip << 2 | radio << 3 | service << 4 | tracks << 16 | groups << 24


def favourite(id, name):
    return struct.pack("<HHII", 15, 12, id, 0) + text(name)


def network():
    b = struct.pack("<HHI", 233, 72, 1)
    b += struct.pack("<5I", 0xC0A80002, 0xFFFFFF00, 0xC0A80001, 0x08080808, 0x01010101)  # 8..24
    b += struct.pack("<3I", 20001, 20002, 6)  # 28, 32, 36
    b += bytes([0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17])  # 40 hardware address
    b += struct.pack("<I", 2)  # 48 mode
    b += struct.pack("<4I", 0, 53, 54, 55)  # 52 (the first is cleared on every load)
    b += bytes(4)  # 68 reserved
    assert len(b) == 72
    return b


def calendar(id, note, value, day, value2):
    return struct.pack("<HHIIIII", 28, 24, id, 0, value, day, value2) + text(note)


def configuration():
    b = bytearray(184)
    put = lambda fmt, at, *v: struct.pack_into("<" + fmt, b, at, *v)
    put("HHI", 0, 23, 184, 1)
    put("HHhhh", 8, 2, 3, 100, 2, 1)  # languages, time offset, tuner configuration, antenna supply
    put("12B", 20, 2, 3, 4, 5, 6, 7, 1, 0, 0, 5, 0, 0)  # 20..31
    put("hh", 32, 1234, -567)  # longitude, latitude
    put("I", 36, 4321)  # PIN
    put("4B", 40, 1, 1, 0, 1)  # lock options
    put("III", 44, 7200, 1, 52)  # recording duration, timeshift off, 52
    put("6I", 56, 12, 0, 0, 0, 192, 1001)  # update location
    put("4I", 80, 3, 1, 9, 92)  # power state, LCN, restart count, 92
    put("I", 96, 1)  # renumber
    put("I", 100, 2)  # channel-bar mode
    put("5I", 104, 104, 108, 112, 2, 5)  # 104, levels, parental limit, margin before
    put("3I", 124, 10, 2, 1)  # margin after, PIP corner, disk option
    put("3H", 136, 13, 12, 2026)  # manual clock day, month, year
    put("3H", 144, 14, 15, 16)  # hour, minute, second
    put("hI", 150, 7, 0xCAFEF00D)  # NIT version, NIT CRC sum (packed: the sum is at 152)
    put("I", 156, 156)
    put("I", 160, 2)  # PAT check entries
    put("4I", 168, 168, 0, 176, (-100) & 0xFFFFFFFF)  # 168, platform flag, 176, daylight saving
    return bytes(b) + struct.pack("<4I", 1001, 0x11111111, 1002, 0x22222222)


def main(out):
    os.makedirs(out, exist_ok=True)
    files = {
        "Satellite.dat": HEADER(0)
        + satellite(192, "Astra 19.2E", 1920, 1234, 7, -8, 0x00001, 0x10001, 9, -1)
        + satellite(300, "Hispasat 30.0W", 27000, 1000, 0, 0, 0x00003, -1, 3, 0),
        "Transport.dat": HEADER(1)
        + transport_v1(1001, 0xFF01, 0x0A03, 192, 12604, 22000, 32, 1, 3, 0, 1, 5)
        + transport_v1(1002, 0x0001, 0x0002, 3700, 459000, 6900, 0xFF, 0, 1, 1, 0, 2),
        "Transport_v0.dat": HEADER(0) + transport_v0(1001, 0xFF01, 0x0A03, 192, 12604, 22000, 32, 2, 1, 5),
        "LNB.dat": HEADER(3) + lnb(0x10002),
        "Channel.dat": HEADER(1)
        + channel(70000, 1001, (0x101, 0x102, 0x103, 0x104, 5, 6), 12, 0x0111,
                  channel_flags(1, 1, 0, 1, 0xABC, 2, 0x05), (0xFF01, 0x0A01, 0x0111), "Erstes",
                  [("deu", 0x105, 0x00), ("eng", 0x106, 0x81)])
        + channel(70001, 1002, (0x201, 0, 0, 0, 0, 0), 3, 0x0222, channel_flags(0, 0, 1, 0, 0x100, 0, 0x80),
                  (1, 2, 3), "Zwei", []),
        "Channel_v0.dat": HEADER(0)
        + channel(70000, 1001, (0x101, 0x102, 0x103, 0x104, 5, 6), 12, 0x0111,
                  channel_flags(1, 1, 0, 1, 0xABC, 2, 0x05), None, "Erstes",
                  [("deu", 0x105, 0x00), ("eng", 0x106, 0x81)], v1=False),
        "Favourites.dat": HEADER(0) + favourite(1, "Sport") + favourite(3, "News"),
        "Network.dat": HEADER(5) + network(),
        "CalendarEntry.dat": HEADER(0) + calendar(66000, "Dentist", 11, 20260312, 33),
        "Configuration.dat": HEADER(14) + configuration(),
    }
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1])

#!/usr/bin/env python3
"""An independent teletext reader for checking the decoder: prints every page of a transport stream's
teletext PID that was sent whole (its magazine's next header came), the last version of each, as 25
lines of 40 characters (control codes and bytes with bad parity as blanks, the header's address places
blank).

  ttx_pages.py FILE PID [PAGE...]
"""
import sys


def reverse(b):
    return int(f"{b:08b}"[::-1], 2)


def unham(b):
    """Data bits of a Hamming 8/4 byte as sent; None when not a code word (no correction here)."""
    b = reverse(b)
    d = (b >> 1 & 1) | (b >> 3 & 1) << 1 | (b >> 5 & 1) << 2 | (b >> 7 & 1) << 3
    p1, p2, p3 = 1 ^ (d & 1) ^ (d >> 2 & 1) ^ (d >> 3 & 1), 1 ^ (d & 1) ^ (d >> 1 & 1) ^ (d >> 3 & 1), \
        1 ^ (d & 1) ^ (d >> 1 & 1) ^ (d >> 2 & 1)
    if (b & 1, b >> 2 & 1, b >> 4 & 1) != (p1, p2, p3) or bin(b).count("1") % 2 == 0:
        return None
    return d


def text(b):
    b = reverse(b)
    if bin(b).count("1") % 2 == 0 or (b & 0x7F) < 0x20:
        return " "
    return chr(b & 0x7F)


def pes_payloads(data, pid):
    buf = None
    for i in range(0, len(data) - 187, 188):
        p = data[i:i + 188]
        if p[0] != 0x47 or ((p[1] & 0x1F) << 8 | p[2]) != pid or not (p[3] >> 4) & 1:
            continue
        at = 4 + (1 + p[4] if (p[3] >> 5) & 1 else 0)
        if p[1] & 0x40:
            if buf:
                yield bytes(buf)
            buf = bytearray()
        if buf is not None:
            buf += p[at:]
    if buf:
        yield bytes(buf)


def pages(data, pid):
    done, building = {}, {}
    for pes in pes_payloads(data, pid):
        if pes[:4] != b"\0\0\1\xbd":
            continue
        d = pes[9 + pes[8]:]
        if not d or not 0x10 <= d[0] <= 0x1F:
            continue
        i = 1
        while i + 2 <= len(d):
            uid, n = d[i], d[i + 1]
            unit = d[i + 2:i + 2 + n]
            i += 2 + n
            if uid not in (2, 3) or len(unit) < 44 or unit[1] != 0xE4:
                continue
            pk = unit[2:44]
            a, b = unham(pk[0]), unham(pk[1])
            if a is None or b is None:
                continue
            mag, row = (a & 7) or 8, a >> 3 | b << 1
            if row == 0:
                h = [unham(x) for x in pk[2:10]]
                serial = h[7] is not None and h[7] & 1
                for m in list(building):
                    if m == mag or serial:
                        num, rows = building.pop(m)
                        done[num] = rows
                if None in h or h[0] > 9 or h[1] > 9:
                    continue
                rows = [" " * 40 for _ in range(25)]
                rows[0] = " " * 8 + "".join(text(x) for x in pk[10:42])
                building[mag] = (mag * 100 + h[1] * 10 + h[0], rows)
            elif row <= 24 and mag in building:
                building[mag][1][row] = "".join(text(x) for x in pk[2:42])
    return done


def main():
    data = open(sys.argv[1], "rb").read()
    found = pages(data, int(sys.argv[2], 0))
    wanted = [int(p) for p in sys.argv[3:]] or sorted(found)
    for p in wanted:
        print(f"page {p}")
        for row in found.get(p, []):
            print(row)


if __name__ == "__main__":
    main()

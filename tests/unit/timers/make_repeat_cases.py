#!/usr/bin/env python3
"""Expected timer repeats, worked out with Python's datetime and zoneinfo (not the receiver's date code).

Writes one case per line:
  fire|catchup mode start offset now limit count interval duration -> keep start mode count
  dst start offset            (a daily timer's due times in UTC and the zone's offset then)
Times are UTC seconds; offset is the local offset (seconds) the receiver has at the timer's start:
the zone's, as the broadcast would set it. Local weekdays come from the zone.
"""
import sys
from datetime import datetime, timedelta, timezone
from zoneinfo import ZoneInfo

ZONE = ZoneInfo("Europe/Berlin")
LATE = 300
DAY = timedelta(days=1)


def utc(dt):
    return int(dt.timestamp())


def local(year, month, day, hour, minute=0):
    return datetime(year, month, day, hour, minute, tzinfo=ZONE)


def offset_at(t):
    return int(datetime.fromtimestamp(t, ZONE).utcoffset().total_seconds())


def weekday_at(t, offset):
    # Monday 0 .. Sunday 6, of the local day the receiver sees with that offset.
    return datetime.fromtimestamp(t + offset, timezone.utc).weekday()


def fire(mode, start, offset, now, limit=0, count=0, interval=0, duration=3600):
    """What one firing at `now` leaves: (keep, start, mode, count)."""
    s = datetime.fromtimestamp(start, timezone.utc)
    if 1 <= mode <= 5:
        return True, utc(s + DAY), mode - 1, count
    if mode == 6:
        return True, utc(s + DAY), mode, count
    if mode == 7:
        return True, utc(s + 7 * DAY), mode, count
    if mode == 8:
        wd = weekday_at(start, offset)
        days = 3 if wd == 4 else 2 if wd == 5 else 1
        return True, utc(s + days * DAY), mode, count
    if mode == 9 and count != limit and limit and interval and duration:
        return True, now + interval, mode, count + 1
    return False, start, mode, count


def catch_up(mode, start, offset, now):
    keep, s, m = True, start, mode
    while s < now - LATE:
        if m == 0:
            return False, s, m
        keep, s, m, _ = fire(m, s, offset, now)
        if not keep:
            return False, s, m
    return True, s, m


def main(out_path):
    lines = []

    def add_fire(mode, when, **kw):
        start = utc(when)
        off = offset_at(start)
        now = kw.pop("now", start)
        limit, count, interval = kw.get("limit", 0), kw.get("count", 0), kw.get("interval", 0)
        duration = kw.get("duration", 3600)
        keep, s, m, c = fire(mode, start, off, now, limit, count, interval, duration)
        lines.append(f"fire {mode} {start} {off} {now} {limit} {count} {interval} {duration} -> "
                     f"{int(keep)} {s} {m} {c}")

    # Month ends, leap days, year ends and the summer-time weekends, at times near local midnight.
    moments = [local(2026, 1, 31, 20), local(2026, 2, 28, 23, 30), local(2028, 2, 28, 20), local(2028, 2, 29, 0, 30),
               local(2026, 12, 31, 23, 45), local(2026, 3, 27, 23, 30), local(2026, 3, 28, 20), local(2026, 3, 29, 3),
               local(2026, 10, 23, 23, 59), local(2026, 10, 24, 0, 15), local(2026, 10, 25, 2, 30), local(2026, 4, 30, 12),
               local(2100, 2, 28, 20)]
    for when in moments:
        for mode in range(0, 11):
            if mode == 9:
                continue
            add_fire(mode, when)
    # Mode 9: limit, count, interval and duration decide; the next start counts from now.
    base = local(2026, 6, 30, 22)
    add_fire(9, base, limit=3, count=0, interval=600, now=utc(base) + 5)
    add_fire(9, base, limit=3, count=2, interval=600)
    add_fire(9, base, limit=3, count=3, interval=600)
    add_fire(9, base, limit=0, count=0, interval=600)
    add_fire(9, base, limit=3, count=0, interval=0)
    add_fire(9, base, limit=3, count=0, interval=600, duration=0)

    # Catch-up of timers missed while the receiver was off.
    missed = [(6, local(2026, 1, 30, 20), local(2026, 2, 2, 8)), (6, local(2028, 2, 27, 20), local(2028, 3, 1, 10)),
              (6, local(2028, 2, 27, 20), local(2028, 2, 28, 20, 6)), (7, local(2026, 12, 29, 21), local(2027, 1, 20, 9)),
              (8, local(2026, 2, 27, 19), local(2026, 3, 1, 12)), (8, local(2026, 7, 31, 23, 30), local(2026, 8, 1, 9)),
              (3, local(2026, 5, 30, 20), local(2026, 6, 1, 21)), (1, local(2026, 5, 30, 20), local(2026, 6, 3, 9)),
              (6, local(2016, 3, 1, 20), local(2026, 3, 1, 12)), (8, local(2024, 2, 29, 6), local(2026, 2, 13, 12))]
    for mode, when, now_local in missed:
        start, now = utc(when), utc(now_local)
        keep, s, m = catch_up(mode, start, offset_at(start), now)
        lines.append(f"catchup {mode} {start} {offset_at(start)} {now} 0 0 0 3600 -> {int(keep)} {s} {m} 0")

    # A daily 20:00 timer across both summer-time changes of 2026: its local time stays 20:00.
    for first in (local(2026, 3, 25, 20), local(2026, 10, 21, 20)):
        for day in range(9):
            due = datetime.combine((first + day * DAY).date(), first.timetz().replace(tzinfo=None), ZONE)
            lines.append(f"dst {utc(due)} {offset_at(utc(due))}")

    with open(out_path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])

#!/usr/bin/env python3
"""Reference for the dashboard's hourly split, computed with Python's zoneinfo.

Reads lines "<zone> <start_ms> <end_ms>" on standard input and writes, for each, one line of 24
whole-second counts: the seconds of [start_ms, end_ms) that fall in each local clock hour. The
span is cut wherever the local hour changes; each piece counts its whole seconds (truncated), and a
piece under one second counts nothing. In the zones and years this is used for, UTC offsets are
whole minutes, so the local hour can only change at a whole UTC minute.
"""
import sys
from datetime import datetime, timezone
from zoneinfo import ZoneInfo

MINUTE_MS = 60_000


def local_hour(zone, ms):
    return datetime.fromtimestamp(ms // 1000, tz=timezone.utc).astimezone(zone).hour


def split(zone, start, end):
    hours = [0] * 24
    if end <= start:
        return hours
    piece_start = start
    hour = local_hour(zone, start)
    minute = (start // MINUTE_MS + 1) * MINUTE_MS
    while minute < end:
        h = local_hour(zone, minute)
        if h != hour:
            if minute - piece_start >= 1000:
                hours[hour] += (minute - piece_start) // 1000
            piece_start, hour = minute, h
        minute += MINUTE_MS
    if end - piece_start >= 1000:
        hours[hour] += (end - piece_start) // 1000
    return hours


def main():
    zones = {}
    for line in sys.stdin:
        name, start, end = line.split()
        zone = zones.setdefault(name, ZoneInfo(name))
        print(" ".join(str(s) for s in split(zone, int(start), int(end))))


if __name__ == "__main__":
    main()

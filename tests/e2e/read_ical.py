#!/usr/bin/env python3
"""Reads a calendar file with an independent reader (Debian's python3-icalendar) and prints what it found
as JSON: the file's problems (lines over 75 octets, bare line breaks, a split UTF-8 sequence, no CRLF),
the zones it defines, and each event with its start and end as UTC instants, worked out twice: by the
library (its own zone database for a known TZID) and from the file's own VTIMEZONE alone.

usage: read_ical.py FILE
"""
import json
import sys
from datetime import datetime

import icalendar
import pytz


def utc_text(value):
    return value.astimezone(pytz.utc).strftime("%Y-%m-%dT%H:%M:%SZ")


def main(path):
    raw = open(path, "rb").read()
    problems = []
    if not raw.endswith(b"\r\n"):
        problems.append("the file does not end with CRLF")
    for number, line in enumerate(raw.split(b"\r\n")[:-1], start=1):
        if b"\n" in line or b"\r" in line:
            problems.append("line %d has a bare line break" % number)
        if len(line) > 75:
            problems.append("line %d has %d octets" % (number, len(line)))
        try:
            line.decode("utf-8")
        except UnicodeDecodeError:
            problems.append("line %d splits a UTF-8 sequence" % number)

    calendar = icalendar.Calendar.from_ical(raw)
    own_zones = {str(zone["TZID"]): zone.to_tz() for zone in calendar.walk("VTIMEZONE")}

    def when(event, name):
        prop = event.get(name)
        if prop is None:
            return None
        value = prop.dt
        if not isinstance(value, datetime):
            return {"date": value.isoformat()}
        out = {"library": utc_text(value)}
        tzid = prop.params.get("TZID")
        if tzid is not None:
            zone = own_zones.get(str(tzid))
            if zone is None:
                problems.append("%s names the zone %s, which the file does not define" % (name, tzid))
            else:
                out["vtimezone"] = utc_text(zone.localize(value.replace(tzinfo=None)))
        return out

    events = []
    for event in calendar.walk("VEVENT"):
        for required in ("UID", "DTSTAMP", "DTSTART"):
            if required not in event:
                problems.append("an event has no %s" % required)
        events.append({
            "uid": str(event.get("UID", "")),
            "summary": str(event.get("SUMMARY", "")),
            "location": str(event.get("LOCATION", "")),
            "description": str(event.get("DESCRIPTION", "")),
            "status": str(event.get("STATUS", "")),
            "start": when(event, "DTSTART"),
            "end": when(event, "DTEND"),
        })
    print(json.dumps({"problems": problems, "zones": sorted(own_zones), "events": events}))


if __name__ == "__main__":
    main(sys.argv[1])

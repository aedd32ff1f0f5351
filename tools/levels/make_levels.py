#!/usr/bin/env python3
"""Writes assets/levels.json, the 50 levels of the map.

The curve: a level's demand is what a steady player reaches in a share of the clock.
The share (the "tightness") starts low so the first levels are easily won and climbs to
nearly the whole clock by level 50. Score rates and collection rates come from autoplay
runs of the real board (see assets/LEVELS.md for the figures and how they were taken).
"""
import json
import pathlib

# Measured with the autoplay bot (a tap on any group every half second, BaseScore 10)
# over the whole table, tools/levels/curve.sh: points per second of play, and pieces of
# one given kind collected per second.
SCORE_PER_SECOND = 130.0
KIND_PER_SECOND = 1.6
ONE_KIND_CEILING = 0.78

KINDS = ["TAO", "DAU", "NGO", "OT", "HANH", "DUA"]


def tightness(level):
    # 0.35 of what the bot reaches at level 1, rising to 0.97 at level 50.
    return 0.35 + (0.97 - 0.35) * ((level - 1) / 49.0) ** 0.8


def seconds_for(level):
    # Longer clocks early on, shorter and sharper later, always 45..90 s.
    return [90, 80, 75, 70, 60, 60, 55, 50, 45][min(8, (level - 1) // 6)]


def mission_for(level):
    # Every third level collects one kind, every fifth two kinds (from level 5 on).
    if level >= 5 and level % 5 == 0:
        return "TWO"
    if level % 3 == 2:
        return "ONE"
    return "SCORE"


def round_to(value, step):
    return max(step, int(round(value / step)) * step)


levels = []
for n in range(1, 51):
    secs = seconds_for(n)
    t = tightness(n)
    kind = mission_for(n)
    entry = {"number": n}
    if kind == "SCORE":
        entry.update({"mission": "SCORE", "target": round_to(SCORE_PER_SECOND * secs * t, 50)})
    elif kind == "ONE":
        k = KINDS[n % len(KINDS)]
        # One kind's pace swings more than the score does (by kind and by the luck of the
        # board): played at 30 frames a second the bot fell short of 0.94 and 0.96 of the
        # average pace, so a single kind never asks for more than ONE_KIND_CEILING of it.
        entry.update({"mission": "COLLECTION",
                      "goals": [{"kind": k, "count": round_to(KIND_PER_SECOND * secs * min(t, ONE_KIND_CEILING), 1)}]})
    else:
        k1 = KINDS[n % len(KINDS)]
        k2 = KINDS[(n + 2) % len(KINDS)]
        # Every clear counts toward one kind at most, but the bot taps whatever it sees,
        # so both kinds come in at about the single-kind pace; the level is won only
        # when the slower one is done, hence a little less of each.
        each = KIND_PER_SECOND * secs * t * 0.85
        entry.update({"mission": "COLLECTION",
                      "goals": [{"kind": k1, "count": round_to(each, 1)}, {"kind": k2, "count": round_to(each, 1)}]})
    entry["seconds"] = secs
    levels.append(entry)

out = pathlib.Path(__file__).resolve().parents[2] / "assets" / "levels.json"
lines = ",\n".join("    " + json.dumps(l) for l in levels)
out.write_text('{"levels": [\n' + lines + "\n]}\n")
print(f"wrote {out} ({len(levels)} levels)")

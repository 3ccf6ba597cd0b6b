#!/usr/bin/env python3
"""Writes a track's centre-line points from a seed and a style, for assets/levels/<name>.json.

    tools/trackgen/trackgen.py --seed 7 --style twisty --length 1150 > /tmp/points.json
    tools/trackgen/trackgen.py --seed 7 --style twisty --length 1150 --into assets/levels/x.json

The walk starts and ends on a straight (the grid and the finish ramp sit there), turns in arcs
whose sharpness and frequency come from the style, rolls hills on top, and is redrawn until no
two stretches of road come closer than the style's clearance. The output is data like any other
level: the game checks it at start-up and never runs this script.
"""
import argparse
import json
import math
import random
import sys

STEP = 20.0  # units between points, as the hand-made tracks use

# turn: largest heading change per step (degrees); arc: steps an arc lasts (min, max);
# straight: chance an arc is a straight; hill: height swing (units); hill_len: steps per hill wave;
# clearance: nearest two far-apart stretches may come.
STYLES = {
    "flowing": dict(turn=7.0, arc=(4, 9), straight=0.35, hill=3.0, hill_len=(10, 18), clearance=70.0),
    "twisty": dict(turn=11.0, arc=(3, 6), straight=0.15, hill=2.0, hill_len=(8, 14), clearance=65.0),
    "hilly": dict(turn=6.0, arc=(4, 8), straight=0.3, hill=9.0, hill_len=(6, 11), clearance=70.0),
    "sweeping": dict(turn=5.0, arc=(6, 12), straight=0.25, hill=4.0, hill_len=(12, 20), clearance=80.0),
}


def walk(rng, style, length):
    steps = int(round(length / STEP))
    lead_in, lead_out = 4, 8
    headings = []
    heading, left, rate = 0.0, 0, 0.0
    for i in range(steps):
        if i < lead_in or i >= steps - lead_out:
            rate = 0.0
        elif left <= 0:
            left = rng.randint(*style["arc"])
            rate = 0.0 if rng.random() < style["straight"] else rng.uniform(0.45, 1.0) * style["turn"] * rng.choice((-1, 1))
        # ease into and out of each arc so the road never kinks
        heading += rate * (0.5 if left in (1,) else 1.0)
        left -= 1
        headings.append(heading)
    # The finish lane and the glide after it are laid out looking down the world's forward axis:
    # bend the whole walk a little, evenly, so the road ends facing that way (within a few degrees).
    end = rng.uniform(-10.0, 10.0)
    error = (headings[-1] - end + 180.0) % 360.0 - 180.0
    span = max(1, steps - lead_out - lead_in)
    headings = [h - error * min(1.0, max(0.0, (i - lead_in) / span)) for i, h in enumerate(headings)]
    # hills: a sum of two waves, flattened at both ends
    waves = [(rng.uniform(*style["hill_len"]), rng.uniform(0, 2 * math.pi)) for _ in range(2)]
    points, x, z = [], 0.0, 0.0
    for i, h in enumerate(headings):
        fade = min(1.0, i / 6.0, max(0.0, (steps - lead_out - i) / 6.0))
        y = fade * style["hill"] * sum(math.sin(2 * math.pi * i / w + p) for w, p in waves) / 2.0
        points.append([round(x, 2), round(y, 2), round(z, 2)])
        x += STEP * math.sin(math.radians(h))
        z += STEP * math.cos(math.radians(h))
    return points


def clear(points, clearance):
    for i, a in enumerate(points):
        for j in range(i + 8, len(points)):
            b = points[j]
            if math.hypot(a[0] - b[0], a[2] - b[2]) < clearance:
                return False
    return True


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--seed", type=int, required=True)
    ap.add_argument("--style", choices=sorted(STYLES), required=True)
    ap.add_argument("--length", type=float, default=1100.0, help="track length in units")
    ap.add_argument("--into", help="a level file whose track.points to replace")
    args = ap.parse_args()
    rng = random.Random(args.seed)
    style = STYLES[args.style]
    for _ in range(2000):
        points = walk(rng, style, args.length)
        if clear(points, style["clearance"]):
            break
    else:
        sys.exit(f"trackgen: no clear layout for seed {args.seed} in 2000 tries; try another seed")
    if args.into:
        with open(args.into) as f:
            level = json.load(f)
        level["track"]["points"] = points
        with open(args.into, "w") as f:
            json.dump(level, f, indent=2)
            f.write("\n")
    else:
        json.dump(points, sys.stdout)
        print()


if __name__ == "__main__":
    main()

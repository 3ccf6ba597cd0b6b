#!/usr/bin/env python3
"""The balance report: autoplay races over levels and upgrade stages, and whole campaigns.

Two kinds of run, all in parallel processes (one per core):
  sweep     for every level L and upgrade stages S:C in the grid, SEEDS one-race runs from a
            fresh data folder at level L with the Speed upgrade at stage S and Coins at C
            (stages 0:0 start from a brand-new save, tutorials and all);
  campaign  CAMPAIGNS runs of RACES races in a row from a brand-new save, as a player who
            declines every video would play them: the upgrades bought show the economy.

Writes into OUT: sweep.csv (one row a race), campaign.csv (one row a race), summary.txt (the
figures the tuning aims at) and balance.png (win rate, race length, coins and upgrades).
"""
import argparse
import concurrent.futures as futures
import csv
import json
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]


def parse_levels(text):
    levels = []
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-")
            levels.extend(range(int(a), int(b) + 1))
        elif ":" in part:
            a, b, step = (int(x) for x in part.split(":"))
            levels.extend(range(a, b + 1, step))
        else:
            levels.append(int(part))
    return sorted(set(levels))


def parse_stages(text):
    return [tuple(int(x) for x in part.split(":")) for part in text.split(",")]


def fresh_save(folder, level, speed, coins):
    """A save as the game writes it, at a level with the upgrade stages bought."""
    ints = {"level": level, "Upgrade_Speed": speed, "Upgrade_Coins": coins,
            "tutorialGlider": -1, "tutorialKill": -1}
    doc = {"floats": {"coins": 0.0}, "ints": ints, "strings": {}, "version": 1}
    (pathlib.Path(folder) / "prefs.json").write_text(json.dumps(doc, indent=2) + "\n")


def run_game(binary, args, folder, timeout):
    cmd = [str(binary), "--headless", "--autoplay", "--ads", "decline", "--data-dir", folder] + args
    out = subprocess.run(cmd, capture_output=True, text=True, timeout=timeout)
    lines = [json.loads(l) for l in out.stdout.splitlines() if l.startswith('{"race"')]
    if out.returncode != 0 and not lines:
        raise RuntimeError(f"{' '.join(cmd)} failed ({out.returncode}): {out.stderr.strip()[-400:]}")
    return lines


def sweep_one(binary, level, speed, coins, seed, cohort):
    with tempfile.TemporaryDirectory(prefix="ramkart-balance-") as folder:
        args = ["--races", "1", "--seed", str(seed)]
        if cohort:
            args += ["--cohort", cohort]
        if speed == 0 and coins == 0:
            args += ["--level", str(level)]
        else:
            fresh_save(folder, level, speed, coins)
        lines = run_game(binary, args, folder, 120)
    row = lines[-1] if lines else {}
    return dict(level=level, speed_stage=speed, coins_stage=coins, seed=seed,
                track=row.get("track", ""), result=row.get("result", "none"),
                race_seconds=row.get("race_seconds", 0.0), coins=row.get("coins", 0.0),
                multiplier=row.get("multiplier", 0), kills=row.get("kills", 0), place=row.get("place", 0))


def campaign_one(binary, campaign, races, seed, cohort):
    with tempfile.TemporaryDirectory(prefix="ramkart-balance-") as folder:
        args = ["--races", str(races), "--seed", str(seed)]
        if cohort:
            args += ["--cohort", cohort]
        lines = run_game(binary, args, folder, 1800)
    rows, bought = [], 0
    for i, l in enumerate(lines, 1):
        bought += l.get("upgrades", 0)
        rows.append(dict(campaign=campaign, race=i, level=l.get("level", 0), track=l.get("track", ""),
                         result=l.get("result", ""), race_seconds=l.get("race_seconds", 0.0),
                         coins=l.get("coins", 0.0), upgrades=l.get("upgrades", 0), upgrades_total=bought))
    return rows


class Progress:
    def __init__(self, total):
        self.total, self.done, self.start = total, 0, time.time()

    def step(self, n=1):
        self.done += n
        tty = sys.stderr.isatty()
        # On a terminal the bar redraws in place; in a log, a line at every tenth.
        if not tty and self.done != self.total and self.done * 10 // self.total == (self.done - n) * 10 // self.total:
            return
        width = 40
        filled = int(width * self.done / max(self.total, 1))
        spent = time.time() - self.start
        left = spent / self.done * (self.total - self.done) if self.done else 0
        start, end = ("\r", " ") if tty else ("", "\n")
        sys.stderr.write(start + f"[{'#' * filled}{'.' * (width - filled)}] {self.done}/{self.total} runs, "
                         f"{spent:4.0f} s, about {left:3.0f} s left" + end)
        sys.stderr.flush()

    def end(self):
        if sys.stderr.isatty():
            sys.stderr.write("\n")


def write_csv(path, rows):
    if not rows:
        return
    with open(path, "w", newline="") as f:
        w = csv.DictWriter(f, fieldnames=list(rows[0].keys()))
        w.writeheader()
        w.writerows(rows)


def summarise(sweep, campaigns, races):
    out = []

    def cell(levels, stage):
        return [r for r in sweep if r["level"] in levels and (r["speed_stage"], r["coins_stage"]) == stage]

    def wins(rows):
        return sum(r["result"] == "won" for r in rows)

    stages = sorted({(r["speed_stage"], r["coins_stage"]) for r in sweep})
    levels = sorted({r["level"] for r in sweep})
    out.append(f"tracks over the levels swept: {len({r['track'] for r in sweep if r['track']})} "
               f"({', '.join(sorted({r['track'] for r in sweep if r['track']}))})")
    for stage in stages:
        for name, group in (("levels 0-4", range(0, 5)), ("levels 60-64", range(60, 65))):
            rows = cell(group, stage)
            if rows:
                out.append(f"wins, {name}, stages {stage[0]}:{stage[1]}: {wins(rows)} of {len(rows)}")
        for lvl in levels:
            rows = [r for r in cell([lvl], stage) if r["result"] != "none"]
            if rows and lvl >= 100:
                secs = [r["race_seconds"] for r in rows]
                out.append(f"race length, level {lvl}, stages {stage[0]}:{stage[1]}: median {statistics.median(secs):.1f} s, "
                           f"shortest {min(secs):.1f} s, longest {max(secs):.1f} s")
        short = [r for r in cell(levels, stage) if r["race_seconds"] < 25.0]
        out.append(f"races under 25 s, stages {stage[0]}:{stage[1]}: {len(short)} of {len(cell(levels, stage))}")
    secs = [r["race_seconds"] for r in sweep if r["result"] != "none"]
    if secs:
        out.append(f"race length over the whole sweep: median {statistics.median(secs):.1f} s, "
                   f"shortest {min(secs):.1f} s, longest {max(secs):.1f} s")
    by_campaign = {}
    for r in campaigns:
        by_campaign.setdefault(r["campaign"], []).append(r)
    for c, rows in sorted(by_campaign.items()):
        first = next((r["race"] for r in rows if r["upgrades_total"] > 0), None)
        in30 = max((r["upgrades_total"] for r in rows if r["race"] <= 30), default=0)
        total = rows[-1]["upgrades_total"] if rows else 0
        last_buy = max((r["race"] for r in rows if r["upgrades"] > 0), default=0)
        w = sum(r["result"] == "won" for r in rows)
        out.append(f"campaign {c}: first upgrade at race {first}, {in30} upgrades in the first 30 races, "
                   f"{total} in {len(rows)} races (last bought at race {last_buy}), {w} wins, level {rows[-1]['level']} at the end")
    return out


def plot(path, sweep, campaigns):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    stages = sorted({(r["speed_stage"], r["coins_stage"]) for r in sweep})
    levels = sorted({r["level"] for r in sweep})
    fig, axes = plt.subplots(2, 2, figsize=(12, 8))
    (a, b), (c, d) = axes
    for stage in stages:
        label = f"speed {stage[0]}, coins {stage[1]}"
        rate, med, low, coin = [], [], [], []
        for lvl in levels:
            rows = [r for r in sweep if r["level"] == lvl and (r["speed_stage"], r["coins_stage"]) == stage]
            done = [r for r in rows if r["result"] != "none"]
            rate.append(100.0 * sum(r["result"] == "won" for r in rows) / max(len(rows), 1))
            med.append(statistics.median([r["race_seconds"] for r in done]) if done else float("nan"))
            low.append(min([r["race_seconds"] for r in done]) if done else float("nan"))
            coin.append(statistics.mean([r["coins"] for r in done]) if done else float("nan"))
        a.plot(levels, rate, marker="o", label=label)
        line, = b.plot(levels, med, marker="o", label=f"{label}: median")
        b.plot(levels, low, linestyle=":", color=line.get_color(), label=f"{label}: shortest")
        c.plot(levels, coin, marker="o", label=label)
    a.set(title="Autoplay win rate", xlabel="saved level", ylabel="% of races won", ylim=(0, 105))
    b.axhspan(40, 75, color="#2f9e44", alpha=0.08)
    b.axhline(25, color="#e03131", linewidth=0.8)
    b.set(title="Race length (green: 40-75 s; red: 25 s)", xlabel="saved level", ylabel="seconds")
    c.set(title="Coins a race", xlabel="saved level", ylabel="coins")
    by_campaign = {}
    for r in campaigns:
        by_campaign.setdefault(r["campaign"], []).append(r)
    for cid, rows in sorted(by_campaign.items()):
        d.step([r["race"] for r in rows], [r["upgrades_total"] for r in rows], where="post", label=f"campaign {cid}")
    d.set(title="Upgrades bought from a new save (videos declined)", xlabel="race", ylabel="upgrade stages bought")
    for ax in (a, b, c, d):
        ax.grid(alpha=0.3)
        ax.legend(fontsize=7)
    fig.tight_layout()
    fig.savefig(path, dpi=90)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--binary", default=str(ROOT / "build/release/ramkart"))
    ap.add_argument("--levels", default="0-4,10,20,30,40,50,60-64,75,100,125,150",
                    help="levels to sweep: a list of N, A-B and A:B:STEP (default: %(default)s)")
    ap.add_argument("--stages", default="0:0,5:5,10:0", help="SPEED:COINS upgrade stages (default: %(default)s)")
    ap.add_argument("--seeds", type=int, default=12, help="races per level and stages (default: %(default)s)")
    ap.add_argument("--seed-base", type=int, default=1000, help="first seed (default: %(default)s)")
    ap.add_argument("--campaigns", type=int, default=4, help="campaigns from a new save (default: %(default)s)")
    ap.add_argument("--campaign-races", type=int, default=200, help="races a campaign (default: %(default)s)")
    ap.add_argument("--cohort", default="", help="experiment cohort for every run")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--out", default=str(ROOT / "build/balance"))
    args = ap.parse_args()

    binary = pathlib.Path(args.binary)
    if not binary.is_file():
        sys.exit(f"balance: no game binary at {binary} (build first, e.g. scripts/test)")
    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    levels, stages = parse_levels(args.levels), parse_stages(args.stages)
    jobs = [("sweep", lvl, s, c, args.seed_base + i) for lvl in levels for (s, c) in stages for i in range(args.seeds)]
    jobs += [("campaign", k, args.campaign_races, args.seed_base + 7919 * (k + 1)) for k in range(args.campaigns)]
    # The campaigns are the long runs: start them first so they never trail the rest.
    jobs.sort(key=lambda j: j[0] != "campaign")
    progress = Progress(len(jobs))
    sweep, campaigns = [], []
    with futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        running = []
        for j in jobs:
            if j[0] == "sweep":
                running.append(pool.submit(sweep_one, binary, j[1], j[2], j[3], j[4], args.cohort))
            else:
                running.append(pool.submit(campaign_one, binary, j[1], j[2], j[3], args.cohort))
        for f in futures.as_completed(running):
            result = f.result()
            (campaigns.extend(result) if isinstance(result, list) else sweep.append(result))
            progress.step()
    progress.end()
    sweep.sort(key=lambda r: (r["level"], r["speed_stage"], r["coins_stage"], r["seed"]))
    campaigns.sort(key=lambda r: (r["campaign"], r["race"]))
    write_csv(out / "sweep.csv", sweep)
    write_csv(out / "campaign.csv", campaigns)
    lines = summarise(sweep, campaigns, args.campaign_races)
    (out / "summary.txt").write_text("\n".join(lines) + "\n")
    print("\n".join(lines))
    plot(out / "balance.png", sweep, campaigns)
    print(f"wrote {out / 'sweep.csv'}, {out / 'campaign.csv'}, {out / 'summary.txt'} and {out / 'balance.png'}")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Whole-process batch benchmark: N input lines piped through korvane2 into a drained pipe, against the floor of
cat piping exactly the bytes korvane2 prints for that input into the same drain, alternating in one run.

For each N it prints the medians of the pairs: time, lines per second, output MB/s and peak memory of each,
and the spread (min / median / max) of the pairwise ratios program / floor; then the cost per line beyond the
fixed cost of a run (start-up, and the pause of the quit sequence at the end of the input, which the dialogue
owes), and whether that marginal cost stays flat from the smallest size to the largest.

Usage: bench/batch.py [--sizes N ...] [--pairs K]
"""

import argparse
import os
import random
import subprocess
import tempfile

import common

TRACKS = "abcdvilmhuznxprkstw"


def write_input(path, lines, seed=1):
    """A realistic mix: mostly speeds with a track letter, some invalid letters, some speed errors."""
    rng = random.Random(seed)
    with open(path, "w") as out:
        for _ in range(lines):
            r = rng.random()
            if r < 0.80:
                out.write(f"{rng.uniform(50, 230):.3f}{rng.choice(TRACKS)}\n")
            elif r < 0.90:
                out.write(f"{rng.uniform(50, 230):.1f}{rng.choice('BfgjoyQ ')}\n")
            else:
                out.write(rng.choice(["0b", "-5i", "b", "1e39t", "112.345 b"]) + "\n")


def measure(lines, pairs, folder):
    source = os.path.join(folder, f"input-{lines}")
    floor_bytes = os.path.join(folder, f"output-{lines}")
    write_input(source, lines)
    with open(source, "rb") as stdin, open(floor_bytes, "wb") as out:
        subprocess.run([common.PROGRAM], stdin=stdin, stdout=out, check=True)
    size = os.path.getsize(floor_bytes)
    program, floor = [], []
    for _ in range(pairs):
        program.append(common.timed_pipeline([common.PROGRAM], source))
        floor.append(common.timed_pipeline(["cat", floor_bytes], os.devnull))
    ratios = [p / f for p, f in zip(program, floor)]
    program_peak = common.peak_kib([common.PROGRAM], source)
    floor_peak = common.peak_kib(["cat", floor_bytes], os.devnull)
    os.remove(floor_bytes)
    os.remove(source)
    p, f = common.median(program), common.median(floor)
    return {"lines": lines, "bytes": size, "program": p, "floor": f, "program_peak": program_peak,
            "floor_peak": floor_peak, "ratios": ratios}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--sizes", type=int, nargs="+", default=[10**5, 10**6, 10**7])
    parser.add_argument("--pairs", type=int, default=11)
    args = parser.parse_args()
    common.build("korvane2", "peak_memory")

    with tempfile.TemporaryDirectory() as folder:
        empty = os.path.join(folder, "empty")
        open(empty, "w").close()
        fixed = common.median([common.timed_pipeline([common.PROGRAM], empty) for _ in range(2 * args.pairs + 1)])
        print(f"korvane2 batch benchmark on {common.cores()} cores, medians of {args.pairs} alternating pairs")
        print(f"fixed cost of a run (empty input: start-up, menu, pause, exit): {fixed * 1e3:.2f} ms")
        print(f"{'lines':>9} {'output MB':>10} {'program s':>10} {'floor s':>9} {'ratio':>6} {'lines/s':>11} "
              f"{'MB/s':>7} {'floor MB/s':>10} {'peak KiB':>9} {'floor KiB':>9} {'us/line':>8} {'marginal':>8}")
        marginal = {}
        for lines in args.sizes:
            m = measure(lines, args.pairs, folder)
            mb = m["bytes"] / 1e6
            marginal[lines] = (m["program"] - fixed) / lines * 1e6
            print(f"{lines:>9} {mb:>10.1f} {m['program']:>10.4f} {m['floor']:>9.4f} "
                  f"{common.median(m['ratios']):>6.3f} {lines / m['program']:>11.0f} {mb / m['program']:>7.0f} "
                  f"{mb / m['floor']:>10.0f} {m['program_peak']:>9} {m['floor_peak']:>9} "
                  f"{m['program'] / lines * 1e6:>8.3f} {marginal[lines]:>8.3f}", flush=True)
            print(f"{'':>9} ratio program / floor: {common.spread(m['ratios'])}", flush=True)
        if len(marginal) > 1:
            low, high = min(marginal.values()), max(marginal.values())
            verdict = "flat" if high <= 1.25 * low else "NOT flat"
            print(f"marginal cost a line from {min(marginal)} to {max(marginal)} lines: {low:.3f} to {high:.3f} us, "
                  f"{verdict} (within 25%)")


if __name__ == "__main__":
    main()

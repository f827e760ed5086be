#!/usr/bin/env python3
"""korvane2 against the tool a user would otherwise reach for: GNU units in its batch mode (units -t) works out
the same lap times from the same speeds and track lengths. Alternating runs; prints computations per second for
each and the spread of the ratio.

This is not the same work on both sides, and does not claim to be: units parses an expression of units for each
lap time and prints one number, while korvane2 also prints its whole menu (about 800 bytes) for each answer,
which it owes its dialogue. It measures what a user gets: lap times a second from each tool, as each is used.

Usage: bench/units.py [--computations N] [--pairs K]
"""

import argparse
import os
import random
import subprocess
import shutil
import sys
import tempfile
import time

import common

# The track letters and their lengths in miles, from the tests' table of tracks.
TRACKS = common.track_lengths()


def timed(command, stdin_path):
    with open(stdin_path, "rb") as stdin:
        start = time.perf_counter()
        subprocess.run(command, stdin=stdin, stdout=subprocess.DEVNULL, check=True)
        return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--computations", type=int, default=100000)
    parser.add_argument("--pairs", type=int, default=11)
    args = parser.parse_args()
    units = shutil.which("units")
    if units is None:
        sys.exit("GNU units is not installed: apt-get install units")
    common.build("korvane2")
    rng = random.Random(3)
    with tempfile.TemporaryDirectory() as folder:
        ours, theirs = os.path.join(folder, "korvane2.in"), os.path.join(folder, "units.in")
        with open(ours, "w") as k, open(theirs, "w") as u:
            for _ in range(args.computations):
                speed, letter = f"{rng.uniform(50, 230):.3f}", rng.choice(list(TRACKS))
                k.write(f"{speed}{letter}\n")
                u.write(f"{TRACKS[letter]} mile / ({speed} mile/hour)\ns\n")  # have, then want
        program, peer = [], []
        for _ in range(args.pairs):
            program.append(timed([common.PROGRAM], ours))
            peer.append(timed([units, "-t"], theirs))
    p, u = args.computations / common.median(program), args.computations / common.median(peer)
    print(f"lap times of {args.computations} speeds on {common.cores()} cores, medians of {args.pairs} pairs:")
    print(f"korvane2 {p:,.0f} a second, GNU units -t {u:,.0f} a second")
    print(f"times as many: {common.spread([t / o for o, t in zip(program, peer)])}")


if __name__ == "__main__":
    main()

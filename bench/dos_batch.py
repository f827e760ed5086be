#!/usr/bin/env python3
"""DOS batch benchmark: KORVANE2.COM on N realistic input lines, redirected from a file to a file in DOSBox at
its default speed, against a peer .COM (an earlier build, say) on the same input, alternating in one run.

DOSBox's default, cycles=auto, runs a real-mode program at a fixed 3,000 cycles a millisecond, as the DOS tests'
runs at the default speed do: the time of a run is then the work of the program as a PC of that speed would do
it, and the same on an idle machine or a busy one that keeps up. Each run is a DOSBox of its own, its start
(about 0.7 s) included; the pairs run side by side, two programs one after the other in each. It prints each
program's median time, the spread of the pairwise ratios program / peer, and whether both wrote the same bytes.

Usage: bench/dos_batch.py --peer OLD.COM [--program KORVANE2.COM] [--lines N] [--pairs K]
       bench/dos_batch.py --peer-revision REV ...    (builds the peer from that git revision)
The program is build/dos/KORVANE2.COM, built by the dos preset, unless --program names one.
"""

import argparse
import concurrent.futures
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile
import time

import batch
import common

DEADLINE = 1800  # seconds a run may take before it counts as hung


def build_program():
    for command in (["cmake", "--preset", "dos"], ["cmake", "--build", "--preset", "dos"]):
        done = subprocess.run(command, cwd=common.TOP, capture_output=True, text=True)
        if done.returncode != 0:
            sys.exit(done.stdout + done.stderr)
    return os.path.join(common.TOP, "build", "dos", "KORVANE2.COM")


def build_revision(revision, folder):
    """KORVANE2.COM built from a git revision's files, in a folder of its own."""
    source = os.path.join(folder, "peer-source")
    os.mkdir(source)
    archive = subprocess.run(["git", "archive", revision], cwd=common.TOP, capture_output=True, check=True)
    subprocess.run(["tar", "-x", "-C", source], input=archive.stdout, check=True)
    build = os.path.join(source, "build")
    for command in (["cmake", "--preset", "dos", "-B", build], ["cmake", "--build", build]):
        done = subprocess.run(command, cwd=source, capture_output=True, text=True)
        if done.returncode != 0:
            sys.exit(done.stdout + done.stderr)
    return os.path.join(build, "KORVANE2.COM")


def timed_run(program, source, folder):
    """Seconds for one DOSBox run of `PROGRAM < IN.TXT > OUT.TXT` at the default speed; the output's path."""
    os.makedirs(folder)
    shutil.copy(program, os.path.join(folder, "PROGRAM.COM"))
    shutil.copy(source, os.path.join(folder, "IN.TXT"))
    with open(os.path.join(folder, "RUN.BAT"), "w") as run:
        run.write("PROGRAM < IN.TXT > OUT.TXT\r\n")
    conf = os.path.join(folder, "dosbox.conf")
    with open(conf, "w") as out:
        out.write("[sdl]\nautolock=false\n[cpu]\ncore=normal\ncycles=fixed 3000\n[dos]\nkeyboardlayout=none\n"
                  f"[autoexec]\nmount c \"{folder}\"\nc:\nCALL RUN.BAT\nexit\n")
    environment = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    start = time.perf_counter()
    subprocess.run(["dosbox", "-conf", conf, "-noconsole"], env=environment, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=DEADLINE, check=True)
    return time.perf_counter() - start, os.path.join(folder, "OUT.TXT")


def pair(index, program, peer, source, folder):
    """The two programs one after the other, which goes first alternating from pair to pair."""
    order = [("program", program), ("peer", peer)]
    if index % 2:
        order.reverse()
    results = {}
    for name, com in order:
        results[name] = timed_run(com, source, os.path.join(folder, f"{index}-{name}"))
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program")
    peer = parser.add_mutually_exclusive_group(required=True)
    peer.add_argument("--peer")
    peer.add_argument("--peer-revision")
    parser.add_argument("--lines", type=int, default=10000)
    parser.add_argument("--pairs", type=int, default=3)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        program = args.program or build_program()
        peer_com = args.peer or build_revision(args.peer_revision, folder)
        source = os.path.join(folder, "input")
        batch.write_input(source, args.lines)
        print(f"KORVANE2.COM in DOSBox at 3,000 cycles a ms, {args.lines} lines redirected in and out, "
              f"{args.pairs} pairs side by side")
        print(f"program {program}: {os.path.getsize(program)} bytes; peer {peer_com}: {os.path.getsize(peer_com)} bytes")
        with concurrent.futures.ThreadPoolExecutor(args.pairs) as pool:
            pairs = list(pool.map(lambda i: pair(i, program, peer_com, source, folder), range(args.pairs)))
        program_times = [p["program"][0] for p in pairs]
        peer_times = [p["peer"][0] for p in pairs]
        same = all(filecmp.cmp(p["program"][1], p["peer"][1], shallow=False) for p in pairs)
        ratios = [a / b for a, b in zip(program_times, peer_times)]
        print(f"program {common.median(program_times):.2f} s, peer {common.median(peer_times):.2f} s (medians)")
        print(f"ratio program / peer: {common.spread(ratios)}")
        print("the same output bytes from both" if same else "THE OUTPUTS DIFFER")


if __name__ == "__main__":
    main()

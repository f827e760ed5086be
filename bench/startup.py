#!/usr/bin/env python3
"""Start-up benchmark: the time from the start of korvane2 to its first prompt written, and its peak memory,
against a C program that writes one line and exits, alternating in one run.

Two controls come first: the floor against itself and korvane2 against itself, each of which should read 1.00;
a figure far from that says the measurement is biased on this machine.

Usage: bench/startup.py [--runs N]
"""

import argparse
import os
import subprocess

import common


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=500)
    args = parser.parse_args()
    common.build("korvane2", "peak_memory", "one_line", "time_to_first_output")
    floor = common.tool("one_line")
    print(f"korvane2 start-up benchmark on {common.cores()} cores")
    print("control, the floor against itself:")
    subprocess.run([common.tool("time_to_first_output"), str(args.runs), floor, floor], check=True)
    print("control, korvane2 against itself:")
    subprocess.run([common.tool("time_to_first_output"), str(args.runs), common.PROGRAM, common.PROGRAM], check=True)
    print("korvane2 against the floor:")
    subprocess.run([common.tool("time_to_first_output"), str(args.runs), common.PROGRAM, floor], check=True)
    program_peaks, floor_peaks = [], []
    for _ in range(21):  # alternating; the standard input is at its end, so korvane2 quits after its prompt
        program_peaks.append(common.peak_kib([common.PROGRAM], os.devnull))
        floor_peaks.append(common.peak_kib([floor], os.devnull))
    p, f = common.median(program_peaks), common.median(floor_peaks)
    print(f"peak memory, medians of 21: program {p} KiB, floor {f} KiB, "
          f"ratio {common.spread([a / b for a, b in zip(program_peaks, floor_peaks)])}")


if __name__ == "__main__":
    main()

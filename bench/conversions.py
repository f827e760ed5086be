#!/usr/bin/env python3
"""Micro-benchmarks of the console's conversions against the C library's, in one Google Benchmark binary: the
"%.3f" output conversion against snprintf, the "%f" input conversion against strtod with a cast to float.
The repetitions are interleaved at random (Google Benchmark's random interleaving), so that both sides of a
comparison share the machine's drift. Prints each median time, and the spread of how many times faster the
console's conversion is, repetition by repetition. The input benchmark runs twice: on typed speeds, which
all take the input conversion's one-operation path (at most 2^53 as digits, an exponent within 10^-22 to 10^22),
and on long texts (Scan_Console_Long), which all take its general path, the exact integer arithmetic.

Usage: bench/conversions.py [--repetitions N]
"""

import argparse
import json
import subprocess

import common


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--repetitions", type=int, default=9)
    args = parser.parse_args()
    common.build("conversions_bench")
    done = subprocess.run([common.tool("conversions_bench"), "--benchmark_format=json",
                           f"--benchmark_repetitions={args.repetitions}", "--benchmark_enable_random_interleaving=true"],
                          check=True, capture_output=True, text=True)
    runs = {}
    for b in json.loads(done.stdout)["benchmarks"]:
        if b.get("run_type") == "iteration":
            runs.setdefault(b["run_name"], []).append(b["real_time"])
    print(f"conversion benchmarks on {common.cores()} cores, {args.repetitions} interleaved repetitions (ns a call)")
    for ours, theirs in (("Format_Console", "Format_Snprintf"), ("Scan_Console", "Scan_Strtod"),
                          ("Scan_Console_Long", "Scan_Strtod_Long")):
        speedups = [t / o for o, t in zip(runs[ours], runs[theirs])]
        print(f"{ours:>17} {common.median(runs[ours]):7.1f}   {theirs:>16} {common.median(runs[theirs]):7.1f}   "
              f"times as fast: {common.spread(speedups)}")


if __name__ == "__main__":
    main()

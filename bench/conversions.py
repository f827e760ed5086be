#!/usr/bin/env python3
"""Micro-benchmarks of the console's conversions against the C library's, in one Google Benchmark binary: the
"%.3f" output conversion against snprintf, the "%f" input conversion against strtod with a cast to float.
Prints each median time and how many times faster the console's conversion is.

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
                           f"--benchmark_repetitions={args.repetitions}", "--benchmark_report_aggregates_only=true"],
                          check=True, capture_output=True, text=True)
    medians = {b["run_name"]: b["real_time"] for b in json.loads(done.stdout)["benchmarks"]
               if b.get("aggregate_name") == "median"}
    print(f"conversion benchmarks on {common.cores()} cores, medians of {args.repetitions} repetitions (ns a call)")
    for ours, theirs in (("Format_Console", "Format_Snprintf"), ("Scan_Console", "Scan_Strtod")):
        print(f"{ours:>15} {medians[ours]:7.1f}   {theirs:>15} {medians[theirs]:7.1f}   "
              f"console is {medians[theirs] / medians[ours]:.2f} times as fast")


if __name__ == "__main__":
    main()

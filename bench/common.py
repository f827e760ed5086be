"""Shared by the benchmark scripts: building what they measure, timing commands, and medians."""

import os
import re
import statistics
import subprocess
import sys
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(TOP, "build", "release")
PROGRAM = os.path.join(BUILD, "korvane2")


def track_lengths():
    """The tracks' letters and their lengths in miles, read from the tests' table of tracks."""
    with open(os.path.join(TOP, "tests", "program", "dialogue_texts.h")) as texts:
        table = re.findall(r"""\{'(\w)', "[^"]*", "([0-9.]+)", "[0-9.]+"\}""", texts.read())
    if not table:
        sys.exit("no table of tracks in tests/program/dialogue_texts.h")
    return dict(table)


def tool(name):
    return os.path.join(BUILD, "bench", name)


def build(*targets):
    """Configures and builds the optimised preset's targets, quietly unless it fails."""
    for command in (["cmake", "--preset", "release"],
                    ["cmake", "--build", "--preset", "release", "--target", *targets]):
        done = subprocess.run(command, cwd=TOP, capture_output=True, text=True)
        if done.returncode != 0:
            sys.exit(done.stdout + done.stderr)


def cores():
    return os.cpu_count()


def peak_kib(command, stdin_path, stdout=subprocess.DEVNULL):
    """The command's peak resident memory in KiB, measured at its exit by the peak_memory tool."""
    with open(stdin_path, "rb") as stdin:
        done = subprocess.run([tool("peak_memory"), *command], stdin=stdin, stdout=stdout,
                              stderr=subprocess.PIPE, text=True)
    for line in done.stderr.splitlines():
        if line.startswith("peak_kib "):
            return int(line.split()[1])
    sys.exit("peak_memory reported nothing: " + done.stderr)


def timed_pipeline(first, stdin_path):
    """Seconds for `first < stdin_path | cat > /dev/null`: the output goes to a pipe that cat drains."""
    with open(stdin_path, "rb") as stdin:
        start = time.perf_counter()
        producer = subprocess.Popen(first, stdin=stdin, stdout=subprocess.PIPE)
        drain = subprocess.Popen(["cat"], stdin=producer.stdout, stdout=subprocess.DEVNULL)
        producer.stdout.close()
        drain.wait()
        producer.wait()
        elapsed = time.perf_counter() - start
    if producer.returncode != 0 or drain.returncode != 0:
        sys.exit(f"{first[0]} failed with status {producer.returncode}")
    return elapsed


def median(values):
    return statistics.median(values)


def spread(ratios):
    """The spread of pairwise ratios: min, median and max, as a benchmark prints it."""
    return f"{min(ratios):.3f} / {median(ratios):.3f} / {max(ratios):.3f} (min / median / max of {len(ratios)} pairs)"

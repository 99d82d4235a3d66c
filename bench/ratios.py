#!/usr/bin/env python3
"""Runs first_pass_bench once and prints its times and ratios.

Usage: bench/ratios.py <path to first_pass_bench> [more benchmark flags]
Each time is the median of five repetitions within this one run.
"""
import json
import subprocess
import sys


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    command = [sys.argv[1], "--benchmark_format=json", "--benchmark_repetitions=5",
               "--benchmark_report_aggregates_only=true", *sys.argv[2:]]
    report = json.loads(subprocess.run(command, check=True, capture_output=True, text=True).stdout)
    median = {}
    for run in report["benchmarks"]:
        if run.get("aggregate_name") == "median":
            median[run["run_name"]] = run["real_time"]  # milliseconds
    for name, time in median.items():
        print(f"{name:28} {time:8.3f} ms")
    for density in ("dense", "sparse"):
        first = median[f"firstPassBench/{density}"]
        append = median[f"appendMatchesBench/{density}"]
        count = median[f"stdCountBench/{density}"]
        memchr = median[f"memchrLoopBench/{density}"]
        print(f"{density:6}: firstPass/std::count {first / count:.2f}, "
              f"appendMatches/std::count {append / count:.2f}, "
              f"appendMatches/memchr {append / memchr:.2f}, "
              f"firstPass/memchr {first / memchr:.2f}")


if __name__ == "__main__":
    main()

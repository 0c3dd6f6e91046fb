#!/usr/bin/env python3
"""Prints the performance table from the JSON reports of PlayTimeLimitBenchmarks and PostgresFlushBenchmarks.

Each row pairs "ours:<row>" with "base:<row>" of the same report and compares their median CPU times
(real times for a row that waits on a server), both measured in the same run. Rows that carry a goal
are marked ok, noise (over the goal by at most the margin) or MISS (over it by more). A row given with
--skipped is shown as skipped with its reason. The exit status is 1 when any row is a MISS or failed
to run, else 0.

    BenchmarkTable.py report.json [more.json ...] [--skipped 'ROW=REASON' ...] [--margin 0.10] [--markdown]
"""

import argparse
import json
import re
import sys


# What Google Benchmark appends to a name: a row's own repetitions, iterations and clock.
RUN_SUFFIX = re.compile(r"(/(repeats:\d+|iterations:\d+|real_time|manual_time|process_time))+$")


def read_medians(report):
    """Median time and the row's counters, by side and row name."""
    sides = {"ours": {}, "base": {}}
    errors = []
    for run in report.get("benchmarks", []):
        name = run.get("run_name", run.get("name", ""))
        side, _, row = name.partition(":")
        row = RUN_SUFFIX.sub("", row)
        if side not in sides:
            continue
        if run.get("error_occurred"):
            errors.append(f"{name}: {run.get('error_message', 'failed')}")
            continue
        is_median = run.get("run_type") == "aggregate" and run.get("aggregate_name") == "median"
        is_single = run.get("run_type") == "iteration" and row not in sides[side]
        if is_median or is_single:
            sides[side][row] = run
    return sides, errors


def nanoseconds(run):
    """Real time for a row that waits on a server or measures its own time (manual time is reported
    as real time), else CPU time."""
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[run.get("time_unit", "ns")]
    return run["real_time" if run.get("RealTime", 0.0) else "cpu_time"] * scale


def build_rows(sides, report_index):
    rows = []
    for row, ours in sides["ours"].items():
        base = sides["base"].get(row)
        if base is None:
            continue
        # Each side's own count: a side may run more users, or fit more flushes in its time.
        ours_ns = nanoseconds(ours) / max(ours.get("Items", 1.0), 1.0)
        base_ns = nanoseconds(base) / max(base.get("Items", 1.0), 1.0)
        rows.append(
            {
                "order": (report_index, ours.get("Row", 0.0)),
                "row": row,
                "ours": ours_ns,
                "base": base_ns,
                "ratio": ours_ns / base_ns if base_ns > 0 else float("inf"),
                "goal": ours.get("Goal", 0.0),
            }
        )
    return rows


def verdict(entry, margin):
    goal = entry["goal"]
    if goal <= 0:
        return ""
    if entry["ratio"] <= goal:
        return "ok"
    return "noise" if entry["ratio"] <= goal * (1.0 + margin) else "MISS"


def format_time(value):
    return f"{value:.2f}" if value < 100 else f"{value:.0f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("reports", nargs="+", metavar="report")
    parser.add_argument("--skipped", action="append", default=[], metavar="ROW=REASON",
                        help="a row that was not run, and why")
    parser.add_argument("--margin", type=float, default=0.10)
    parser.add_argument("--markdown", action="store_true", help="print the table as Markdown")
    arguments = parser.parse_args()

    rows = []
    errors = []
    reports = []
    for index, path in enumerate(arguments.reports):
        with open(path, encoding="utf-8") as stream:
            text = stream.read()
        # A program whose benchmarks the filter left out writes nothing.
        report = json.loads(text) if text.strip() else {}
        reports.append(report)
        sides, report_errors = read_medians(report)
        rows += build_rows(sides, index)
        errors += report_errors
    rows.sort(key=lambda entry: entry["order"])
    report = next((entry for entry in reports if entry), {})

    header = ["row", "ours ns", "baseline ns", "ratio", "goal", "result"]
    lines = []
    for entry in rows:
        goal = f"<= {entry['goal']:g}" if entry["goal"] > 0 else "-"
        lines.append(
            [
                entry["row"],
                format_time(entry["ours"]),
                format_time(entry["base"]),
                f"{entry['ratio']:.2f}",
                goal,
                verdict(entry, arguments.margin),
            ]
        )
    skipped = [entry.partition("=") for entry in arguments.skipped]
    for row, _, _ in skipped:
        lines.append([row, "-", "-", "-", "-", "skipped"])

    if arguments.markdown:
        print("| " + " | ".join(header) + " |")
        print("|---|---:|---:|---:|---|---|")
        for line in lines:
            print("| " + " | ".join(line) + " |")
    else:
        widths = [max(len(str(line[column])) for line in lines + [header]) for column in range(len(header))]
        for line in [header] + lines:
            cells = [
                str(cell).ljust(widths[column]) if column in (0, 4, 5) else str(cell).rjust(widths[column])
                for column, cell in enumerate(line)
            ]
            print("  ".join(cells).rstrip())

    context = report.get("context", {})
    repetitions = {run.get("repetitions", 1) for report in reports for run in report.get("benchmarks", [])}
    print(
        f"\nmedian CPU time of {max(repetitions) if repetitions else 1} repetitions (real time for PostgreSQL "
        f"rows); per user for the pass, per entry for the lookup; process {context.get('threading', 'unknown')}; "
        f"{context.get('num_cpus', '?')} CPUs, load {context.get('load_avg', '?')}"
    )
    for row, _, reason in skipped:
        print(f"skipped {row}: {reason}")
    misses = [entry["row"] for entry in rows if verdict(entry, arguments.margin) == "MISS"]
    for error in errors:
        print(f"FAILED {error}")
    if misses:
        print(f"{len(misses)} row(s) miss their goal by more than {arguments.margin:.0%}: " + "; ".join(misses))
    return 1 if misses or errors else 0


if __name__ == "__main__":
    sys.exit(main())

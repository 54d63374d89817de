#!/usr/bin/python3
"""Turns quorlin_bench's JSON output into the benchmark report.

    bench-report.py RESULTS.json DOCS_FOLDER README.md

writes DOCS_FOLDER/benchmarks.md (one table per family: throughput at each
size, with the ratio to the best peer at that size), DOCS_FOLDER/benchmarks.svg
(throughput against size, one panel per family), and puts the same table and
the plot into README.md between its two report markers.

Benchmarks are named "<family>/<routine>/<size in bytes>" and labelled
"candidate" (a routine called directly), "export" (the export as dispatched on
this machine) or "peer" (what a user would call instead).
"""

import json
import os
import re
import statistics
import subprocess
import sys
from collections import defaultdict

BEGIN = "<!-- benchmark report: begin (scripts/bench-report writes this part) -->"
END = "<!-- benchmark report: end -->"
KINDS = ("candidate", "export", "peer")


def throughput(run):
    """Bytes per second where the benchmark counts bytes, else items or runs per second."""
    for key in ("bytes_per_second", "items_per_second"):
        if key in run:
            return run[key]
    seconds = run["real_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1}[run["time_unit"]]
    return 1 / seconds


def read_results(path):
    """{family: {(routine, kind): {size: throughput}}}, medians over repetitions."""
    with open(path) as f:
        results = json.load(f)
    samples = defaultdict(list)
    for run in results["benchmarks"]:
        if run.get("run_type", "iteration") != "iteration" or "error_occurred" in run:
            continue
        parts = run["run_name"].split("/")
        if len(parts) < 3 or not parts[-1].isdigit():
            continue
        kind = run.get("label", "")
        if kind not in KINDS:
            continue
        key = (parts[0], "/".join(parts[1:-1]), kind, int(parts[-1]))
        samples[key].append(throughput(run))
    families = defaultdict(lambda: defaultdict(dict))
    for (family, routine, kind, size), values in samples.items():
        families[family][(routine, kind)][size] = statistics.median(values)
    return results.get("context", {}), families


def machine():
    """'<model name>, N cores' from lscpu."""
    fields = {}
    try:
        out = subprocess.run(["lscpu"], capture_output=True, text=True, check=True).stdout
        for line in out.splitlines():
            name, _, value = line.partition(":")
            fields[name.strip()] = value.strip()
    except (OSError, subprocess.CalledProcessError):
        pass
    model = fields.get("Model name", "unknown processor")
    try:
        cores = int(fields["Core(s) per socket"]) * int(fields.get("Socket(s)", "1"))
    except (KeyError, ValueError):
        cores = os.cpu_count()
    threads = fields.get("CPU(s)", str(os.cpu_count()))
    text = f"{model}, {cores} cores"
    return text if str(cores) == threads else f"{text} ({threads} logical processors)"


def size_name(size):
    for unit, step in (("MiB", 1 << 20), ("KiB", 1 << 10)):
        if size >= step and size % step == 0:
            return f"{size // step} {unit}"
    return f"{size} B"


def rate_name(rate, unit):
    for prefix, step in (("G", 1e9), ("M", 1e6), ("k", 1e3)):
        if rate >= step:
            return f"{rate / step:.3g} {prefix}{unit}/s"
    return f"{rate:.3g} {unit}/s"


def order(item):
    (routine, kind), _ = item
    return (KINDS.index(kind), routine)


def family_table(family, rows, unit):
    sizes = sorted({size for by_size in rows.values() for size in by_size})
    best_peer = {
        size: max((by_size[size] for (_, kind), by_size in rows.items()
                   if kind == "peer" and size in by_size), default=None)
        for size in sizes
    }
    lines = [f"### {family}", "",
             "| routine | kind | " + " | ".join(size_name(s) for s in sizes) + " |",
             "|---|---|" + "---:|" * len(sizes)]
    for (routine, kind), by_size in sorted(rows.items(), key=order):
        cells = []
        for size in sizes:
            if size not in by_size:
                cells.append("")
                continue
            cell = rate_name(by_size[size], unit)
            if best_peer[size]:
                cell += f" ({by_size[size] / best_peer[size]:.2f}×)"
            cells.append(cell)
        name = f"**{routine}**" if kind == "export" else routine
        lines.append(f"| {name} | {kind} | " + " | ".join(cells) + " |")
    return "\n".join(lines)


def unit_of(results_path):
    with open(results_path) as f:
        runs = json.load(f)["benchmarks"]
    units = {}
    for run in runs:
        family = run["run_name"].split("/")[0]
        units[family] = "B" if "bytes_per_second" in run else "items" if (
            "items_per_second" in run) else "runs"
    return units


def report_text(context, families, units, plot_name):
    min_time = os.environ.get("QUORLIN_BENCH_MIN_TIME", "")
    lines = [
        f"Measured on {machine()}, {context.get('date', '')[:10]} "
        f"(`scripts/bench-report`{', min time ' + min_time + ' s' if min_time else ''}). "
        "Each cell is the throughput at that buffer size, with its ratio to the best peer "
        "at the same size in brackets. *candidate*: a routine called directly; *export*: "
        "the export as dispatched on this machine; *peer*: what a user would call instead.",
        "",
    ]
    for family in sorted(families):
        lines += [family_table(family, families[family], units.get(family, "B")), ""]
    lines += [f"![Throughput against size, per family]({plot_name})", ""]
    return "\n".join(lines)


def plot(families, units, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    import matplotlib.ticker
    plt.rcParams["svg.fonttype"] = "none"
    plt.rcParams["svg.hashsalt"] = "quorlin"
    names = sorted(families)
    columns = min(2, len(names))
    rows = (len(names) + columns - 1) // columns
    figure, axes = plt.subplots(rows, columns, figsize=(6.5 * columns, 4.2 * rows), squeeze=False)
    styles = {"candidate": dict(linestyle="-", linewidth=1.2, marker="o", markersize=3),
              "export": dict(linestyle="--", linewidth=2.4, marker="s", markersize=4),
              "peer": dict(linestyle=":", linewidth=2.0, marker="^", markersize=4, color="black")}
    for panel, family in zip(axes.flat, names):
        for (routine, kind), by_size in sorted(families[family].items(), key=order):
            sizes = sorted(by_size)
            panel.plot(sizes, [by_size[s] / 1e9 for s in sizes], label=f"{routine} ({kind})",
                       **styles[kind])
        panel.set_xscale("log", base=2)
        panel.set_yscale("log")
        sizes = sorted({s for by_size in families[family].values() for s in by_size})
        panel.set_xticks(sizes, [size_name(s) for s in sizes])
        panel.yaxis.set_major_formatter(matplotlib.ticker.FormatStrFormatter("%g"))
        panel.set_title(family)
        panel.set_xlabel("size")
        panel.set_ylabel(f"G{units.get(family, 'B')}/s")
        panel.grid(True, which="both", alpha=0.3)
        panel.legend(fontsize="small")
    for panel in list(axes.flat)[len(names):]:
        panel.set_visible(False)
    figure.tight_layout()
    figure.savefig(path, metadata={"Date": None})
    plt.close(figure)


def update_readme(readme, text, docs_relative):
    with open(readme) as f:
        content = f.read()
    if BEGIN not in content or END not in content:
        sys.exit(f"bench-report: {readme} has no report markers:\n{BEGIN}\n{END}")
    head, rest = content.split(BEGIN, 1)
    _, tail = rest.split(END, 1)
    # The README lies one folder above docs/: its links point into docs/.
    text = re.sub(r"\]\((benchmarks\.svg)\)", rf"]({docs_relative}/\1)", text)
    with open(readme, "w") as f:
        f.write(head + BEGIN + "\n" + text + END + tail)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    results, docs, readme = sys.argv[1:]
    context, families = read_results(results)
    if not families:
        sys.exit(f"bench-report: no labelled benchmarks in {results}")
    units = unit_of(results)
    plot(families, units, os.path.join(docs, "benchmarks.svg"))
    text = report_text(context, families, units, "benchmarks.svg")
    with open(os.path.join(docs, "benchmarks.md"), "w") as f:
        f.write("# Benchmarks\n\n" + text)
    update_readme(readme, text, os.path.relpath(docs, os.path.dirname(os.path.abspath(readme))))


if __name__ == "__main__":
    main()

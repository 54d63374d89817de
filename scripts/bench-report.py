#!/usr/bin/python3
"""Turns quorlin_bench's JSON output into the benchmark report.

    bench-report.py RESULTS.json DOCS_FOLDER README.md [MORE_RESULTS.json...]

reads the results (Google Benchmark's JSON; further files, such as the DLL's
timings under Wine, are read as part of the same run) and writes DOCS_FOLDER/benchmarks.md (one table per family: throughput at each
size, with the ratio to the best peer at that size), DOCS_FOLDER/benchmarks.svg
(throughput against size, one panel per family), and puts the same table and
the plot into README.md between its two report markers.

Benchmarks are named "<family>/<routine>/<size in bytes>" (further arguments,
such as a search's pattern length, give a table of their own) and labelled
"candidate" (a routine called directly), "export" (the export as dispatched on
this machine), "baseline" (the same export of an earlier build, timed in the
same run; the DLL's benchmark loads one beside the current DLL) or "peer"
(what a user would call instead). A family with baseline runs gets a table of
time(export) / time(baseline) as well.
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
KINDS = ("candidate", "export", "baseline", "peer")
# The settings Google Benchmark appends to a benchmark's name.
SETTING = re.compile(r"^((iterations|repeats|min_time|min_warmup_time|threads):[^:]*"
                     r"|real_time|process_time|manual_time)$")


def throughput(run):
    """Bytes per second where the benchmark counts bytes, else items or runs per second."""
    for key in ("bytes_per_second", "items_per_second"):
        if key in run:
            return run[key]
    seconds = run["real_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1}[run["time_unit"]]
    return 1 / seconds


def load(paths):
    """The first file's context and every file's runs."""
    context, runs = None, []
    for path in paths:
        with open(path) as f:
            results = json.load(f)
        if context is None:
            context = results.get("context", {})
        runs += results["benchmarks"]
    return context, runs


def read_results(paths):
    """{family: {(routine, kind): {size: throughput}}}, medians over repetitions."""
    context, runs = load(paths)
    samples = defaultdict(list)
    for run in runs:
        if run.get("run_type", "iteration") != "iteration" or "error_occurred" in run:
            continue
        # Google Benchmark appends settings such as "iterations:1" or
        # "real_time" to names; routine names may hold ':' themselves
        # ("string_view::find").
        parts = [p for p in run["run_name"].split("/") if not SETTING.match(p)]
        numbers = [i for i, part in enumerate(parts) if i >= 2 and part.isdigit()]
        kind = run.get("label", "")
        if not numbers or kind not in KINDS:
            continue
        # The size is the first argument; further ones (a search's pattern
        # length) make a table of their own: "search (16)".
        first = numbers[0]
        family = parts[0] + (f" ({'/'.join(parts[first + 1:])})" if first + 1 < len(parts) else "")
        key = (family, "/".join(parts[1:first]), kind, int(parts[first]))
        samples[key].append(throughput(run))
    families = defaultdict(lambda: defaultdict(dict))
    for (family, routine, kind, size), values in samples.items():
        families[family][(routine, kind)][size] = statistics.median(values)
    return context, families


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


def natural(name):
    """Sort key that puts "search (8)" before "search (16)"."""
    return [int(part) if part.isdigit() else part for part in re.split(r"(\d+)", name)]


def size_name(size, family=""):
    if family.startswith("powmod"):  # measured by the modulus's size
        return f"{size} bits"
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


def group_key(routine):
    """The slot a routine belongs to in a family with several exports:
    Function07_AddB, loop_AddB, AddB, AddBMmx, AddBSse2 and AddBAvx2 all give
    AddB."""
    return re.sub(r"(Mmx|Sse2|Avx2|Avx512|Ifma|Clmul|Adx|Vclmul)$", "", routine.rsplit("_", 1)[-1])


def groups(rows):
    """{group: rows}. A family with one export is one group, named None; one
    with several (an export per slot) has a group per slot."""
    if sum(1 for _, kind in rows if kind == "export") <= 1:
        return {None: rows}
    grouped = defaultdict(dict)
    for (routine, kind), by_size in rows.items():
        grouped[group_key(routine)][(routine, kind)] = by_size
    return dict(sorted(grouped.items()))


def sizes_of(rows):
    return sorted({size for by_size in rows.values() for size in by_size})


def best(rows, kind, size):
    """(routine, rate) of the fastest row of this kind at size, or None."""
    found = [(by_size[size], routine) for (routine, k), by_size in rows.items()
             if k == kind and size in by_size]
    return max(found)[::-1] if found else None


def baseline_table(families):
    """time(export) / time(baseline) for every export timed beside a baseline
    build, one row per family and export, or None when there is none."""
    found = {}
    for family, rows in families.items():
        for (routine, kind), by_size in rows.items():
            baseline = rows.get((routine, "baseline"))
            if kind == "export" and baseline:
                found[(family, routine)] = {size: baseline[size] / rate
                                            for size, rate in by_size.items() if size in baseline}
    if not found:
        return None
    sizes = sorted({size for ratios in found.values() for size in ratios})
    lines = ["### This build against the baseline build", "",
             "Time of each export divided by the baseline build's, the two loaded side by side "
             "in one run (below 1: faster now).", "",
             "| family | export | " + " | ".join(size_name(s) for s in sizes) + " |",
             "|---|---|" + "---:|" * len(sizes)]
    for (family, routine), ratios in sorted(found.items(), key=lambda item: natural(item[0][0] + " " + item[0][1])):
        cells = [f"{ratios[s]:.2f}" if s in ratios else "" for s in sizes]
        lines.append(f"| {family} | {routine} | " + " | ".join(cells) + " |")
    return "\n".join(lines)


def compact_table(family, grouped, unit):
    """One row per slot: the export, and the best candidate, against the best peer."""
    sizes = sorted({s for rows in grouped.values() for s in sizes_of(rows)})
    lines = [f"### {family}", "",
             "Per slot and size: the export, then the fastest candidate, each with its ratio "
             "to the slot's best peer.", "",
             "| slot | " + " | ".join(size_name(s, family) for s in sizes) + " |",
             "|---|" + "---:|" * len(sizes)]
    for group, rows in grouped.items():
        cells = []
        for size in sizes:
            export, candidate, peer = (best(rows, kind, size) for kind in ("export", "candidate", "peer"))
            parts = []
            for label, found in (("export", export), ("best", candidate)):
                if found:
                    ratio = f" ({found[1] / peer[1]:.2f}×)" if peer else ""
                    name = "" if label == "export" else f" {found[0]}"
                    parts.append(f"{label}{name} {rate_name(found[1], unit)}{ratio}")
            cells.append("; ".join(parts))
        lines.append(f"| {group} | " + " | ".join(cells) + " |")
    return "\n".join(lines)


def family_table(family, rows, unit):
    sizes = sizes_of(rows)
    best_peer = {
        size: max((by_size[size] for (_, kind), by_size in rows.items()
                   if kind == "peer" and size in by_size), default=None)
        for size in sizes
    }
    lines = [f"### {family}", "",
             "| routine | kind | " + " | ".join(size_name(s, family) for s in sizes) + " |",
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


def unit_of(paths, families):
    _, runs = load(paths)
    units = {}
    for run in runs:
        unit = "B" if "bytes_per_second" in run else "items" if (
            "items_per_second" in run) else "runs"
        base = run["run_name"].split("/")[0]
        for family in families:
            if family == base or family.startswith(base + " ("):
                units[family] = unit
    return units


def report_text(context, families, units, plot_name, full):
    """The report: each family's table; a family with a slot per export gets a
    compact table, and with `full` also one table per slot."""
    min_time = os.environ.get("QUORLIN_BENCH_MIN_TIME", "")
    lines = [
        f"Measured on {machine()}, {context.get('date', '')[:10]} "
        f"(`scripts/bench-report`{', min time ' + min_time + ' s' if min_time else ''}). "
        "Each cell is the throughput at that buffer size, with its ratio to the best peer "
        "at the same size in brackets. *candidate*: a routine called directly; *export*: "
        "the export as dispatched on this machine; *peer*: what a user would call instead. "
        "A family's further benchmark argument, such as the search's pattern length, is "
        "given in brackets after its name.",
        "",
    ]
    for family in sorted(families, key=natural):
        unit = units.get(family, "B")
        grouped = groups(families[family])
        if None in grouped:
            lines += [family_table(family, grouped[None], unit), ""]
            continue
        lines += [compact_table(family, grouped, unit), ""]
        if full:
            lines += [family_table(f"{family}: {group}", rows, unit) + "\n"
                      for group, rows in grouped.items()]
        else:
            lines += [f"Every candidate of every slot: [docs/benchmarks.md](benchmarks.md).", ""]
    against_baseline = baseline_table(families)
    if against_baseline:
        lines += [against_baseline, ""]
    lines += [f"![Throughput against size, per family]({plot_name})", ""]
    return "\n".join(lines)


def single_size_panel(panel, family, rows, unit, size):
    """A family measured at one size: a bar per routine."""
    items = sorted(rows.items(), key=order)
    colours = {"candidate": "tab:blue", "export": "tab:red", "baseline": "tab:orange",
               "peer": "0.3"}
    panel.barh([f"{routine} ({kind})" for (routine, kind), _ in items],
               [by_size[size] / 1e9 for _, by_size in items],
               color=[colours[kind] for (_, kind), _ in items])
    panel.invert_yaxis()
    panel.tick_params(axis="y", labelsize="small")
    panel.set_title(f"{family}, {size_name(size, family)}")
    panel.set_xlabel(f"G{unit}/s")
    panel.grid(True, axis="x", alpha=0.3)


def plot(families, units, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    import matplotlib.ticker
    plt.rcParams["svg.fonttype"] = "none"
    plt.rcParams["svg.hashsalt"] = "quorlin"
    names = sorted(families, key=natural)
    columns = min(2, len(names))
    grid_rows = (len(names) + columns - 1) // columns
    figure, axes = plt.subplots(grid_rows, columns, figsize=(6.5 * columns, 4.2 * grid_rows),
                                squeeze=False)
    styles = {"candidate": dict(linestyle="-", linewidth=1.2, marker="o", markersize=3),
              "export": dict(linestyle="--", linewidth=2.4, marker="s", markersize=4),
              "baseline": dict(linestyle="-.", linewidth=1.6, marker="x", markersize=4),
              "peer": dict(linestyle=":", linewidth=2.0, marker="^", markersize=4, color="black")}
    for panel, family in zip(axes.flat, names):
        rows = families[family]
        unit = units.get(family, "B")
        sizes = sizes_of(rows)
        if len(sizes) == 1:
            single_size_panel(panel, family, rows, unit, sizes[0])
            continue
        several = None not in groups(rows)
        for (routine, kind), by_size in sorted(rows.items(), key=order):
            if several and kind != "export":
                continue  # one line per slot's export; docs/benchmarks.md has the rest
            at = sorted(by_size)
            style = dict(styles[kind], linewidth=1.0, markersize=2) if several else styles[kind]
            panel.plot(at, [by_size[s] / 1e9 for s in at],
                       label=routine if several else f"{routine} ({kind})", **style)
        panel.set_xscale("log", base=2)
        panel.set_yscale("log")
        panel.set_xticks(sizes, [size_name(s, family) for s in sizes], rotation=30)
        panel.yaxis.set_major_formatter(matplotlib.ticker.FormatStrFormatter("%g"))
        panel.yaxis.set_minor_formatter(matplotlib.ticker.NullFormatter())
        panel.set_title(family)
        panel.set_xlabel("size")
        panel.set_ylabel(f"G{unit}/s")
        panel.grid(True, which="both", alpha=0.3)
        panel.legend(fontsize=4.5 if several else "small", ncol=6 if several else 1)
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
    text = re.sub(r"\]\((benchmarks\.(svg|md))\)", rf"]({docs_relative}/\1)", text)
    with open(readme, "w") as f:
        f.write(head + BEGIN + "\n" + text + END + tail)


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    docs, readme = sys.argv[2:4]
    results = [sys.argv[1]] + sys.argv[4:]
    context, families = read_results(results)
    if not families:
        sys.exit(f"bench-report: no labelled benchmarks in {', '.join(results)}")
    units = unit_of(results, families)
    plot(families, units, os.path.join(docs, "benchmarks.svg"))
    with open(os.path.join(docs, "benchmarks.md"), "w") as f:
        f.write("# Benchmarks\n\n" + report_text(context, families, units, "benchmarks.svg", True))
    text = report_text(context, families, units, "benchmarks.svg", False)
    update_readme(readme, text, os.path.relpath(docs, os.path.dirname(os.path.abspath(readme))))


if __name__ == "__main__":
    main()

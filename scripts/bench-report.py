#!/usr/bin/python3
"""Turns the benchmarks' JSON output into the benchmark report.

    bench-report.py --docs DOCS_FOLDER [--readme README.md] RESULTS.json...

reads the results (Google Benchmark's JSON; the DLL's timings under Wine are
written in the same form and read as part of the same run) and writes
DOCS_FOLDER/benchmarks.md (one table per family: throughput at each size,
with the ratio to the best peer at that size) and DOCS_FOLDER/benchmarks.svg
(the plots); with --readme, also puts the summary tables and the plot into
README.md between its two report markers.

Benchmarks are named "<family>/<routine>/<size in bytes>" (further arguments,
such as a search's pattern length, give a table of their own) and labelled
"candidate" (a routine called directly), "export" (the export as dispatched on
this machine), "baseline" (the same export of the baseline build, an earlier
build of the DLL timed in the same run; the DLL's benchmark loads one beside
the current DLL) or "peer" (what a user would call instead). A family with
baseline runs gets a table of time(export) / time(baseline) as well.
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
    """"61.5 GB/s" for bytes, "286k exponentiations/s" for counted things."""
    for prefix, step in (("G", 1e9), ("M", 1e6), ("k", 1e3)):
        if rate >= step:
            return (f"{rate / step:.3g} {prefix}B/s" if unit == "B"
                    else f"{rate / step:.3g}{prefix} {unit}/s")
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
    """One row per slot: the export, the fastest candidate and the baseline
    build where the family has them, each against the slot's best peer."""
    sizes = sorted({s for rows in grouped.values() for s in sizes_of(rows)})
    kinds = {kind for rows in grouped.values() for (_, kind) in rows}
    shown = [("export", "the export")]
    if "candidate" in kinds:
        shown.append(("candidate", "the fastest candidate"))
    if "baseline" in kinds:
        shown.append(("baseline", "the baseline build's export"))
    against = ""
    if "peer" in kinds:
        against = (", each with its ratio to the slot's best peer" if len(shown) > 1
                   else ", with its ratio to the slot's best peer")
    lines = [f"### {family}", "",
             "Per slot and size: " + ", then ".join(name for _, name in shown) + against + ".",
             "",
             "| slot | " + " | ".join(size_name(s, family) for s in sizes) + " |",
             "|---|" + "---:|" * len(sizes)]
    for group, rows in grouped.items():
        cells = []
        for size in sizes:
            peer = best(rows, "peer", size)
            parts = []
            for kind, name in shown:
                found = best(rows, kind, size)
                if found:
                    ratio = f" ({found[1] / peer[1]:.2f}×)" if peer else ""
                    routine = f" {found[0]}" if kind == "candidate" else ""
                    label = {"export": "export", "candidate": "best",
                             "baseline": "baseline"}[kind]
                    parts.append(f"{label}{routine} {rate_name(found[1], unit)}{ratio}")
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
        base = run["run_name"].split("/")[0]
        # The exponentiation benchmarks count one item per exponentiation.
        unit = "B" if "bytes_per_second" in run else "exponentiations" if (
            base.startswith("powmod")) else "calls"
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
        "The code is built Release; Google Benchmark's \"Library was built as DEBUG\" "
        "refers to Debian's build of that library, not to the code timed. "
        "Each cell is the throughput at that buffer size (the bytes a call reads: a search "
        "that stops at its match counts the bytes up to the match's end), with its ratio to "
        "the best peer at the same size in brackets. *candidate*: a routine called directly; "
        "*export*: the export as dispatched on this machine; *peer*: what a user would call "
        "instead; *baseline*: the same export in the *baseline build*, the DLL built from an "
        "earlier revision (`QUORLIN_DLL_BASELINE` in `scripts/bench-report`, before the "
        "scalar routines were sped up), loaded into the same process and timed in turn with "
        "the current one. dll_ families are the 32-bit DLL under Wine. "
        "A family's further benchmark argument, such as the search's pattern length, is "
        "given in brackets after its name. The plot shows the families measured at three "
        "sizes or more: in each, the export, the fastest candidate, the baseline build and "
        "the peers.",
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


def rate_unit(family, unit):
    """(axis label, divisor) in the units a person reads: GB/s for bytes,
    exponentiations or calls per second otherwise."""
    if unit == "B":
        return "GB/s", 1e9
    return f"{unit} per second", 1


def series(rows):
    """The handful of rows a line plot shows: the export, the fastest
    candidate and the baseline build where there are any, and every peer."""
    def at_largest(item):
        _, by_size = item
        return by_size[max(by_size)]
    chosen = []
    for kind in ("export", "baseline", "candidate"):
        found = [item for item in rows.items() if item[0][1] == kind]
        if found:
            chosen.append(max(found, key=at_largest))
    chosen += sorted((item for item in rows.items() if item[0][1] == "peer"), key=at_largest,
                     reverse=True)[:3]
    return chosen


STYLES = {"export": dict(color="tab:red", linewidth=2.4, marker="s"),
          "candidate": dict(color="tab:blue", linewidth=1.4, marker="o", linestyle="--"),
          "baseline": dict(color="tab:orange", linewidth=1.6, marker="x", linestyle="-."),
          "peer": dict(color="0.25", linewidth=1.4, marker="^", linestyle=":")}
PEER_SHADES = ("0.1", "0.4", "0.6")


def line_panel(panel, family, rows, unit):
    """Throughput against size: does the export beat what a user would call
    instead?"""
    import matplotlib.ticker
    label, divisor = rate_unit(family, unit)
    sizes = sizes_of(rows)
    peers = 0
    for (routine, kind), by_size in series(rows):
        style = dict(STYLES[kind], markersize=4)
        if kind == "peer":
            style["color"] = PEER_SHADES[peers]
            peers += 1
        at = sorted(by_size)
        name = {"export": f"{routine} (export)", "candidate": f"{routine} (fastest candidate)",
                "baseline": f"{routine} (baseline build)", "peer": routine}[kind]
        panel.plot(at, [by_size[s] / divisor for s in at], label=name, **style)
    panel.set_xscale("log", base=2)
    shown = sizes if len(sizes) <= 6 else sizes[::2]
    panel.set_xticks(shown, [size_name(s, family) for s in shown])
    panel.xaxis.set_minor_locator(matplotlib.ticker.NullLocator())
    if family.startswith("powmod"):
        # Rates over decades (thousands of times fewer exponentiations at 8192
        # bits than at 1024): a log axis, ticked at 1, 2 and 5 of each decade.
        panel.set_yscale("log")
        panel.yaxis.set_major_locator(matplotlib.ticker.LogLocator(base=10, subs=(1, 2, 5)))
        panel.yaxis.set_minor_locator(matplotlib.ticker.NullLocator())
    else:
        panel.set_ylim(bottom=0)
        panel.yaxis.set_major_locator(matplotlib.ticker.MaxNLocator(6))
    if divisor == 1:
        panel.yaxis.set_major_formatter(matplotlib.ticker.EngFormatter(sep=""))
    panel.set_title(family)
    panel.set_xlabel("modulus size" if family.startswith("powmod") else "buffer size")
    panel.set_ylabel(label)
    panel.grid(True, alpha=0.3)
    panel.legend(fontsize="small", loc="upper left", bbox_to_anchor=(1.02, 1), frameon=False)


def slots_panel(panel, family, grouped, unit):
    """A family with an export per slot (operation and element width): each
    export's throughput at one size, grouped by operation."""
    import matplotlib.ticker
    label, divisor = rate_unit(family, unit)
    exports = {}
    for group, rows in grouped.items():
        found = [(routine, by_size) for (routine, kind), by_size in rows.items() if kind == "export"]
        if found:
            exports[group] = found[0][1]
    # 4 KiB where measured: in the caches, where the routines differ most.
    common = set.intersection(*(set(by_size) for by_size in exports.values()))
    size = 4096 if 4096 in common else max(common)
    operations = sorted({group[:-1] for group in exports})
    widths = [w for w in "BWDQ" if any(group.endswith(w) for group in exports)]
    names = {"B": "8-bit", "W": "16-bit", "D": "32-bit", "Q": "64-bit"}
    height = 0.8 / len(widths)
    for i, width in enumerate(widths):
        values = [exports.get(op + width, {}).get(size, 0) / divisor for op in operations]
        panel.barh([k + i * height for k in range(len(operations))], values, height=height,
                   label=f"{names[width]} elements")
    panel.set_yticks([k + 0.4 - height / 2 for k in range(len(operations))], operations)
    panel.invert_yaxis()
    panel.xaxis.set_major_locator(matplotlib.ticker.MaxNLocator(6))
    panel.set_title(f"{family}: each export at {size_name(size, family)}")
    panel.set_xlabel(label)
    panel.grid(True, axis="x", alpha=0.3)
    panel.legend(fontsize="small", loc="upper left", bbox_to_anchor=(1.02, 1), frameon=False)


def bars_panel(panel, family, rows, unit):
    """A family measured at one size: a bar per routine."""
    import matplotlib.ticker
    label, divisor = rate_unit(family, unit)
    size = sizes_of(rows)[0]
    items = sorted(rows.items(), key=order)
    panel.barh([f"{routine} ({kind})" for (routine, kind), _ in items],
               [by_size[size] / divisor for _, by_size in items],
               color=[STYLES[kind]["color"] for (_, kind), _ in items])
    panel.invert_yaxis()
    panel.xaxis.set_major_locator(matplotlib.ticker.MaxNLocator(6))
    panel.set_title(f"{family}, {size_name(size, family)}")
    panel.set_xlabel(label)
    panel.grid(True, axis="x", alpha=0.3)


def plotted(families):
    """The families with a plot: those measured at three sizes or more, and
    those with an export per slot; the rest are in the tables alone."""
    return [f for f in sorted(families, key=natural)
            if None not in groups(families[f]) or len(sizes_of(families[f])) >= 3]


def plot(families, units, path, png=None):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    plt.rcParams["svg.fonttype"] = "none"
    plt.rcParams["svg.hashsalt"] = "quorlin"
    names = plotted(families)
    tall = {name: None not in groups(families[name]) for name in names}
    heights = [7.5 if tall[name] else 3.4 for name in names]
    figure, axes = plt.subplots(len(names), 1, figsize=(9, sum(heights) + 0.6 * len(names)),
                                squeeze=False, gridspec_kw={"height_ratios": heights})
    for panel, family in zip(axes.flat, names):
        rows = families[family]
        unit = units.get(family, "B")
        grouped = groups(rows)
        if None not in grouped and all(re.search("[BWDQ]$", g) for g in grouped):
            slots_panel(panel, family, grouped, unit)
        elif len(sizes_of(rows)) == 1:
            bars_panel(panel, family, rows, unit)
        else:
            line_panel(panel, family, rows, unit)
    figure.tight_layout()
    figure.savefig(path, metadata={"Date": None})
    if png:
        figure.savefig(png, dpi=60)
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
    import argparse
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--docs", required=True, help="folder for benchmarks.md and .svg")
    parser.add_argument("--readme", help="README.md to put the summary and plot into")
    parser.add_argument("--png", help="also write the plot as this PNG file, to look at")
    parser.add_argument("results", nargs="+")
    args = parser.parse_args()
    context, families = read_results(args.results)
    if not families:
        sys.exit(f"bench-report: no labelled benchmarks in {', '.join(args.results)}")
    units = unit_of(args.results, families)
    plot(families, units, os.path.join(args.docs, "benchmarks.svg"), args.png)
    with open(os.path.join(args.docs, "benchmarks.md"), "w") as f:
        f.write("# Benchmarks\n\n" + report_text(context, families, units, "benchmarks.svg", True))
    if args.readme:
        text = report_text(context, families, units, "benchmarks.svg", False)
        docs_relative = os.path.relpath(args.docs, os.path.dirname(os.path.abspath(args.readme)))
        update_readme(args.readme, text, docs_relative)


if __name__ == "__main__":
    main()

"""Min, median and max over runs, this program's ratios to the others from the same runs, and
the tables in Markdown."""
import statistics

# Key, what the table calls it, how its values are written.
FIGURES = [
    ("start_ms", "start → first datagram, first start (ms)", "{:,.0f}"),
    ("restart_ms", "start → first datagram, later start (ms)", "{:,.0f}"),
    ("stop_ms", "stop → last datagram (ms)", "{:,.0f}"),
    ("cpu_s_per_s", "CPU while broadcasting (s/s)", "{:.3f}"),
    ("rss_median_mib", "RSS while broadcasting, median (MiB)", "{:.1f}"),
    ("rss_peak_mib", "RSS, peak (MiB)", "{:.1f}"),
    ("bitrate_mbit_s", "bitrate (Mbit/s)", "{:.2f}"),
    ("frames_per_s", "video frames sent per second", "{:.1f}"),
    ("continuity_errors", "TS continuity errors at the receiver", "{:.0f}"),
    ("glass_to_glass_ms", "glass-to-glass latency (ms)", "{:,.0f}"),
    ("wire_ms", "wire latency (ms)", "{:,.0f}"),
    ("idle_cpu_s_per_s", "idle in the tray: CPU (s/s)", "{:.3f}"),
    ("idle_wakeups_per_s", "idle in the tray: wake-ups per second", "{:.2f}"),
    ("idle_rss_mib", "idle in the tray: RSS (MiB)", "{:.1f}"),
    ("exit_ms", "Exit during a broadcast → process gone (ms)", "{:,.0f}"),
]
IDLE_ONLY_PROGRAM = {"idle_cpu_s_per_s", "idle_wakeups_per_s", "idle_rss_mib"}
CONTENDERS = ["bare/default", "ffmpeg/default", "program/default"]
RECIPE_FIGURES = ["glass_to_glass_ms", "wire_ms", "cpu_s_per_s", "bitrate_mbit_s",
                  "frames_per_s", "continuity_errors"]


def spread(values):
    values = [v for v in values if v is not None]
    if not values:
        return None
    return {"min": min(values), "median": statistics.median(values), "max": max(values)}


def _ratios(runs, key, figure):
    ratios = []
    for run in runs:
        program = run.get("program/default", {}).get(figure)
        other = run.get(key, {}).get(figure)
        if program is not None and other:
            ratios.append(program / other)
    return spread(ratios)


def summarise(results):
    runs = results["runs"]
    sessions = sorted({key for run in runs for key in run})
    summary = {"figures": {}, "ratios": {}, "recipe_cpu_vs_default": {}, "line_counts": {}}
    for key in sessions:
        summary["figures"][key] = {
            figure: spread([run.get(key, {}).get(figure) for run in runs])
            for figure, _, _ in FIGURES if any(figure in run.get(key, {}) for run in runs)}
    for other in ("bare/default", "ffmpeg/default"):
        summary["ratios"][other] = {
            figure: _ratios(runs, other, figure) for figure, _, _ in FIGURES
            if figure not in IDLE_ONLY_PROGRAM}
    for key in sessions:
        if key.startswith("program/"):
            ratios = []
            for run in runs:
                base = run.get("program/default", {}).get("cpu_s_per_s")
                value = run.get(key, {}).get("cpu_s_per_s")
                if base and value is not None:
                    ratios.append(value / base)
            summary["recipe_cpu_vs_default"][key] = spread(ratios)
    for count, starts in results.get("line_counts", {}).items():
        summary["line_counts"][count] = {
            "start_ms": spread([s["start_ms"] for s in starts]),
            "timed_out": sum(1 for s in starts if s["start_ms"] is None),
            "timed_out_after_s": max((s["timed_out_after_s"] or 0) for s in starts),
        }
    return summary


def _cell(stats, style):
    if stats is None:
        return "—"
    median = style.format(stats["median"])
    if stats["min"] == stats["max"]:
        return median
    return f"{median} ({style.format(stats['min'])}–{style.format(stats['max'])})"


def markdown(results):
    summary = results["summary"]
    runs = len(results["runs"])
    machine = results["conditions"]
    lines = [
        f"Measured {machine['date']} on {machine['cores']} cores ({machine['cpu']}), "
        f"{machine['system']}, libvlc {machine['libvlc']}, {machine['ffmpeg'].split(' Copyright')[0]}; "
        f"{machine['screen']}; load average before: {' '.join(machine['load_average_before'])}.",
        "",
        f"Medians of {runs} run{'s' if runs != 1 else ''} (min–max in brackets); ratios are "
        "this program's figure over the other's, run by run.",
        "",
        "| figure | bare libvlc | ffmpeg x11grab | this program | ÷ bare | ÷ ffmpeg |",
        "|---|---|---|---|---|---|",
    ]
    ratio_style = "{:.2f}×"
    for figure, title, style in FIGURES:
        cells = [_cell(summary["figures"].get(key, {}).get(figure), style) for key in CONTENDERS]
        ratios = [_cell(summary["ratios"].get(other, {}).get(figure), ratio_style)
                  for other in ("bare/default", "ffmpeg/default")]
        lines.append(f"| {title} | " + " | ".join(cells + ratios) + " |")
    lines += [
        "",
        "| option set | glass-to-glass (ms) | wire (ms) | CPU (s/s) | CPU vs default | "
        "bitrate (Mbit/s) | frames/s | continuity errors |",
        "|---|---|---|---|---|---|---|---|",
    ]
    styles = {figure: style for figure, _, style in FIGURES}
    for key in ["program/default"] + [f"program/{name}" for name in results["recipes"]]:
        figures = summary["figures"].get(key, {})
        cells = [_cell(figures.get(f), styles[f]) for f in RECIPE_FIGURES]
        cells.insert(3, _cell(summary["recipe_cpu_vs_default"].get(key), ratio_style))
        lines.append(f"| {key.split('/', 1)[1]} | " + " | ".join(cells) + " |")
    lines += ["", "| option lines | start → first datagram (ms) |", "|---|---|"]
    for count, figures in summary["line_counts"].items():
        cell = _cell(figures["start_ms"], "{:,.0f}")
        if figures["timed_out"]:
            cell += f"; {figures['timed_out']} start(s) sent nothing within " \
                    f"{figures['timed_out_after_s']} s"
        lines.append(f"| {int(count):,} | {cell} |")
    failures = [f"run {n + 1} {key}: {figures['error']}" for n, run in enumerate(results["runs"])
                for key, figures in run.items() if "error" in figures]
    if failures:
        lines += ["", "Failed, left out of the figures above:", ""]
        lines += [f"- {failure}" for failure in failures]
    return "\n".join(lines) + "\n"


def missing_figures(results):
    """The figures a complete run must produce and this one did not."""
    missing = []
    runs = results["runs"]
    if not runs:
        return ["every run"]
    for key, figures in runs[0].items():
        for figure, _, _ in FIGURES:
            needed = figure not in IDLE_ONLY_PROGRAM or key == "program/default"
            if needed and figures.get(figure) is None:
                missing.append(f"{key} {figure}")
    for count, starts in results.get("line_counts", {}).items():
        if not starts:
            missing.append(f"start with {count} lines")
    return missing

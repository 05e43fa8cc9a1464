"""The comparison of the two capture paths (bench.py --wayland): min, median and max over runs,
the Wayland path against the X11 path run by run, the targets it is held against, and the tables
in Markdown."""
from report import _cell, spread

# Key, what the table calls it, how its values are written.
FIGURES = [
    ("start_ms", "click → first datagram, first start (ms)", "{:,.0f}"),
    ("restart_ms", "click → first datagram, later start (ms)", "{:,.0f}"),
    ("start_decoded_ms", "click → first decoded picture (ms)", "{:,.0f}"),
    ("cpu_s_per_s", "CPU of the sender, moving screen (s/s)", "{:.3f}"),
    ("desktop_cpu_s_per_s", "CPU of the desktop side, moving screen (s/s)", "{:.3f}"),
    ("total_cpu_s_per_s", "CPU of both, moving screen (s/s)", "{:.3f}"),
    ("still_cpu_s_per_s", "CPU of the sender, still screen (s/s)", "{:.3f}"),
    ("still_desktop_cpu_s_per_s", "CPU of the desktop side, still screen (s/s)", "{:.3f}"),
    ("drawer_cpu_s_per_s", "CPU of the content's own window, in neither (s/s)", "{:.3f}"),
    ("frames_per_s", "pictures a second in the TS, moving screen", "{:.2f}"),
    ("still_frames_per_s", "pictures a second in the TS, still screen", "{:.2f}"),
    ("glass_decoded_ms", "glass → decoded picture (ms)", "{:,.0f}"),
    ("wire_ms", "glass → the picture's last datagram (ms)", "{:,.0f}"),
    ("rss_median_mib", "RSS of the sender while broadcasting, median (MiB)", "{:.1f}"),
]
TITLES = {"x11": "X11", "wayland": "Wayland"}
DEFAULT_SET = "default@6"
# What the Wayland path is held against on the default lines (reported, not asserted): its
# figure against X11's, run by run, the kind of comparison, the bound.
TARGETS = [
    ("total_cpu_s_per_s", "ratio", 0.5, "CPU (sender and desktop side) at most half the X11 path's"),
    ("start_ms", "difference", 300, "first datagram within 0.3 s of the X11 path's"),
    ("glass_decoded_ms", "ratio", 1.1, "glass → decoded within 1.1× the X11 path's"),
]


def _pairs(runs, label, figure, combine, x11_label=None):
    """Wayland's figure on the set `label` against X11's (on `x11_label`, by default the same
    set), run by run."""
    values = []
    for run in runs:
        x11 = run.get(f"x11/{x11_label or label}", {}).get(figure)
        wayland = run.get(f"wayland/{label}", {}).get(figure)
        if x11 is not None and wayland is not None:
            value = combine(wayland, x11)
            if value is not None:
                values.append(value)
    return spread(values)


def _ratio(top, bottom):
    return top / bottom if bottom else None


def _difference(top, bottom):
    return top - bottom


def _keys(results):
    return [f"{path}/{label}" for label in results["sets"] for path in results["paths"]] + [
        f"x11/{results['buffered_set']}"]


def summarise(results):
    runs = results["runs"]
    summary = {"figures": {}, "ratios": {}, "differences": {}, "buffer_saving_ms": {}}
    for key in _keys(results):
        summary["figures"][key] = {figure: spread([run.get(key, {}).get(figure) for run in runs])
                                   for figure, _, _ in FIGURES}
    for label in results["sets"]:
        summary["ratios"][label] = {figure: _pairs(runs, label, figure, _ratio)
                                    for figure, _, _ in FIGURES}
        summary["differences"][label] = {figure: _pairs(runs, label, figure, _difference)
                                         for figure, _, _ in FIGURES}
    # What the set without a capture buffer takes off glass → decoded, path by path and run by
    # run: on X11 the buffer goes; libvlc's memory input keeps its own.
    for path in results["paths"]:
        savings = []
        for run in runs:
            default = run.get(f"{path}/{DEFAULT_SET}", {}).get("glass_decoded_ms")
            for label in results["sets"]:
                other = run.get(f"{path}/{label}", {}).get("glass_decoded_ms")
                if label != DEFAULT_SET and default is not None and other is not None:
                    savings.append(default - other)
        summary["buffer_saving_ms"][path] = spread(savings)
    # Wayland on the set without a buffer against X11 on it with libvlc's default buffer.
    unbuffered = next(label for label in results["sets"] if label != DEFAULT_SET)
    summary["against_buffered"] = {
        figure: _pairs(runs, unbuffered, figure, _difference, results["buffered_set"])
        for figure, _, _ in FIGURES}
    return summary


def _target_line(summary, figure, kind, bound, text):
    stats = summary["ratios" if kind == "ratio" else "differences"][DEFAULT_SET][figure]
    if stats is None:
        return f"- {text}: not measured."
    style = "{:.2f}×" if kind == "ratio" else "{:+,.0f} ms"
    verdict = "met" if stats["median"] <= bound else "not met"
    return f"- {text}: Wayland {'÷' if kind == 'ratio' else '−'} X11 = {_cell(stats, style)}: {verdict}."


def markdown(results):
    summary = results["summary"]
    runs = len(results["runs"])
    machine = results["conditions"]
    lines = [
        f"Measured {machine['date']} on {machine['cores']} cores ({machine['cpu']}), "
        f"{machine['system']}, libvlc {machine['libvlc']}; {machine['screen']}; load average "
        f"before: {' '.join(machine['load_average_before'])}.",
        "",
        f"Medians of {runs} run{'s' if runs != 1 else ''} (min–max in brackets), the paths "
        "interleaved; ÷ and − are the Wayland figure against the X11 one, run by run.",
    ]
    for label in results["sets"]:
        lines += ["", f"{label}:", "", "| figure | X11 | Wayland | Wayland ÷ X11 | Wayland − X11 |",
                  "|---|---|---|---|---|"]
        for figure, title, style in FIGURES:
            cells = [_cell(summary["figures"][f"{path}/{label}"][figure], style)
                     for path in results["paths"]]
            cells.append(_cell(summary["ratios"][label][figure], "{:.2f}×"))
            cells.append(_cell(summary["differences"][label][figure], style.replace("{:", "{:+")))
            lines.append(f"| {title} | " + " | ".join(cells) + " |")
    buffered = results["buffered_set"]
    unbuffered = next(label for label in results["sets"] if label != DEFAULT_SET)
    lines += ["", f"{buffered}, X11 only:", "",
              f"| figure | X11 | Wayland on {unbuffered} − X11 on this |", "|---|---|---|"]
    for figure, title, style in FIGURES:
        cells = [_cell(summary["figures"][f"x11/{buffered}"][figure], style),
                 _cell(summary["against_buffered"][figure], style.replace("{:", "{:+"))]
        lines.append(f"| {title} | " + " | ".join(cells) + " |")
    lines += ["", f"Targets on the default lines ({DEFAULT_SET}):", ""]
    lines += [_target_line(summary, *target) for target in TARGETS]
    saving = summary["buffer_saving_ms"]
    lines += ["", "Glass → decoded that the set without a capture buffer takes off the default "
              "lines' (:live-caching=0, which libvlc's memory input does not read): X11 "
              f"{_cell(saving.get('x11'), '{:,.0f}')} ms, Wayland "
              f"{_cell(saving.get('wayland'), '{:,.0f}')} ms."]
    failures = [f"run {n + 1} {key}: {figures['error']}" for n, run in enumerate(results["runs"])
                for key, figures in run.items() if "error" in figures]
    if failures:
        lines += ["", "Failed, left out of the figures above:", ""]
        lines += [f"- {failure}" for failure in failures]
    return "\n".join(lines) + "\n"


def missing_figures(results):
    """The figures a complete run must produce and this one did not."""
    if not results["runs"]:
        return ["every run"]
    run = results["runs"][0]
    return [f"{key} {figure}" for key in _keys(results) for figure, _, _ in FIGURES
            if run.get(key, {}).get(figure) is None]

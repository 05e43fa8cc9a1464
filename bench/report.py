"""Min, median and max over runs, this program's ratios to the others from the same runs, the
physical floor of the latency at each rate and everyone's distance to it, and the tables in
Markdown."""
import statistics

# Key, what the table calls it, how its values are written.
FIGURES = [
    ("start_ms", "start → first datagram, first start (ms)", "{:,.0f}"),
    ("start_decoded_ms", "start → first decoded picture (ms)", "{:,.0f}"),
    ("start_output_ms", "start → first picture out of the receiver (ms)", "{:,.0f}"),
    ("restart_ms", "start → first datagram, later start (ms)", "{:,.0f}"),
    ("stop_ms", "stop → last datagram (ms)", "{:,.0f}"),
    ("cpu_s_per_s", "CPU while broadcasting (s/s)", "{:.3f}"),
    ("cpu_ms_per_picture", "CPU per picture (ms)", "{:.1f}"),
    ("rss_median_mib", "RSS while broadcasting, median (MiB)", "{:.1f}"),
    ("rss_peak_mib", "RSS, peak (MiB)", "{:.1f}"),
    ("bitrate_mbit_s", "bitrate (Mbit/s)", "{:.2f}"),
    ("frames_per_s", "video frames sent per second", "{:.1f}"),
    ("continuity_errors", "TS continuity errors at the receiver", "{:.0f}"),
    ("cut_datagrams", "datagrams that cut a TS packet", "{:.0f}"),
    ("glass_to_glass_ms", "glass-to-glass latency at the command's output (ms)", "{:,.0f}"),
    ("glass_decoded_ms", "glass → decoded picture (ms)", "{:,.0f}"),
    ("wire_ms", "wire latency (ms)", "{:,.0f}"),
    ("send_ms", "a picture's first → last datagram (ms)", "{:,.0f}"),
    ("decode_ms", "a picture's last datagram → decoded (ms)", "{:,.0f}"),
    ("wire_above_floor_ms", "wire latency above the floor (ms)", "{:,.0f}"),
    ("decoded_above_floor_ms", "glass → decoded above the floor (ms)", "{:,.0f}"),
    ("idle_cpu_s_per_s", "idle in the tray: CPU (s/s)", "{:.3f}"),
    ("idle_wakeups_per_s", "idle in the tray: wake-ups per second", "{:.2f}"),
    ("idle_rss_mib", "idle in the tray: RSS (MiB)", "{:.1f}"),
    ("exit_ms", "Exit during a broadcast → process gone (ms)", "{:,.0f}"),
    ("vlc_start_shown_ms", "VLC: start → first picture shown (ms)", "{:,.0f}"),
    ("vlc_glass_shown_ms", "VLC: glass → picture shown (ms)", "{:,.0f}"),
    ("datagram_lost_percent", "per-datagram receiver: stream lost (%)", "{:.1f}"),
    ("datagram_continuity_errors", "per-datagram receiver: continuity errors", "{:,.0f}"),
]
# Of the receivers that listen beside the session's own: not in a unicast session, nor VLC where
# VLC is the session's receiver.
BESIDE_FIGURES = {"vlc_start_shown_ms", "vlc_glass_shown_ms", "datagram_lost_percent",
                  "datagram_continuity_errors"}
IDLE_ONLY_PROGRAM = {"idle_cpu_s_per_s", "idle_wakeups_per_s", "idle_rss_mib"}
# Only a receiver that tells its decoder's moment has these.
DECODER_FIGURES = {"start_decoded_ms", "glass_decoded_ms", "decode_ms", "decoded_above_floor_ms"}
FLOOR_FIGURES = {"wire_above_floor_ms", "decoded_above_floor_ms"}
SENDERS = ["bare", "ffmpeg", "ffmpeg-tuned", "program"]
OTHERS = ["bare", "ffmpeg", "ffmpeg-tuned"]
TITLES = {"bare": "bare libvlc", "ffmpeg": "ffmpeg x11grab", "ffmpeg-tuned": "ffmpeg tuned",
          "program": "this program"}
RECIPE_FIGURES = ["start_ms", "start_decoded_ms", "glass_decoded_ms", "wire_ms",
                  "wire_above_floor_ms", "decoded_above_floor_ms", "glass_to_glass_ms",
                  "cpu_s_per_s", "bitrate_mbit_s", "frames_per_s", "continuity_errors", "cut_datagrams"]
# What each receiver got on each set.
RECEIVER_FIGURES = ["start_decoded_ms", "glass_decoded_ms", "vlc_start_shown_ms",
                    "vlc_glass_shown_ms", "datagram_lost_percent",
                    "datagram_continuity_errors"]
# The parts of the floor, each the least any contender at the rate needed.
FLOOR_PARTS = {"encode_ms": "cpu_ms_per_picture", "send_ms": "send_ms", "decode_ms": "decode_ms"}


def contender_label(fps):
    return f"default@{fps}"


def rate_of_key(results, key):
    label = key.split("/", 1)[1]
    if label.startswith("default@"):
        return int(label.split("@", 1)[1])
    return results["recipe_rates"].get(label)


def floors(results, run):
    """{rate as text: floor parts} from one run's contenders: half a capture interval (the mean wait for
    the next capture) plus the least capture/scale/encode time, send time and decode time any of
    them took at that rate."""
    result = {}
    for rate in results["rates"]:
        measured = [run.get(f"{sender}/{contender_label(rate)}", {}) for sender in SENDERS]
        parts = {"half_interval_ms": 500 / rate}
        for part, figure in FLOOR_PARTS.items():
            values = [m[figure] for m in measured if m.get(figure) is not None]
            parts[part] = min(values) if values else None
        if None in parts.values():
            continue
        parts["wire_ms"] = parts["half_interval_ms"] + parts["encode_ms"] + parts["send_ms"]
        parts["decoded_ms"] = parts["wire_ms"] + parts["decode_ms"]
        result[str(rate)] = parts  # as JSON keeps it
    return result


def add_floor_distances(results):
    """Computes each run's floors and writes every session's distance to its rate's floor."""
    results["floors"] = []
    for run in results["runs"]:
        run_floors = floors(results, run)
        results["floors"].append(run_floors)
        for key, figures in run.items():
            floor = run_floors.get(str(rate_of_key(results, key)))
            if floor is None:
                continue
            for distance, figure, part in (("wire_above_floor_ms", "wire_ms", "wire_ms"),
                                           ("decoded_above_floor_ms", "glass_decoded_ms",
                                            "decoded_ms")):
                if figures.get(figure) is not None:
                    figures[distance] = figures[figure] - floor[part]


def spread(values):
    values = [v for v in values if v is not None]
    if not values:
        return None
    return {"min": min(values), "median": statistics.median(values), "max": max(values)}


def _ratios(runs, numerator, denominator, figure):
    """One session's figure over another's, run by run."""
    ratios = []
    for run in runs:
        top = run.get(numerator, {}).get(figure)
        bottom = run.get(denominator, {}).get(figure)
        if top is not None and bottom:
            ratios.append(top / bottom)
    return spread(ratios)


def summarise(results):
    runs = results["runs"]
    sessions = sorted({key for run in runs for key in run})
    summary = {"figures": {}, "ratios": {}, "recipe_cpu_vs_default": {}, "line_counts": {},
               "floors": {}}
    for key in sessions:
        summary["figures"][key] = {
            figure: spread([run.get(key, {}).get(figure) for run in runs])
            for figure, _, _ in FIGURES if any(figure in run.get(key, {}) for run in runs)}
    for rate in results["rates"]:
        label = contender_label(rate)
        for other in OTHERS:
            summary["ratios"][f"{other}/{label}"] = {
                figure: _ratios(runs, f"program/{label}", f"{other}/{label}", figure)
                # A distance to the floor can be near zero or below it: no ratio.
                for figure, _, _ in FIGURES if figure not in IDLE_ONLY_PROGRAM | FLOOR_FIGURES}
        summary["floors"][str(rate)] = {
            part: spread([run_floors.get(str(rate), {}).get(part)
                          for run_floors in results["floors"]])
            for part in ("half_interval_ms", *FLOOR_PARTS, "wire_ms", "decoded_ms")}
    for key in sessions:
        if key.startswith("program/"):
            default_lines = f"program/{contender_label(rate_of_key(results, key))}"
            summary["recipe_cpu_vs_default"][key] = _ratios(runs, key, default_lines,
                                                            "cpu_s_per_s")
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
    ]
    ratio_style = "{:.2f}×"
    for rate in results["rates"]:
        label = contender_label(rate)
        floor = summary["floors"][str(rate)]
        lines += [
            "",
            f"At {rate} pictures a second: the floor is {_cell(floor['wire_ms'], '{:,.0f}')} ms "
            f"on the wire (half a capture interval {floor['half_interval_ms']['median']:.0f} "
            f"+ capture/scale/encode {_cell(floor['encode_ms'], '{:.0f}')} + send "
            f"{_cell(floor['send_ms'], '{:.0f}')}) and {_cell(floor['decoded_ms'], '{:,.0f}')} "
            f"ms decoded (+ decode {_cell(floor['decode_ms'], '{:,.0f}')})." if floor["wire_ms"]
            else f"At {rate} pictures a second (no floor: a contender's figures are missing).",
            "",
            "| figure | " + " | ".join(TITLES[s] for s in SENDERS) + " | " +
            " | ".join(f"÷ {TITLES[o]}" for o in OTHERS) + " |",
            "|---" * (len(SENDERS) + len(OTHERS) + 1) + "|",
        ]
        for figure, title, style in FIGURES:
            cells = [_cell(summary["figures"].get(f"{sender}/{label}", {}).get(figure), style)
                     for sender in SENDERS]
            ratios = [_cell(summary["ratios"].get(f"{other}/{label}", {}).get(figure),
                            ratio_style) for other in OTHERS]
            lines.append(f"| {title} | " + " | ".join(cells + ratios) + " |")
    styles = {figure: style for figure, _, style in FIGURES}
    titles = {figure: title for figure, title, _ in FIGURES}
    lines += [
        "",
        "| option set | " + " | ".join(titles[f] for f in RECIPE_FIGURES) +
        " | CPU vs the default lines at its rate |",
        "|---" * (len(RECIPE_FIGURES) + 2) + "|",
    ]
    for key in [f"program/{contender_label(rate)}" for rate in results["rates"]] + [
            f"program/{name}" for name in results["recipes"]]:
        figures = summary["figures"].get(key, {})
        cells = [_cell(figures.get(f), styles[f]) for f in RECIPE_FIGURES]
        cells.append(_cell(summary["recipe_cpu_vs_default"].get(key), ratio_style))
        lines.append(f"| {key.split('/', 1)[1]} | " + " | ".join(cells) + " |")
    lines += ["", "| option set | ffmpeg: " + " | ffmpeg: ".join(
        titles[f] for f in RECEIVER_FIGURES[:2]) + " | " +
        " | ".join(titles[f] for f in RECEIVER_FIGURES[2:]) + " |",
        "|---" * (len(RECEIVER_FIGURES) + 1) + "|"]
    for key in [f"program/{contender_label(rate)}" for rate in results["rates"]] + [
            f"program/{name}" for name in results["recipes"]]:
        figures = summary["figures"].get(key, {})
        lines.append(f"| {key.split('/', 1)[1]} | " + " | ".join(
            _cell(figures.get(f), styles[f]) for f in RECEIVER_FIGURES) + " |")
    lines += ["", "| receiver | on | start → first picture out (ms) | glass → picture out (ms) | "
              "glass → decoded picture (ms) | command |", "|---|---|---|---|---|---|"]
    for receiver in results["receivers"]:
        figures = summary["figures"].get(receiver["session"], {})
        cells = [_cell(figures.get(f), styles[f])
                 for f in ("start_output_ms", "glass_to_glass_ms", "glass_decoded_ms")]
        lines.append(f"| {receiver['name']} | {receiver['recipe']} | " + " | ".join(cells) +
                     f" | `{receiver['command']}` |")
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
    idle_key = f"program/{contender_label(results['rates'][0])}"
    undecoded = {r["session"] for r in results["receivers"] if not r["decodes"]}
    for key, figures in runs[0].items():
        for figure, _, _ in FIGURES:
            # A session names the figures of the receivers it had beside its own.
            needed = ((figure not in BESIDE_FIGURES or figure in figures) and
                      (figure not in IDLE_ONLY_PROGRAM or key == idle_key) and
                      (figure not in DECODER_FIGURES or key not in undecoded) and
                      (figure not in FLOOR_FIGURES or rate_of_key(results, key) in results["rates"]))
            if needed and figures.get(figure) is None:
                missing.append(f"{key} {figure}")
    for count, starts in results.get("line_counts", {}).items():
        if not starts:
            missing.append(f"start with {count} lines")
    return missing

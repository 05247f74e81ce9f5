"""Instructions per exchange, counted in the VM under qemu -icount, on a
unit of each kind the guest program plugs in turn."""

import math
import os
import statistics

from .values import fail, judged
from .vm import NAMES, run_vm_bench


COUNTED = ("portpoll", "bare+wait", "bare+alertable", "bare+work", "bare", "hidapi+timeout",
           "hidapi")
REGIONS = ("kernel", "unit emulator", "program")
# After the regions in each count: the program's system calls, then how
# often the program and the unit's thread slept and were preempted.
CALLS = len(REGIONS)
SWITCHES = ("the program slept", "was preempted", "the unit's thread slept", "was preempted")
# The guest's kinds of unit (bench/guest/counted_runs.cpp), and what
# portpoll is held to on each: the bounded bare loop's instructions per
# exchange over portpoll's. Only the last answers as a unit on a bus does.
UNITS = (("realtime", "answering at once, its thread real-time (inside the program's write)",
          0.95),
         ("normal", "answering at once, its thread under the normal policy", 0.95),
         ("1ms", "answering 1 ms after each command, as a unit on a bus", 0.97))
AGAINST = "bare+wait"


def run_vm_count(build, repetitions):
    """Per unit kind and program, (kernel, unit emulator, program, the
    program's system calls) per repetition; or, as text, the reason the
    count was not run."""
    plugin = os.path.join(os.path.abspath(build), "bench", "libcount_instructions.so")
    if not os.path.isfile(plugin):
        return ("the instruction counter was not built: no qemu-plugin.h "
                "(scripts/deps/50-bench.sh fetches it)")
    marks = os.path.join(os.path.abspath(build), "vm-count-marks.txt")
    # The guest's clock follows its instructions, so that the machine's
    # load changes nothing, and skips the time the guest sleeps. qemu 7.2
    # does not bring up a second CPU under -icount; the runs stay on one CPU
    # anyway.
    qemu = ("-icount", "shift=2,sleep=off", "-plugin", f"{plugin},out={marks}")
    said, skipped = run_vm_bench(build, 1, 1, 1, "uhid",
                                 windows=("--count", str(repetitions)), qemu=qemu, cpus=1,
                                 log_name="vm-count.log", said_last="counted repetitions")
    return skipped or per_exchange(os.path.join(build, "vm-count.log"), marks)


def per_exchange(log, marks):
    """From the runs the guest said and the counts at their marks: per
    (unit kind, program), (kernel, unit emulator, program, the program's
    system calls, then the SWITCHES) per repetition, the runs of fewer
    exchanges taken from the runs of more."""
    said = [line.split() for line in open(log, errors="replace")]
    runs = [words[2:5] for words in said if words[:2] == ["portpoll-bench:", "count"]]
    switches = [[int(v) for v in words[2:]] for words in said
                if words[:2] == ["portpoll-bench:", "switches"]]
    counts = [[int(v) for v in line.split()] for line in open(marks)]
    if len(counts) != 2 * len(runs) or len(switches) != len(runs):
        fail(f"the counting boot left {len(counts)} marks and {len(switches)} switch counts "
             f"for {len(runs)} runs; see {marks} and {log}")
    spent = {}
    for i, (kind, name, n) in enumerate(runs):
        spent.setdefault((kind, name), {}).setdefault(int(n), []).append(
            [b - a for a, b in zip(counts[2 * i], counts[2 * i + 1])] + switches[i])
    counted = {}
    for key, by_n in spent.items():
        (fewer, few_runs), (more, more_runs) = sorted(by_n.items())
        counted[key] = [[(m - f) / (more - fewer) for f, m in zip(a, b)]
                        for a, b in zip(few_runs, more_runs)]
    return counted


def ratio_text(ratio):
    """Three places, cut rather than rounded: the targets are floors, and a
    ratio just under one is not shown as reaching it."""
    return f"{math.floor(ratio * 1000) / 1000:.3f}"


def median_of(repeated):
    """The median total of instructions, the parts and system calls of the
    repetition that has it, and how far apart the repetitions are (%)."""
    sums = [sum(counts[:len(REGIONS)]) for counts in repeated]
    middle = statistics.median(sums)
    chosen = repeated[sums.index(sorted(sums)[len(sums) // 2])]
    return middle, chosen, (max(sums) - min(sums)) / middle * 100


def count_rows(counted, repetitions):
    times = "once" if repetitions == 1 else f"{repetitions} times"
    title = (f"VM, counted (qemu -icount, one emulated unit, runs of 1,000 and 3,000 "
             f"exchanges, {times}): instructions per exchange")
    if isinstance(counted, str):
        return [(title, "not run: " + counted, "figure")]
    rows = []
    for kind, what, least in UNITS:
        totals = {}
        for name in COUNTED:
            totals[name], counts, apart = median_of(counted[(kind, name)])
            split = ", ".join(f"{region} {value:,.0f}" for region, value in zip(REGIONS, counts))
            spread_note = f"; the repetitions {apart:.1f} % apart" if repetitions > 1 else ""
            rows.append((f"{title}, the unit {what}, {NAMES[name]}",
                         f"{totals[name]:,.0f} ({split}); {counts[CALLS]:.3f} system calls"
                         f"{spread_note}", "figure"))
        for other in (AGAINST, "bare+alertable", "hidapi+timeout", "bare"):
            ratio = totals[other] / totals["portpoll"]
            target = judged(f"at least {least:g}", ratio >= least) if other == AGAINST else "figure"
            rows.append((f"VM, counted, the unit {what}: instructions per exchange, "
                         f"{NAMES[other]} / portpoll", ratio_text(ratio), target))
    return rows


def side_by_side(counted):
    """The counts on the three kinds of unit as one table, in markdown
    lines; none when the count was not run."""
    if isinstance(counted, str):
        return []
    lines = ["| instructions per exchange (kernel / unit emulator / program); the "
             "program's system calls | " +
             " | ".join(f"the unit {what}" for _, what, _ in UNITS) + " |",
             "|---" * (len(UNITS) + 1) + "|"]
    totals = {}
    for name in COUNTED:
        cells = []
        for kind, _, _ in UNITS:
            total, counts, _ = median_of(counted[(kind, name)])
            totals[(kind, name)] = total
            cells.append(f"{total:,.0f} (" +
                         " / ".join(f"{v:,.0f}" for v in counts[:CALLS]) +
                         f"); {counts[CALLS]:.2f}")
        lines.append(f"| {NAMES[name]} | " + " | ".join(cells) + " |")
    lines.append(f"| {NAMES[AGAINST]} / portpoll | " +
                 " | ".join(ratio_text(totals[(kind, AGAINST)] / totals[(kind, 'portpoll')])
                            for kind, _, _ in UNITS) + " |")
    lines += ["", "| context switches per exchange (" + " / ".join(SWITCHES) + "), in the "
              "repetition above | " + " | ".join(f"the unit {what}" for _, what, _ in UNITS) +
              " |", "|---" * (len(UNITS) + 1) + "|"]
    for name in COUNTED:
        # The difference of two runs can leave -0.00.
        cells = [" / ".join(f"{v:.2f}".replace("-0.00", "0.00")
                            for v in median_of(counted[(kind, name)])[1][CALLS + 1:])
                 for kind, _, _ in UNITS]
        lines.append(f"| {NAMES[name]} | " + " | ".join(cells) + " |")
    return lines

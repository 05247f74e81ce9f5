"""Instructions per exchange, counted in the VM under qemu -icount."""

import os
import statistics

from .values import fail, judged
from .vm import NAMES, run_vm_bench


COUNTED = ("portpoll", "bare+wait", "bare", "hidapi+timeout", "hidapi")
REGIONS = ("kernel", "unit emulator", "program")


def run_vm_count(build, repetitions):
    """Instructions per exchange by program, one (kernel, unit emulator,
    program) per repetition; or the reason the count was not run."""
    plugin = os.path.join(os.path.abspath(build), "bench", "libcount_instructions.so")
    if not os.path.isfile(plugin):
        return None, ("the instruction counter was not built: no qemu-plugin.h "
                      "(scripts/deps/50-bench.sh fetches it)")
    marks = os.path.join(os.path.abspath(build), "vm-count-marks.txt")
    # The guest's clock follows its instructions, so that the machine's
    # load changes nothing. qemu 7.2 does not bring up a second CPU under
    # -icount; the runs stay on one CPU anyway.
    qemu = ("-icount", "shift=2,sleep=off", "-plugin", f"{plugin},out={marks}")
    said, skipped = run_vm_bench(build, 1, 1, 1, "uhid",
                                 windows=("--count", str(repetitions)), qemu=qemu, cpus=1,
                                 log_name="vm-count.log", said_last="counted repetitions")
    if skipped:
        return None, skipped
    return per_exchange(os.path.join(build, "vm-count.log"), marks), None


def per_exchange(log, marks):
    """From the runs the guest said and the counts at their marks: per
    program, (kernel, unit emulator, program) per repetition, the runs of
    fewer exchanges taken from the runs of more."""
    runs = [line.split()[2:4] for line in open(log, errors="replace")
            if line.startswith("portpoll-bench: count ")]
    counts = [[int(v) for v in line.split()] for line in open(marks)]
    if len(counts) != 2 * len(runs):
        fail(f"the counting boot left {len(counts)} marks for {len(runs)} runs; see {marks}")
    spent = {}
    for i, (name, n) in enumerate(runs):
        spent.setdefault(name, {}).setdefault(int(n), []).append(
            [b - a for a, b in zip(counts[2 * i], counts[2 * i + 1])])
    counted = {}
    for name, by_n in spent.items():
        (fewer, few_runs), (more, more_runs) = sorted(by_n.items())
        counted[name] = [[(m - f) / (more - fewer) for f, m in zip(a, b)]
                         for a, b in zip(few_runs, more_runs)]
    return counted


def count_rows(build, repetitions):
    counted, skipped = run_vm_count(build, repetitions)
    times = "once" if repetitions == 1 else f"{repetitions} times"
    title = (f"VM, counted (qemu -icount, one emulated unit, runs of 1,000 and 3,000 "
             f"exchanges, {times}): instructions per exchange")
    if skipped:
        return [(title, "not run: " + skipped, "figure")]
    rows, totals = [], {}
    for name in COUNTED:
        repeated = counted[name]
        sums = [sum(parts) for parts in repeated]
        middle = statistics.median(sums)
        totals[name] = middle
        chosen = repeated[sums.index(sorted(sums)[len(sums) // 2])]
        parts = ", ".join(f"{what} {value:,.0f}" for what, value in zip(REGIONS, chosen))
        agree = (max(sums) - min(sums)) / middle * 100
        spread_note = f"; the repetitions {agree:.1f} % apart" if len(sums) > 1 else ""
        rows.append((f"{title}, {NAMES[name]}", f"{middle:,.0f} ({parts}){spread_note}",
                     "figure"))
    for other, most in (("bare+wait", 1.05), ("hidapi+timeout", None), ("bare", None)):
        ratio = totals["portpoll"] / totals[other]
        target = "figure" if most is None else judged(f"at most {most:g}", ratio <= most)
        rows.append((f"VM, counted: instructions per exchange, portpoll / {NAMES[other]}",
                     f"{ratio:.3f}", target))
    return rows

#!/usr/bin/env python3
"""Takes the performance figures and prints them as one table: figure, value,
target. Timings are figures, never checks; a run that goes wrong (a failed
exchange, output that is not what the program should print) is an error."""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

FOUR_UNITS = "unit;unit;unit;unit"
POLL_FOUR = ["/s0", "/s1", "/s2", "/s3"]


def fail(message):
    sys.exit(f"bench: {message}")


def judged(target, met):
    """A target, and whether this run met it."""
    return f"{target}: {'met' if met else 'NOT met'}"


def duration(ns):
    if ns >= 1e6:
        return f"{ns / 1e6:.2f} ms"
    if ns >= 1e3:
        return f"{ns / 1e3:.2f} µs"
    return f"{ns:.1f} ns"


# --- in-process benchmarks --------------------------------------------------

def run_benchmarks(exe, min_time, repetitions, log):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        command = [exe, f"--benchmark_min_time={min_time}",
                   f"--benchmark_repetitions={repetitions}",
                   f"--benchmark_out={out.name}", "--benchmark_out_format=json"]
        with open(log, "w") as console:
            done = subprocess.run(command, stdout=console, stderr=subprocess.STDOUT,
                                  env=dict(os.environ, LC_ALL="C.UTF-8"))
        if done.returncode != 0:
            fail(f"{exe} failed with {done.returncode}; see {log}")
        report = json.load(open(out.name))
    runs = {}
    for run in report["benchmarks"]:
        if run.get("error_occurred"):
            fail(f"{run['name']}: {run.get('error_message')}; see {log}")
        if run["run_type"] == "iteration":
            runs.setdefault(run["run_name"], []).append(run)
        elif run.get("aggregate_name") in ("BigO", "RMS"):
            runs[run["name"]] = [run]
    return runs


def median_ns(runs, name, key="real_time"):
    return statistics.median(run[key] for run in runs[name])


def total(runs, name, counter):
    """A counter's sum over the repetitions, and the iterations it came from."""
    return (sum(run[counter] for run in runs[name]),
            sum(run["iterations"] for run in runs[name]))


def counted(runs, name, counter, unit):
    count, iterations = total(runs, name, counter)
    return f"{count / iterations:.6g} ({count:.0f} in {iterations:,} {unit})"


def in_process_rows(runs):
    rows = []
    for host, what in (("sim", "sim host"), ("echo", "echo host")):
        rows.append((f"time per Exchange, {what}",
                     duration(median_ns(runs, f"BM_Exchange/{host}")), "figure"))
    for host, what in (("sim", "sim host"), ("echo", "echo host")):
        rows.append((f"time per cycle of four units (poll, Exchange, line), {what}",
                     duration(median_ns(runs, f"BM_Cycle/{host}")), "figure"))
    line_ns = median_ns(runs, "BM_ReadingLine")
    rows.append(("time per reading line, as the run writes it (straight into bytes)",
                 duration(line_ns), judged("at most 50 ns", line_ns <= 50)))
    rows.append(("time per reading line, formatted as wide text and converted",
                 duration(median_ns(runs, "BM_ReadingLineConverted")), "figure"))
    for host, what in (("sim", "sim host"), ("echo", "echo host")):
        rows.append((f"heap allocations per cycle by the program, links open, {what}",
                     counted(runs, f"BM_CycleAccounted/{host}", "program_allocs", "cycles"), "0"))
    rows.append(("heap allocations per cycle inside the sim host",
                 counted(runs, "BM_CycleAccounted/sim", "host_allocs", "cycles"),
                 "figure (the simulation's own)"))
    for name, what in (("BM_ReadingLine", "as the run writes it"),
                       ("BM_ReadingLineConverted", "converted")):
        rows.append((f"heap allocations per reading line, {what}",
                     counted(runs, name, "allocs", "lines"), "0"))
    per_run = [total(runs, f"BM_WholeRun/{n}", "allocs") for n in ("c0000", "c0001", "c1000")]
    per_run = [count / iterations for count, iterations in per_run]
    rows.append(("heap allocations per whole run on an echo unit, /c0000 / /c0001 / /c1000",
                 " / ".join(f"{n:.6g}" for n in per_run),
                 judged("the same: the first cycle allocates nothing",
                        max(per_run) == min(per_run))))
    writes, cycles = total(runs, "BM_CycleAccounted/echo", "writes")
    reads, _ = total(runs, "BM_CycleAccounted/echo", "reads")
    exchanges = cycles * 4
    rows.append(("host transfers per Exchange",
                 f"{(writes + reads) / exchanges:.6g} ({writes:.0f} writes and {reads:.0f} "
                 f"reads in {exchanges:,} exchanges)", "2"))
    for host, what in (("echo", "echo host"), ("sim", "sim host")):
        per = [duration(median_ns(runs, f"BM_FindDevices/{host}/{n}", "per_interface") * 1e9)
               for n in (1, 64, 1024)]
        fit = runs[f"BM_FindDevices/{host}_RMS"][0]["rms"] * 100
        rows.append((f"FindDevices per interface, 1 / 64 / 1024 others + 1 unit, {what}",
                     f"{' / '.join(per)} (RMS off a linear fit: {fit:.0f}%)",
                     "flat: linear in the interfaces"))
    return rows


# --- the whole process --------------------------------------------------------

def run_sim(sim, cycles, trace=None):
    """Runs portpoll-sim on four units into a pipe; returns seconds and bytes."""
    command = [sim, *POLL_FOUR, f"/c{cycles}"]
    if trace:
        command = ["strace", "-c", "-f", "-o", trace, *command]
    env = dict(os.environ, LC_ALL="C.UTF-8", PORTPOLL_SIM_SCENARIO=FOUR_UNITS)
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, env=env)
    received, lines = 0, 0
    while chunk := os.read(process.stdout.fileno(), 1 << 16):
        received += len(chunk)
        lines += chunk.count(b"\n")
    process.wait()
    seconds = time.perf_counter() - start
    if process.returncode != 0 or lines != 1 + 4 * cycles:
        fail(f"portpoll-sim exited {process.returncode} after {lines} lines")
    return seconds, received


def syscall_calls(summary, name):
    for line in open(summary):
        fields = line.split()
        if fields and fields[-1] == name and fields[0][0].isdigit():
            return int(fields[3])
    return 0


def whole_process_rows(sim, cycles, runs):
    seconds = statistics.median(run_sim(sim, cycles)[0] for _ in range(runs))
    with tempfile.NamedTemporaryFile(suffix=".strace") as summary:
        _, received = run_sim(sim, cycles, trace=summary.name)
        writes = syscall_calls(summary.name, "write")
    fewest = -(-received // 4096)
    return [
        (f"portpoll-sim, four units, /c{cycles}, into a pipe: cycles per second",
         f"{cycles / seconds:,.0f}", "figure"),
        ("write system calls per 4096 bytes of output",
         f"{writes / (received / 4096):.4f} ({writes} writes for {received} bytes; "
         f"the fewest possible: {fewest})", "1"),
    ]


# --- the VM: portpoll vs hidapi vs a bare loop on one emulated unit ------------

VM_PROGRAMS = (("portpoll", "portpoll"),
               ("portpoll>pipe", "portpoll, its lines into a pipe"),
               ("hidapi", "hidapi poller"),
               ("hidapi+timeout", "hidapi poller, reads bounded by a second"),
               ("bare", "bare loop"), ("bare+wait", "bare loop, reads bounded by a second"),
               ("bare+lines", "bare loop writing lines converted as wide text"),
               ("portpoll@any", "portpoll, free to use both CPUs"),
               ("portpoll>pipe@any", "portpoll, its lines into a pipe, free to use both CPUs"),
               ("bare+wait@any", "bare loop, reads bounded by a second, free to use both CPUs"))
# Runs that only move between CPUs make the same system calls.
UNTRACED = ("portpoll@any", "portpoll>pipe@any", "bare+wait@any")
WINDOWS_PROGRAMS = (("portpoll.exe-x64", "x64 portpoll.exe under Wine"),
                    ("portpoll.exe-x64>pipe", "x64 portpoll.exe under Wine, its lines into a pipe"),
                    ("hidapi.exe-x64", "x64 hidapi poller under Wine, reads bounded by a second"),
                    ("portpoll.exe-x86", "x86 portpoll.exe under Wine"),
                    ("hidapi.exe-x86", "x86 hidapi poller under Wine, reads bounded by a second"))
NAMES = dict(VM_PROGRAMS + WINDOWS_PROGRAMS)
# Pairs compared within a round (first / second), and what the first is held
# to. The bounded readers show what the read time-out costs the others; the
# pipe rows, what a reader of portpoll's lines costs it.
VM_RATIOS = (("portpoll", "hidapi", 1.0), ("portpoll", "bare", 0.97),
             ("portpoll", "hidapi+timeout", None), ("portpoll", "bare+wait", None),
             ("portpoll", "bare+lines", None), ("portpoll>pipe", "portpoll", None),
             ("portpoll>pipe", "hidapi+timeout", None), ("portpoll>pipe", "bare+wait", None),
             ("portpoll@any", "portpoll", None), ("portpoll@any", "bare+wait@any", None),
             ("portpoll>pipe@any", "bare+wait@any", None))
USB_RATIOS = (("portpoll", "hidapi"), ("portpoll", "hidapi+timeout"), ("portpoll", "bare"),
              ("portpoll", "bare+wait"), ("portpoll", "bare+lines"),
              ("portpoll>pipe", "portpoll"), ("portpoll@any", "bare+wait@any"),
              ("portpoll", "portpoll.exe-x64"),
              ("portpoll", "portpoll.exe-x86"), ("portpoll.exe-x64", "hidapi.exe-x64"),
              ("portpoll.exe-x64>pipe", "portpoll.exe-x64"),
              ("portpoll.exe-x64>pipe", "hidapi.exe-x64"),
              ("portpoll.exe-x86", "hidapi.exe-x86"))


def per_round(said, key):
    """The values of a key in the order taken, one per round."""
    return [float(v) for v in said[key][1:]]


def spread(values):
    """The median and the middle half of the values."""
    ordered = sorted(values)
    quarter = len(ordered) // 4
    return ordered[len(ordered) // 2], ordered[quarter], ordered[len(ordered) - 1 - quarter]


def spread_text(values, form, unit=""):
    middle, low, high = spread(values)
    return f"{middle:{form}}{unit} (middle half {low:{form}} to {high:{form}})", middle


def round_ratios(said, kind, first, second):
    """first / second within each round. A round too short for the kernel's
    account to tell the programs apart counts against the first."""
    return [a / b if b > 0 else float("inf")
            for a, b in zip(per_round(said, f"{kind} {first}"),
                            per_round(said, f"{kind} {second}"))]


def run_vm_bench(build, kernel, exchanges, rounds, traced, transport, others=0, windows=(),
                 qemu=(), log_name=None, said_last="rate portpoll"):
    """What the VM's guest program said, by key; or the reason it was skipped.
    windows: the guest's options for the Windows programs under Wine (or,
    for the counting mode, its --count); qemu: more options for qemu."""
    # The VM sees this machine's root: the programs run where they are.
    build = os.path.abspath(build)
    guest = os.path.join(build, "bench")
    command = [
        os.path.join("rig", "vm", "run-vm"), "--kernel-dir", kernel,
        "--init", os.path.join(build, "rig", "vm", "portpoll_vm_init"), "--timeout", "1800",
        *(word for option in qemu for word in ("--qemu", option)), "--",
        os.path.join(guest, "portpoll_vm_bench"),
        "--portpoll", os.path.join(build, "src", "portpoll"),
        "--hidapi", os.path.join(guest, "hidapi_poller"),
        "--bare", os.path.join(guest, "bare_loop"),
        "--strace", shutil.which("strace") or "/usr/bin/strace",
        "--exchanges", str(exchanges), "--rounds", str(rounds), "--traced", str(traced),
        "--transport", transport, "--others", str(others), *windows]
    log = os.path.join(build, log_name or f"vm-bench-{transport}.log")
    # Not a terminal: the guest's runs get /dev/null as standard input anyway.
    with open(log, "w") as console:
        done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=console,
                              stderr=subprocess.STDOUT)
    said = {}
    for line in open(log):
        if line.startswith("portpoll-bench: "):
            words = line.split()
            said[" ".join(words[1:3])] = words[3:]
        elif line.startswith("run-vm: skipped: "):
            return None, line[len("run-vm: skipped: "):].strip()
    if done.returncode != 0 or said_last not in said:
        fail(f"the VM comparison on {transport} failed ({done.returncode}); see {log}")
    return said, None


def cpu_rows(said):
    """CPU time per exchange, the kernel's account, split into user and
    system time, each the median of the rounds."""
    rows = []
    for name, what in VM_PROGRAMS:
        total, _ = spread_text(per_round(said, f"cpu {name}"), ".1f", " µs")
        user, _ = spread_text(per_round(said, f"user {name}"), ".1f", " µs")
        system, _ = spread_text(per_round(said, f"system {name}"), ".1f", " µs")
        rows.append((f"VM: CPU time per exchange (user + system, the kernel's account), {what}",
                     f"{total}; user {user}; system {system}", "figure"))
    for other, target in (("hidapi", True), ("hidapi+timeout", False), ("bare+wait", False)):
        for kind in ("cpu", "user", "system"):
            if kind != "cpu" and target:
                continue
            text, middle = spread_text(round_ratios(said, kind, "portpoll", other), ".3f")
            what = {"cpu": "CPU time", "user": "user time", "system": "system time"}[kind]
            rows.append((f"VM: {what} per exchange, portpoll / {NAMES[other]}, median of the "
                         "ratios within a round", text,
                         judged("at most 1", middle <= 1) if target else "figure"))
    return rows


def vm_rows(build, kernel, exchanges, rounds, traced):
    # hidraw has 64 nodes: the unit and 63 others.
    said, skipped = run_vm_bench(build, kernel, exchanges, rounds, traced, "uhid", others=63)
    if skipped:
        return [("VM comparison", "not run: " + skipped,
                 "portpoll at 0.97 of the bare loop or more")]

    rows = []
    for name, what in VM_PROGRAMS:
        text, _ = spread_text(per_round(said, f"rate {name}"), ",.0f")
        rows.append((f"VM, one emulated unit, {rounds} rounds of {exchanges} exchanges: "
                     f"exchanges per second, {what}", text, "figure"))
    for first, second, least in VM_RATIOS:
        text, middle = spread_text(round_ratios(said, "rate", first, second), ".3f")
        target = "figure" if least is None else judged(f"at least {least:g}", middle >= least)
        rows.append((f"VM: {NAMES[first]} / {NAMES[second]}, median of the ratios within a round",
                     text, target))
    rows += cpu_rows(said)
    alone, beside, others = (float(v) for v in said["discovery seconds"])
    rows.append((f"VM: portpoll /c0 (discovery, open, close) on the hidraw host, the unit alone "
                 f"/ with {others:.0f} other uhid devices: time per other device",
                 f"{duration(alone * 1e9)} / {duration(beside * 1e9)}: "
                 f"{duration((beside - alone) / others * 1e9)} each", "figure"))
    for name, what in VM_PROGRAMS:
        if name in UNTRACED:
            continue
        total, *calls = said[f"syscalls {name}"]
        rows.append((f"VM: system calls per exchange (strace -c, {traced} exchanges), {what}",
                     f"{float(total):.3f} ({', '.join(calls)})",
                     "2" if name == "portpoll" else "figure"))
    return rows


# --- instructions counted in the VM ---------------------------------------------

COUNTED = ("portpoll", "bare+wait", "bare", "hidapi+timeout", "hidapi")
REGIONS = ("kernel", "unit emulator", "program")


def run_vm_count(build, kernel, repetitions):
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
    qemu = ("-smp", "1", "-icount", "shift=2,sleep=off", "-plugin", f"{plugin},out={marks}")
    said, skipped = run_vm_bench(build, kernel, 1, 1, 1, "uhid",
                                 windows=("--count", str(repetitions)), qemu=qemu,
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


def count_rows(build, kernel, repetitions):
    counted, skipped = run_vm_count(build, kernel, repetitions)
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


def interval_ms(text):
    """An endpoint interval as sysfs writes it ("1ms", "125us"), in ms."""
    if text.endswith("us"):
        return float(text[:-2]) / 1000
    return float(text[:-2]) if text.endswith("ms") else None


def usb_rows(build, kernel, exchanges, rounds, windows):
    """The same comparison on a unit on the kernel's USB stack: a HID gadget
    on dummy_hcd, driven by usbhid with interrupt transfers; with the
    Windows programs under Wine where windows gives them."""
    options, not_there = windows
    said, skipped = run_vm_bench(build, kernel, exchanges, rounds, 50, "usb", windows=options)
    if skipped:
        return [("VM comparison on a USB unit", "not run: " + skipped, "figure")]
    endpoints = said.get("interval usb", [])
    intervals = [interval_ms(v) for v in endpoints[1::2]]
    # On a real bus: one output and one input transfer per interval, both in
    # the same one. dummy_hcd need not hold to it, so rates may go above.
    slowest = max((i for i in intervals if i), default=None)
    floor = 1000 / slowest if slowest else None
    shown = " ".join(endpoints) or "unknown"
    rows = []
    for name, what in VM_PROGRAMS + WINDOWS_PROGRAMS:
        if f"rate {name}" not in said:
            continue
        text, middle = spread_text(per_round(said, f"rate {name}"), ",.0f")
        share = f"; {middle / floor:.2f} times the interval's rate" if floor else ""
        rows.append((f"VM, one USB gadget unit ({shown}), {rounds} rounds of {exchanges} "
                     f"exchanges: exchanges per second, {what}", text + share,
                     f"figure; one exchange per interval: {floor:,.0f}" if floor else "figure"))
    for first, second in USB_RATIOS:
        if f"rate {first}" not in said or f"rate {second}" not in said:
            continue
        text, _ = spread_text(round_ratios(said, "rate", first, second), ".3f")
        rows.append((f"VM, USB gadget unit: {NAMES[first]} / {NAMES[second]}, median of the "
                     "ratios within a round", text, "figure"))
    for name, what in (("portpoll", "portpoll"),) + WINDOWS_PROGRAMS:
        if f"settling {name}" not in said:
            continue
        text, _ = spread_text(per_round(said, f"settling {name}"), ",.0f", " ms")
        rows.append((f"VM, USB gadget unit: a run's time beyond its start-up and its exchanges "
                     f"at the steady rate, {what}", text, "figure"))
    rows += [(f"VM, USB gadget unit: exchanges per second, {what}", "not run: " + why, "figure")
             for what, why in not_there]
    return rows


def windows_options(build, exes, hidapi_folder):
    """The guest's options for the Windows programs under Wine, with the
    prefix made here; and, for each program not there, why."""
    options, not_there = [], []
    for arch, exe in zip(("x64", "x86"), exes):
        loader = "/usr/lib/wine/wine64" if arch == "x64" else "/usr/lib/wine/wine"
        portpoll, hidapi = NAMES[f"portpoll.exe-{arch}"], NAMES[f"hidapi.exe-{arch}"]
        poller = os.path.join(hidapi_folder, f"hidapi-poller-{arch}.exe") if hidapi_folder else ""
        why_not = os.path.join(hidapi_folder or "", f"not-built-{arch}")
        if not exe or not os.path.isfile(exe):
            not_there += [(portpoll, f"no {arch} build of portpoll.exe"),
                          (hidapi, f"no {arch} build of portpoll.exe beside it")]
        elif not os.access(loader, os.X_OK):
            not_there += [(w, f"no Wine loader {loader}") for w in (portpoll, hidapi)]
        else:
            options += [f"--exe-{arch}", os.path.abspath(exe), f"--wine-{arch}", loader]
            if poller and os.path.isfile(poller):
                options += [f"--hidapi-{arch}", os.path.abspath(poller)]
            elif hidapi_folder and os.path.isfile(why_not):
                not_there.append((hidapi, open(why_not).read().strip()))
            else:
                not_there.append((hidapi, "the poller was not built (no --hidapi-windows)"))
    if options:
        prefix = os.path.abspath(os.path.join(build, "wine-prefix"))
        made = subprocess.run([os.path.join("rig", "wine", "make-wine-prefix"), prefix])
        if made.returncode != 0:
            fail("make-wine-prefix failed")
        options += ["--prefix", prefix]
    return options, not_there


# --- the table ----------------------------------------------------------------

LATEST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "docs",
                      "benchmark-latest.md")


def table(rows):
    lines = ["| figure | value | target |", "|---|---|---|"]
    return lines + ["| " + " | ".join(row) + " |" for row in rows]


def machine(load):
    """The system, its CPUs and the load on them as the run began."""
    system = "unknown system"
    if os.path.isfile("/etc/os-release"):
        fields = dict(line.rstrip("\n").split("=", 1) for line in open("/etc/os-release")
                      if "=" in line)
        system = fields.get("PRETTY_NAME", system).strip('"')
    return (f"{system}, {os.cpu_count()} CPUs, load average {load:.1f} as the run began "
            "(other work on the machine makes the VM's figures vary more)")


def commit():
    done = subprocess.run(["git", "describe", "--always", "--dirty"], capture_output=True,
                          text=True)
    return done.stdout.strip() if done.returncode == 0 else "unknown"


def write_latest(rows, load, began, built_from):
    text = ["# The latest benchmark figures", "",
            "Written by `scripts/bench` (`bench/figures.py`) at the end of a full run; "
            "`--smoke` runs leave it alone. Not edited by hand: refresh it by running the "
            "bench and committing the result. What the figures mean: "
            "[performance.md](performance.md).", "",
            f"Run of {began} on {machine(load)}; commit {built_from}.", "",
            *table(rows)]
    with open(LATEST, "w") as out:
        out.write("\n".join(text) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", required=True, help="the benchmark build directory")
    parser.add_argument("--smoke", action="store_true", help="one brief pass of everything")
    parser.add_argument("--kernel", required=True,
                        help="the VM's kernel: an unpacked kernel package")
    parser.add_argument("--exe-x64", help="the x64 portpoll.exe, run under Wine in the VM")
    parser.add_argument("--exe-x86", help="the x86 portpoll.exe, run under Wine in the VM")
    parser.add_argument("--hidapi-windows",
                        help="where build-hidapi-poller put the Windows hidapi pollers")
    options = parser.parse_args()

    load = os.getloadavg()[0]
    began = time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())
    built_from = commit()
    bench = os.path.join(options.build, "bench", "portpoll_bench")
    sim = os.path.join(options.build, "src", "portpoll-sim")
    log = os.path.join(options.build, "portpoll_bench.log")
    windows = windows_options(options.build, (options.exe_x64, options.exe_x86),
                              options.hidapi_windows)
    if options.smoke:
        runs = run_benchmarks(bench, 0.01, 1, log)
        rows = (in_process_rows(runs) + whole_process_rows(sim, 500, 1) +
                vm_rows(options.build, options.kernel, 100, 1, 50) +
                count_rows(options.build, options.kernel, 1) +
                usb_rows(options.build, options.kernel, 40, 1, windows))
    else:
        runs = run_benchmarks(bench, 0.5, 3, log)
        rows = (in_process_rows(runs) + whole_process_rows(sim, 100000, 5) +
                vm_rows(options.build, options.kernel, 2000, 31, 2000) +
                count_rows(options.build, options.kernel, 5) +
                usb_rows(options.build, options.kernel, 500, 11, windows))
    print("\n".join(table(rows)))
    if not options.smoke:
        write_latest(rows, load, began, built_from)
        print(f"bench: the table is in {os.path.relpath(LATEST)}")


if __name__ == "__main__":
    main()

"""The in-process benchmarks (Google Benchmark): their runs and rows."""

import json
import os
import statistics
import subprocess
import tempfile

from .values import duration, fail, judged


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

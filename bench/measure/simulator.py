"""portpoll-sim as a whole process on four units: its rate into a pipe, and
its write system calls under strace."""

import os
import statistics
import subprocess
import tempfile
import time

from .values import fail


FOUR_UNITS = "unit;unit;unit;unit"
POLL_FOUR = ["/s0", "/s1", "/s2", "/s3"]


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

"""The VM's boots: the programs its guest compares, a boot of the guest
program and what it says on the console."""

import os
import shutil
import subprocess

from .values import fail


VM_PROGRAMS = (("portpoll", "portpoll"),
               ("portpoll>pipe", "portpoll, its lines into a pipe"),
               ("hidapi", "hidapi poller"),
               ("hidapi+timeout", "hidapi poller, reads bounded by a second"),
               ("bare", "bare loop"), ("bare+wait", "bare loop, reads bounded by a second"),
               ("bare+lines", "bare loop writing lines converted as wide text"),
               ("portpoll@any", "portpoll, free to use both CPUs"),
               ("portpoll>pipe@any", "portpoll, its lines into a pipe, free to use both CPUs"),
               ("bare+wait@any", "bare loop, reads bounded by a second, free to use both CPUs"))
WINDOWS_PROGRAMS = (("portpoll.exe-x64", "x64 portpoll.exe under Wine"),
                    ("portpoll.exe-x64>pipe", "x64 portpoll.exe under Wine, its lines into a pipe"),
                    ("hidapi.exe-x64", "x64 hidapi poller under Wine, reads bounded by a second"),
                    ("portpoll.exe-x86", "x86 portpoll.exe under Wine"),
                    ("hidapi.exe-x86", "x86 hidapi poller under Wine, reads bounded by a second"))
# Counted only, not timed.
COUNTED_PROGRAMS = (("bare+alertable", "bare loop, reads bounded by a second in portpoll's "
                     "kind of wait"),
                    ("bare+work", "bare loop, reads bounded by a second, with about as much "
                     "work in user space as portpoll"))
NAMES = dict(VM_PROGRAMS + WINDOWS_PROGRAMS + COUNTED_PROGRAMS)


def per_round(said, key):
    """The values of a key in the order taken, one per round."""
    return [float(v) for v in said[key][1:]]


def round_ratios(said, kind, first, second):
    """first / second within each round. A round too short for the kernel's
    account to tell the programs apart counts against the first."""
    return [a / b if b > 0 else float("inf")
            for a, b in zip(per_round(said, f"{kind} {first}"),
                            per_round(said, f"{kind} {second}"))]


def run_vm_bench(build, exchanges, rounds, traced, transport, others=0, windows=(),
                 qemu=(), cpus=2, log_name=None, said_last="rate portpoll"):
    """What the VM's guest program said, by key; or the reason it was skipped.
    windows: the guest's options for the Windows programs under Wine (or,
    for the counting mode, its --count); qemu: more options for qemu; cpus:
    the VM's vCPUs."""
    # The VM sees this machine's root: the programs run where they are.
    build = os.path.abspath(build)
    guest = os.path.join(build, "bench")
    # The build's boot-vm: run-vm with its /init and the VM's kernel.
    command = [
        os.path.join(build, "rig", "vm", "boot-vm"), "--timeout", "1800", "--cpus", str(cpus),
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

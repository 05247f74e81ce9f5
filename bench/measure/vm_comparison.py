"""portpoll against hidapi and a bare loop in the VM: on an emulated unit
(uhid) and on a unit on the kernel's USB stack."""

from .values import duration, judged, spread_text
from .vm import NAMES, VM_PROGRAMS, WINDOWS_PROGRAMS, per_round, round_ratios, run_vm_bench
from .wine import prefix_made


# Runs that only move between CPUs make the same system calls.
UNTRACED = ("portpoll@any", "portpoll>pipe@any", "bare+wait@any")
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


def vm_rows(build, exchanges, rounds, traced):
    # hidraw has 64 nodes: the unit and 63 others.
    said, skipped = run_vm_bench(build, exchanges, rounds, traced, "uhid", others=63)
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
        # portpoll's are the bounded loop's: the write, the wait, the read.
        rows.append((f"VM: system calls per exchange (strace -c, {traced} exchanges), {what}",
                     f"{float(total):.3f} ({', '.join(calls)})",
                     "3, as the bare loop with bounded reads" if name == "portpoll" else "figure"))
    return rows


def interval_ms(text):
    """An endpoint interval as sysfs writes it ("1ms", "125us"), in ms."""
    if text.endswith("us"):
        return float(text[:-2]) / 1000
    return float(text[:-2]) if text.endswith("ms") else None


def usb_rows(build, exchanges, rounds, windows):
    """The same comparison on a unit on the kernel's USB stack: a HID gadget
    on dummy_hcd, driven by usbhid with interrupt transfers; with the
    Windows programs under Wine where windows gives them."""
    options, not_there, making = windows
    prefix_made(making)
    said, skipped = run_vm_bench(build, exchanges, rounds, 50, "usb", windows=options)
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

"""The table of figures, and docs/benchmark-latest.md that a full run writes."""

import os
import subprocess


LATEST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs",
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


def write_latest(rows, counts, load, began, built_from):
    """counts: the counted instructions side by side, in markdown lines."""
    text = ["# The latest benchmark figures", "",
            "Written by `scripts/bench` (`bench/figures.py`) at the end of a full run; "
            "`--smoke` runs leave it alone. Not edited by hand: refresh it by running the "
            "bench and committing the result. What the figures mean: "
            "[performance.md](performance.md).", "",
            f"Run of {began} on {machine(load)}; commit {built_from}.", "",
            *table(rows)]
    if counts:
        text += ["", "## Instructions per exchange on each kind of unit", "",
                 "The counting boot's medians beside each other (the rows above give how far "
                 "apart the repetitions are). A unit on a bus answers a frame after the command "
                 "at the earliest, never inside the write: the last column stands for it.", "",
                 *counts]
    with open(LATEST, "w") as out:
        out.write("\n".join(text) + "\n")

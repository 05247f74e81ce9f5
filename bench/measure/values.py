"""How a figure is written, and how a run that goes wrong stops the report."""

import sys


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


def spread(values):
    """The median and the middle half of the values."""
    ordered = sorted(values)
    quarter = len(ordered) // 4
    return ordered[len(ordered) // 2], ordered[quarter], ordered[len(ordered) - 1 - quarter]


def spread_text(values, form, unit=""):
    middle, low, high = spread(values)
    return f"{middle:{form}}{unit} (middle half {low:{form}} to {high:{form}})", middle

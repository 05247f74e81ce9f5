#!/usr/bin/env python3
"""Prints the example named NAME in a guide, as a user would copy it.

usage: guide_example.py FILE NAME

In Markdown the example is the indented code block after the line
<!-- example: NAME -->; in a manual page, the .EX block after the comment
.\\" example: NAME, with roff's escapes read as the page shows them.
Exit code 1, with the reason on standard error, when the guide has no such
example or has it twice.
"""
import re
import sys

ROFF_ESCAPES = [(r"\-", "-"), (r"\(aq", "'"), (r"\(dq", '"'), (r"\e", "\\"), (r"\&", "")]


def markdown_example(lines, marker):
    start = lines.index(marker) + 1
    while start < len(lines) and not lines[start].strip():
        start += 1
    block = []
    for line in lines[start:]:
        if line.startswith("    ") or not line.strip():
            block.append(line[4:])
        else:
            break
    while block and not block[-1].strip():
        block.pop()
    return block


def roff_text(line):
    line = re.sub(r"\\f[BIRP]", "", line)
    for escape, text in ROFF_ESCAPES:
        line = line.replace(escape, text)
    return line


def roff_example(lines, marker):
    start = lines.index(marker) + 1
    while start < len(lines) and lines[start] != ".EX":
        if not lines[start].startswith("."):
            sys.exit(f"text between {marker} and its .EX")
        start += 1
    block = []
    for line in lines[start + 1:]:
        if line == ".EE":
            return block
        block.append(roff_text(line))
    sys.exit(f"{marker}: no .EE")


def main():
    path, name = sys.argv[1:]
    with open(path, encoding="utf-8") as guide:
        lines = guide.read().split("\n")
    roff = path.endswith((".1", ".1.in"))
    marker = f'.\\" example: {name}' if roff else f"<!-- example: {name} -->"
    if lines.count(marker) != 1:
        sys.exit(f"{path} has {lines.count(marker)} examples named {name}")
    block = roff_example(lines, marker) if roff else markdown_example(lines, marker)
    if not block:
        sys.exit(f"{path}: the example {name} is empty")
    print("\n".join(block))


if __name__ == "__main__":
    main()

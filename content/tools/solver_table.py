#!/usr/bin/env python3
"""Writes the catalogue's table of content/README.md: each level and chapter with its questions,
and the fewest blocks per star level as the solver finds them (`velmora-cli validate`).
Run from the repository root with a release build:

    python3 content/tools/solver_table.py build/release/app/velmora-cli
"""
import json
import os
import re
import subprocess
import sys

CONTENT = os.path.normpath(os.path.join(os.path.dirname(__file__), ".."))
BEGIN = "<!-- The catalogue table is written by content/tools/solver_table.py. -->"
END = "<!-- End of the catalogue table. -->"


def main():
    cli = sys.argv[1]
    out = subprocess.run([cli, "validate", "--catalogue", CONTENT], capture_output=True, text=True).stdout
    fewest = {}
    for line in out.splitlines():
        m = re.match(r"(\d+) (\S+): ok: fewest blocks for 1/2/3 stars ([0-9/-]+)( \(not proven[^)]*\))?", line)
        if m:
            fewest[int(m.group(1))] = (m.group(2), m.group(3), bool(m.group(4)))
        elif ": FAILED" in line:
            sys.exit(line)
    levels = json.load(open(os.path.join(CONTENT, "level_details", "levelstage.json"), encoding="utf-8"))["levels"]
    rows = [BEGIN, "", "## The catalogue", "",
            "Two levels of five chapters; each chapter brings in one idea, and the fewest blocks the solver",
            "needs for three stars do not fall from one question to the next. \"Fewest\" is per star level",
            "(1/2/3); a * marks a stage with preset blocks, where the solver only adds blocks after them",
            "or into their empty loops and ifs, so it cannot prove its count the fewest.", ""]
    total = 0
    for level in levels:
        for chapter in level["stages"]:
            rows.append("**Level %d (%s), chapter %s: %s**" % (level["order"], level["levelName"]["en_US"],
                                                             chapter["name"], chapter["learningObjective"]["en_US"]))
            rows.append("")
            rows.append("| Mission | Question | Stage file | Fewest blocks 1/2/3 |")
            rows.append("|---|---|---|---|")
            for q in chapter["questions"]:
                file, blocks, unproven = fewest[q["id"]]
                rows.append("| %s | %d | `%s` | %s%s |" % (q["order"], q["id"], file, blocks, " *" if unproven else ""))
                total += 1
            rows.append("")
    rows.append("%d questions in all." % total)
    rows.append("")
    rows.append(END)
    path = os.path.join(CONTENT, "README.md")
    text = open(path, encoding="utf-8").read()
    if BEGIN in text:
        head, rest = text.split(BEGIN, 1)
        text = head + "\n".join(rows) + rest.split(END, 1)[1]
    else:
        marker = "## How programs are written"
        text = text.replace(marker, "\n".join(rows) + "\n\n" + marker, 1)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()

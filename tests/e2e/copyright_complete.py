#!/usr/bin/env python3
"""Checks a copyright file in Debian's machine-readable format: it parses, every licence a Files
paragraph names has a paragraph with its text, and every such paragraph is named somewhere.
(lintian makes these checks only on source packages.)

    copyright_complete.py COPYRIGHT_FILE
"""
import re
import sys

from debian import copyright


def names(synopsis):
    # "A and B or C with X exception": the exception belongs to the licence it follows.
    return {name.strip() for name in re.split(r"\s+(?:and|or)\s+", synopsis) if name.strip()}


def main(path):
    with open(path, encoding="utf-8") as file:
        document = copyright.Copyright(file, strict=True)
    named = set()
    for paragraph in document.all_files_paragraphs():
        if not paragraph.license or not paragraph.license.synopsis:
            return f"Files: {' '.join(paragraph.files)} names no licence"
        named |= names(paragraph.license.synopsis)
    given = [p.license.synopsis for p in document.all_license_paragraphs()]
    faults = [f"no text for the licence {name!r}" for name in sorted(named - set(given))]
    faults += [f"the licence {name!r} applies to no files" for name in given if name not in named]
    faults += [f"the licence {name!r} is given twice" for name in set(given) if given.count(name) > 1]
    return "; ".join(faults) or None


if __name__ == "__main__":
    fault = main(sys.argv[1])
    if fault:
        print(f"{sys.argv[1]}: {fault}", file=sys.stderr)
        sys.exit(1)

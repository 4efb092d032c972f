#!/usr/bin/env python3
"""Checks that README.md, docs/linux.md and the manual page name every signal the POSIX console
handles: the list in src/posix/signal_set.h, and the real-time signals.

usage: signals_named.py [SOURCE_DIR]   (the repository's root; by default the one above tests/)
"""

import os
import re
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
DOCUMENTS = ["README.md", "docs/linux.md", "man/secondogrado.1.in"]


def handled():
    with open(os.path.join(ROOT, "src/posix/signal_set.h"), encoding="utf-8") as f:
        text = f.read()
    found = re.search(r"kHandled\[\]\s*=\s*\{(.*?)\};", text, re.S)
    if not found:
        sys.exit("signal_set.h: no kHandled list")
    names = re.findall(r"\bSIG[A-Z0-9]+\b", found.group(1))
    return list(dict.fromkeys(names))  # the order of the list, each once


def main():
    names = handled()
    missing = []
    for doc in DOCUMENTS:
        with open(os.path.join(ROOT, doc), encoding="utf-8") as f:
            # The manual page's source escapes hyphens (real\-time).
            text = f.read().replace("\\-", "-")
        missing += [f"{doc}: {n}" for n in names if not re.search(rf"\b{n}\b", text)]
        if "real-time signals" not in text:
            missing.append(f"{doc}: the real-time signals")
    if missing:
        print("signals handled (src/posix/signal_set.h) that a document does not name:")
        print("\n".join("  " + m for m in missing))
        return 1
    print(f"{len(DOCUMENTS)} documents name all {len(names)} signals and the real-time ones")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Checks the Windows ZIP as it ships: one folder, secondogrado-VERSION-win64, holding exactly
secondogrado.exe, README.txt and LICENSE.txt; the two texts plain ASCII with CR LF line ends,
LICENSE.txt the repository's LICENSE, and README.txt a Windows user's: it names the version,
and says nothing of the repository's Linux tooling and points to no file the ZIP lacks.

    zip_contents.py secondogrado-1.0.0-win64.zip 1.0.0
"""
import os
import re
import sys
import zipfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
FILES = ["LICENSE.txt", "README.txt", "secondogrado.exe"]
# What a Windows user cannot use: the repository's scripts and Debian's commands, Markdown
# links, web addresses, and paths into a source tree.
FOREIGN = [r"scripts/", r"apt-get", r"\bsudo\b", r"\.md\b", r"\]\(", r"https?:", r"\w/\w"]


def text_of(zf, name, problems):
    data = zf.read(name)
    if re.search(rb"(?<!\r)\n|\r(?!\n)", data) or not data.endswith(b"\r\n"):
        problems.append(f"{name}: a line not ended by CR LF")
    try:
        return data.decode("ascii").replace("\r\n", "\n")
    except UnicodeDecodeError:
        problems.append(f"{name}: not plain ASCII")
        return data.decode("utf-8", "replace").replace("\r\n", "\n")


def main():
    path, version = sys.argv[1], sys.argv[2]
    top = f"secondogrado-{version}-win64/"
    zf = zipfile.ZipFile(path)
    entries = [n for n in zf.namelist() if not n.endswith("/")]
    problems = [f"{n}: outside the folder {top}" for n in entries if not n.startswith(top)]
    names = sorted(n[len(top):] for n in entries if n.startswith(top))
    if names != FILES:
        problems.append(f"holds {names}, not {FILES}")
    else:
        with open(os.path.join(ROOT, "LICENSE"), encoding="utf-8") as f:
            if text_of(zf, top + "LICENSE.txt", problems) != f.read():
                problems.append("LICENSE.txt: not the repository's LICENSE")
        readme = text_of(zf, top + "README.txt", problems)
        if f"secondogrado {version}" not in readme:
            problems.append(f"README.txt: does not name secondogrado {version}")
        for pattern in FOREIGN:
            for m in re.finditer(pattern, readme):
                line = readme.count("\n", 0, m.start()) + 1
                problems.append(f"README.txt:{line}: {m.group(0)!r} has no place in the ZIP")
    if problems:
        print(f"{path}:")
        print("\n".join("  " + p for p in problems))
        return 1
    print(f"{path}: {top} with {', '.join(names)}; the texts ASCII with CR LF line ends")
    return 0


if __name__ == "__main__":
    sys.exit(main())

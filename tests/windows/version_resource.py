#!/usr/bin/env python3
"""Checks the version resource of a Windows .exe: its fixed file and product versions and its
strings, read from the resource section as Windows reads them.

    version_resource.py secondogrado.exe 1.0.0

Prints the strings found; exits non-zero when the resource is missing or differs."""
import struct
import sys

RT_VERSION = 16


def sections(pe):
    pe_offset = struct.unpack_from("<I", pe, 0x3C)[0]
    if pe[pe_offset:pe_offset + 4] != b"PE\0\0":
        sys.exit("not a PE file")
    count = struct.unpack_from("<H", pe, pe_offset + 6)[0]
    optional_size = struct.unpack_from("<H", pe, pe_offset + 20)[0]
    table = pe_offset + 24 + optional_size
    for i in range(count):
        name, _, vaddr, raw_size, raw_ptr = struct.unpack_from("<8sIIII", pe, table + 40 * i)
        yield name.rstrip(b"\0").decode(), vaddr, raw_ptr, raw_size


def version_block(pe):
    """The bytes of the first RT_VERSION resource."""
    for name, vaddr, raw_ptr, raw_size in sections(pe):
        if name == ".rsrc":
            break
    else:
        sys.exit("no .rsrc section")
    rsrc = pe[raw_ptr:raw_ptr + raw_size]

    def entries(offset):
        named, ids = struct.unpack_from("<HH", rsrc, offset + 12)
        for i in range(named + ids):
            ident, target = struct.unpack_from("<II", rsrc, offset + 16 + 8 * i)
            yield ident, target

    def first_leaf(target):
        while target & 0x80000000:
            target = next(entries(target & 0x7FFFFFFF))[1]
        data_rva, size = struct.unpack_from("<II", rsrc, target)
        start = data_rva - vaddr
        return rsrc[start:start + size]

    for ident, target in entries(0):
        if ident == RT_VERSION:
            return first_leaf(target)
    sys.exit("no version resource")


def parse(block, offset=0):
    """One node of the version tree: (key, value bytes, children)."""
    length, value_length, kind = struct.unpack_from("<HHH", block, offset)
    end = offset + length
    p = offset + 6
    key_end = p
    while block[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = block[p:key_end].decode("utf-16-le")
    p = (key_end + 2 + 3) & ~3
    size = value_length * 2 if kind == 1 else value_length
    value = block[p:p + size]
    p = (p + size + 3) & ~3
    children = []
    while p < end:
        child = parse(block, p)
        children.append(child[:3])
        p = (p + child[3] + 3) & ~3
    return key, value, children, length


def main():
    exe, version = sys.argv[1], sys.argv[2]
    pe = open(exe, "rb").read()
    key, fixed, children, _ = parse(version_block(pe))
    if key != "VS_VERSION_INFO":
        sys.exit("version resource named %r" % key)
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    if signature != 0xFEEF04BD:
        sys.exit("no fixed file information")
    parts = [int(x) for x in version.split(".")] + [0] * 4
    want_ms, want_ls = parts[0] << 16 | parts[1], parts[2] << 16 | parts[3]
    for what, ms, ls in (("file", file_ms, file_ls), ("product", product_ms, product_ls)):
        if (ms, ls) != (want_ms, want_ls):
            sys.exit("%s version %d.%d.%d.%d, not %s" %
                     (what, ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF, version))
    strings = {}
    for child_key, _, tables in children:
        if child_key == "StringFileInfo":
            for _, _, values in tables:
                for name, value, _ in values:
                    strings[name] = value.decode("utf-16-le").rstrip("\0")
    want = {"FileVersion": version, "ProductVersion": version, "ProductName": "secondogrado",
            "OriginalFilename": "secondogrado.exe"}
    for name, value in want.items():
        if strings.get(name) != value:
            sys.exit("%s is %r, not %r" % (name, strings.get(name), value))
    if not strings.get("FileDescription"):
        sys.exit("no FileDescription")
    for name in sorted(strings):
        print("%s: %s" % (name, strings[name]))


main()

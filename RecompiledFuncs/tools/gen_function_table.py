#!/usr/bin/env python3
"""Generates the function table and the header that declares every
translated function from data/functions.tsv.

usage: gen_function_table.py <functions.tsv> <funcs.h> <function_table.cpp>
"""
import sys


def read(path):
    entries = []   # (section, address, name, size, kind, source, hookable)
    unnamed = {}   # section -> count
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        line = line.rstrip("\n")
        if not line or line.startswith("#") or line.startswith("section\t"):
            continue
        cols = line.split("\t")
        if len(cols) != 7:
            sys.exit(f"{path}:{number}: expected 7 columns, found {len(cols)}")
        section, address, name, size, kind, source, hookable = cols
        if hookable not in ("yes", "no"):
            sys.exit(f"{path}:{number}: hookable is yes or no, not {hookable}")
        if kind.startswith("unnamed:"):
            unnamed[int(section)] = unnamed.get(int(section), 0) + int(kind.split(":")[1])
            continue
        if kind not in ("translated", "replaced"):
            sys.exit(f"{path}:{number}: unknown kind {kind}")
        entries.append((int(section), int(address, 16), name, int(size), kind, source, hookable == "yes"))
    return entries, unnamed


def main():
    data, header_path, table_path = sys.argv[1:4]
    entries, unnamed = read(data)
    sections = sorted({e[0] for e in entries})
    if sections != list(range(len(sections))):
        sys.exit("sections must be numbered from 0 without gaps")

    translated = [e for e in entries if e[4] == "translated"]
    with open(header_path, "w", encoding="utf-8") as h:
        h.write("#pragma once\n")
        h.write("// Generated from RecompiledFuncs/data/functions.tsv: every translated\n")
        h.write("// function of the game. The size-0 entries are the runtime's replacements\n")
        h.write("// (zrv/os_replacements.h).\n")
        h.write("#include \"zrv/os_replacements.h\"\n#include \"zrv/forms.h\"\n\n")
        h.write("extern \"C\" {\n")
        for e in translated:
            h.write(f"void {e[2]}(uint8_t* __restrict rdram, zrv_context* __restrict ctx);\n")
        h.write("}\n")

    with open(table_path, "w", encoding="utf-8") as t:
        t.write("// Generated from RecompiledFuncs/data/functions.tsv.\n")
        t.write("#include \"recompiled/funcs.h\"\n#include \"function_table_data.h\"\n\n")
        t.write("namespace recompiled::table {\n\n")
        replaced = [e for e in entries if e[4] == "replaced"]
        for e in replaced:
            t.write(f"static void missing_{e[2]}(uint8_t*, zrv_context*) {{ not_translated(\"{e[2]}\"); }}\n")
        t.write("\n")
        for s in sections:
            rows = [e for e in entries if e[0] == s]
            base = rows[0][1]
            t.write(f"zrv::overlays::FuncEntry section_{s:02d}[] = {{\n")
            for e in rows:
                func = e[2] if e[4] == "translated" else "nullptr"
                calls_host = "false" if e[6] else "true"
                t.write(f"    {{{func}, 0x{e[1] - base:X}, {e[3]}, {calls_host}}},\n")
            t.write("};\n")
        t.write("\nstd::span<zrv::overlays::FuncEntry> const section_lists[] = {\n")
        for s in sections:
            t.write(f"    section_{s:02d},\n")
        t.write("};\nconst size_t num_sections = std::size(section_lists);\n\n")
        t.write("const FunctionInfo infos[] = {\n")
        for e in entries:
            t.write(f"    {{{e[0]}, 0x{e[1]:08X}, \"{e[2]}\", {e[3]}, {str(e[4] == 'replaced').lower()}, "
                    f"{str(e[5] != 'table').lower()}}},\n")
        t.write("};\nconst size_t num_infos = std::size(infos);\n\n")
        t.write("const ReplacedEntry replaced[] = {\n")
        for e in replaced:
            index = [x for x in entries if x[0] == e[0]].index(e)
            t.write(f"    {{{e[0]}, {index}, 0x{e[1]:08X}, \"{e[2]}\", missing_{e[2]}}},\n")
        t.write("};\nconst size_t num_replaced = std::size(replaced);\n\n")
        t.write("const size_t unnamed_counts[] = {")
        t.write(", ".join(str(unnamed.get(s, 0)) for s in sections))
        t.write("};\n\n}  // namespace recompiled::table\n")


if __name__ == "__main__":
    main()

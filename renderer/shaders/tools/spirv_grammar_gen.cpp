// Reads the SPIR-V core grammar and writes the opcode table the optimiser uses:
// per opcode its name, whether it has a result and a result type, and its
// smallest legal word count.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

namespace {

struct Entry {
    std::string name;
    bool hasResult = false;
    bool hasResultType = false;
    unsigned minWordCount = 1;
};

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <spirv.core.grammar.json> <output header>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    nlohmann::json grammar;
    try {
        grammar = nlohmann::json::parse(in);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "cannot parse %s: %s\n", argv[1], e.what());
        return 1;
    }

    std::map<unsigned, Entry> entries;
    for (const auto &inst : grammar.at("instructions")) {
        const unsigned opcode = inst.at("opcode").get<unsigned>();
        if (entries.count(opcode) != 0) {
            continue; // aliases share an opcode; the first name is the canonical one
        }
        Entry entry;
        entry.name = inst.at("opname").get<std::string>();
        if (inst.contains("operands")) {
            for (const auto &operand : inst.at("operands")) {
                const std::string kind = operand.at("kind").get<std::string>();
                entry.hasResult |= kind == "IdResult";
                entry.hasResultType |= kind == "IdResultType";
                if (!operand.contains("quantifier")) {
                    entry.minWordCount++;
                }
            }
        }
        entries.emplace(opcode, entry);
    }

    std::ofstream out(argv[2]);
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    out << "// Generated from the SPIR-V core grammar; do not edit.\n"
           "#pragma once\n#include <cstdint>\n\nnamespace DLR::spirv_grammar {\n\n"
           "struct OpcodeInfo {\n    uint16_t opcode;\n    uint8_t hasResult;\n    uint8_t hasResultType;\n"
           "    uint16_t minWordCount;\n    const char *name;\n};\n\n"
           "// Sorted by opcode.\ninline constexpr OpcodeInfo kOpcodes[] = {\n";
    for (const auto &[opcode, entry] : entries) {
        out << "    {" << opcode << ", " << int(entry.hasResult) << ", " << int(entry.hasResultType) << ", "
            << entry.minWordCount << ", \"" << entry.name << "\"},\n";
    }
    out << "};\n\n} // namespace DLR::spirv_grammar\n";
    return out.good() ? 0 : 1;
}

/*
 * Builds a repeatable table of MIPS instruction words and compares the decoder's reading of it
 * with disassembly text. The text comes either from the stored file or from a fresh objdump run,
 * and both arrive as rows of word and text in table order. The comparison decodes each row at its
 * address in the table, rewrites the result in objdump's spelling and collects the differences.
 * Order matters throughout: the address of a row follows from its position, and branch and jump
 * operands are printed as absolute addresses.
 */
#include "objdump_form.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <sstream>

extern char** environ;

namespace mips_test {

using MipsRecomp::InstrId;
using MipsRecomp::InstrOperand;
using MipsRecomp::Instruction;

namespace {

constexpr const char* kObjdump = "mips-linux-gnu-objdump";

std::string hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof(buf), "0x%x", v);
    return buf;
}

// The bits of base lie within fixed; the remaining bits are free for operand values.
struct Template {
    uint32_t base;
    uint32_t fixed;  // bits the template selects
};

// The groups are primary opcodes, functions of opcode 0, rt selectors of opcode 1, then the rs,
// function and branch selectors of opcodes 16 to 19. Some templates overlap, which is harmless
// because repeated words are dropped later. The order counts: every template consumes random
// numbers, so inserting one changes the words of those after it.
std::vector<Template> templates() {
    std::vector<Template> t;
    for (uint32_t op = 0; op < 64; op++) t.push_back({op << 26, 0xFC000000});
    for (uint32_t f = 0; f < 64; f++) t.push_back({f, 0xFC00003F});
    for (uint32_t rt = 0; rt < 32; rt++) t.push_back({(1u << 26) | (rt << 16), 0xFC1F0000});
    for (uint32_t cop = 16; cop < 20; cop++) {
        for (uint32_t rs = 0; rs < 32; rs++) t.push_back({(cop << 26) | (rs << 21), 0xFFE00000});
        for (uint32_t f = 0; f < 64; f++) t.push_back({(cop << 26) | (1u << 25) | f, 0xFE00003F});
        for (uint32_t rt = 0; rt < 32; rt++) t.push_back({(cop << 26) | (8u << 21) | (rt << 16), 0xFFFF0000});
    }
    // Opcode 17 also gets the full function range for the formats 16 to 23.
    for (uint32_t fmt = 16; fmt < 24; fmt++) {
        for (uint32_t f = 0; f < 64; f++) t.push_back({(17u << 26) | (fmt << 21) | f, 0xFFE0003F});
    }
    return t;
}

}  // namespace

MipsRecomp::DecoderOptions no_pseudos() {
    MipsRecomp::DecoderOptions o;
    o.pseudo_move = o.pseudo_not = o.pseudo_negu = o.pseudo_b = false;
    o.pseudo_beqz = o.pseudo_bnez = o.pseudo_bal = false;
    return o;
}

// The seed is fixed and the engine's raw output is used without a distribution, so the sequence is
// the same with every standard library. The stored rows are matched to these words by position, so
// a change here requires new stored data.
std::vector<uint32_t> reference_words() {
    std::mt19937 rng(20);
    std::vector<uint32_t> words;
    std::set<uint32_t> seen;
    auto add = [&](uint32_t w) {
        // The set only detects repeats; the vector keeps the order of first appearance.
        if (seen.insert(w).second) words.push_back(w);
    };
    // Field subsets that cover every operand shape: {rs, rt, rd, sa} bits.
    const std::array<unsigned, 13> subsets = {0x0, 0x1, 0x2, 0x4, 0x8, 0x3, 0x6, 0x5, 0xC, 0xE, 0x7, 0xF, 0xB};
    for (const Template& t : templates()) {
        const uint32_t free = ~t.fixed;
        // Masking keeps the template's own bits intact: for opcode 8, all-ones fields give
        // 0x23FFFFFF.
        auto put = [&](uint32_t fields) { add(t.base | (fields & free)); };
        // Values run from 1 to 30, leaving out 0 and 31, which have special spellings in some
        // instructions; other patterns below cover them.
        const uint32_t rs = 1 + rng() % 30, rt = 1 + rng() % 30, rd = 1 + rng() % 30, sa = 1 + rng() % 30;
        // Subset 0xB, for example, sets rs, rt and sa and leaves rd zero.
        for (unsigned s : subsets) {
            uint32_t f = 0;
            if (s & 1) f |= rs << 21;
            if (s & 2) f |= rt << 16;
            if (s & 4) f |= rd << 11;
            if (s & 8) f |= sa << 6;
            put(f);
        }
        put(0xFFFFFFFF);                                      // every register 31, immediate 0xffff
        put((31u << 21) | (31u << 16) | 0x7FFF);              // largest positive immediate
        put((rs << 21) | (rt << 16) | 0x8000);                // most negative immediate
        put((31u << 21) | (31u << 16) | (31u << 11) | (31u << 6));
        put(static_cast<uint32_t>(rng()));
    }
    for (int i = 0; i < 1500; i++) add(static_cast<uint32_t>(rng()));
    return words;
}

std::string objdump_form(const Instruction& instr) {
    if (!instr.is_valid()) return {};
    // The decoder reports nop for the zero word even with pseudo forms off, while the disassembler
    // prints the plain shift.
    if (instr.id() == InstrId::nop) return "sll $0,$0,0x0";
    const InstrId id = instr.id();
    // The disassembler keeps some of its aliases even with no-aliases.
    if (id == InstrId::ori && instr.rs() == 0) return "dli $" + std::to_string(instr.rt()) + "," + hex(instr.imm16());
    // Subtraction from register 0 prints as a negation: 0x00051023 becomes "negu $2,$5", and the
    // 64-bit forms gain a leading d.
    if ((id == InstrId::sub || id == InstrId::subu || id == InstrId::dsub || id == InstrId::dsubu) && instr.rs() == 0) {
        const std::string name(instr.opcode_name());
        const std::string neg = (name[0] == 'd' ? "dneg" : "neg") + std::string(name.back() == 'u' ? "u" : "");
        return neg + " $" + std::to_string(instr.rd()) + ",$" + std::to_string(instr.rt());
    }
    const bool division = id == InstrId::div || id == InstrId::divu || id == InstrId::ddiv || id == InstrId::ddivu;
    auto gpr = [](uint32_t r) { return "$" + std::to_string(r); };
    auto fpr = [](uint32_t r) { return "$f" + std::to_string(r); };
    std::vector<std::string> ops;
    // Division is printed with register 0 as an extra first operand, so 0x00A4001A reads "div
    // $0,$5,$4".
    if (division) ops.push_back("$0");
    for (InstrOperand op : instr.operands()) {
        switch (op) {
            case InstrOperand::Rs: ops.push_back(gpr(instr.rs())); break;
            case InstrOperand::Rt: ops.push_back(gpr(instr.rt())); break;
            case InstrOperand::Rd:
                // jalr with the usual $31 leaves the register out.
                if (!(instr.id() == InstrId::jalr && instr.rd() == 31)) ops.push_back(gpr(instr.rd()));
                break;
            case InstrOperand::Sa: ops.push_back(hex(instr.sa())); break;
            case InstrOperand::ImmS: ops.push_back(std::to_string(instr.simm16())); break;
            case InstrOperand::ImmU: ops.push_back(hex(instr.imm16())); break;
            case InstrOperand::Mem: ops.push_back(std::to_string(instr.simm16()) + "(" + gpr(instr.rs()) + ")"); break;
            // Targets are absolute, so the instruction must have been built with the address the
            // disassembler assumed for it.
            case InstrOperand::Branch: ops.push_back(hex(instr.branch_target())); break;
            case InstrOperand::JumpTarget: ops.push_back(hex(instr.jump_target())); break;
            case InstrOperand::Fs: ops.push_back(fpr(instr.fs())); break;
            case InstrOperand::Ft: ops.push_back(fpr(instr.ft())); break;
            case InstrOperand::Fd: ops.push_back(fpr(instr.fd())); break;
            case InstrOperand::Cop0Reg: ops.push_back(gpr(instr.cop0_reg())); break;
            case InstrOperand::Cop1Cs:
                ops.push_back(instr.cop1_cs() == 0    ? "c1_fir"
                              : instr.cop1_cs() == 31 ? "c1_fcsr"
                                                      : gpr(instr.cop1_cs()));
                break;
            case InstrOperand::CacheOp: ops.push_back(hex(instr.cache_op())); break;
            case InstrOperand::Code20:
                if (instr.id() == InstrId::break_) {
                    // The code is printed as two 10-bit halves, and a zero low half is dropped:
                    // 0x1C00 gives "0x7", 0x401 gives "0x1,0x1", and 0 gives no operand.
                    const uint32_t hi = instr.code20() >> 10, lo = instr.code20() & 0x3FF;
                    if (lo != 0) {
                        ops.push_back(hex(hi));
                        ops.push_back(hex(lo));
                    } else if (hi != 0) {
                        ops.push_back(hex(hi));
                    }
                } else if (instr.code20() != 0) {
                    ops.push_back(hex(instr.code20()));
                }
                break;
            case InstrOperand::Code10:
                if (instr.code10() != 0) ops.push_back(hex(instr.code10()));
                break;
        }
    }
    std::string text(instr.opcode_name());
    for (size_t i = 0; i < ops.size(); i++) {
        text += (i == 0 ? " " : ",");
        text += ops[i];
    }
    return text;
}

bool outside_r4300(const std::string& text) {
    static const std::set<std::string> names = {
        "c0",    "c1",    "c2",    "c3",    "bc0f",  "bc0t",  "bc0fl", "bc0tl", "mfc2",  "mtc2",
        "dmfc2", "dmtc2", "cfc2",  "ctc2",  "bc2f",  "bc2t",  "bc2fl", "bc2tl", "lwc2",  "swc2",
        "ldc2",  "sdc2",  "mfc3",  "mtc3",  "dmfc3", "dmtc3", "cfc3",  "ctc3",  "bc3f",  "bc3t",
        "bc3fl", "bc3tl", "jalx",  "cfc0",  "ctc0",  "wait",
    };
    // Without a space, find returns npos and the whole text is taken as the mnemonic.
    const std::string mnemonic = text.substr(0, text.find(' '));
    return mnemonic == ".word" || names.contains(mnemonic);
}

std::string expectations_path() { return std::string(ZRV_TEST_DATA_DIR) + "/mips/objdump_expected.txt"; }

// A file that cannot be opened yields no rows, which the callers notice as a size mismatch. A row
// that does not start with a hexadecimal number makes stoul throw.
std::vector<Expected> read_expectations(const std::string& path) {
    std::vector<Expected> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto space = line.find(' ');
        rows.push_back({static_cast<uint32_t>(std::stoul(line.substr(0, space), nullptr, 16)), line.substr(space + 1)});
    }
    return rows;
}

// Replaces the file. The header lines begin with # so that the reader skips them.
void write_expectations(const std::string& path, const std::vector<Expected>& rows) {
    std::ofstream out(path, std::ios::trunc);
    out << "# Instruction words and their disassembly, made with\n"
        << "# mips-linux-gnu-objdump -D -z -b binary -m mips:4300 -EB -M no-aliases,gpr-names=numeric\n"
        << "# --adjust-vma=0x" << std::hex << kTableBase << std::dec << " (one word after the other).\n";
    char buf[16];
    for (const Expected& row : rows) {
        std::snprintf(buf, sizeof(buf), "%08x ", row.word);
        out << buf << row.text << '\n';
    }
}

// Writes the words to a temporary file, has the disassembler print to a second one and parses
// that. Nothing is returned when the directory cannot be made, the program does not start or exits
// with an error, or the number of parsed rows differs from the number of words.
std::optional<std::vector<Expected>> run_objdump(const std::vector<uint32_t>& words) {
    namespace fs = std::filesystem;
    // mkdtemp overwrites the trailing X characters in place, so it needs a writable string.
    std::string dir_pattern = (fs::temp_directory_path() / "zrv_mips_XXXXXX").string();
    if (mkdtemp(dir_pattern.data()) == nullptr) return std::nullopt;
    const fs::path dir = dir_pattern;
    const fs::path bin = dir / "words.bin";
    const fs::path txt = dir / "words.txt";
    {
        // The enclosing block closes the stream, which flushes the words to disk before the child
        // reads them.
        std::ofstream out(bin, std::ios::binary);
        for (uint32_t w : words) {
            // Big-endian byte order, as -EB expects: 0x27BDFFE8 is stored as 27 BD FF E8.
            const char be[4] = {char(w >> 24), char(w >> 16), char(w >> 8), char(w)};
            out.write(be, 4);
        }
    }
    const std::string vma = "--adjust-vma=" + hex(kTableBase);
    const std::string bin_s = bin.string();
    // The array holds bare pointers, so vma and bin_s must outlive the call, and the null pointer
    // ends the list. Without -z, runs of zero words would be left out of the output and the row
    // count would not match.
    std::vector<const char*> argv = {kObjdump, "-D", "-z", "-b", "binary", "-m", "mips:4300", "-EB",
                                     "-M", "no-aliases,gpr-names=numeric", vma.c_str(), bin_s.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, txt.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, kObjdump, &actions, nullptr, const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The wait is reached only after a successful spawn, since pid has no meaning otherwise. A
    // missing program can show up as a spawn error or as a nonzero exit status of the child.
    const bool ran = rc == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::vector<Expected> rows;
    if (ran) {
        std::ifstream in(txt);
        std::string line;
        // Matches an address, a tab, eight hex digits, a space and tab, the mnemonic and optional
        // operands after another tab. Headings do not match and are skipped.
        const std::regex row(R"(^\s*[0-9a-f]+:\t([0-9a-f]{8}) \t(\S+)(?:\t(.*))?$)");
        std::smatch m;
        while (std::getline(in, line)) {
            if (!std::regex_match(line, m, row)) continue;
            std::string text = m[2].str();
            // Adds the space only when operands follow, so a bare mnemonic equals the form built
            // from the decoder.
            if (m[3].matched && !m[3].str().empty()) text += " " + m[3].str();
            rows.push_back({static_cast<uint32_t>(std::stoul(m[1].str(), nullptr, 16)), text});
        }
    }
    std::error_code ec;
    // Cleanup runs for success and failure alike, and the error code overload keeps a failed
    // removal from throwing.
    fs::remove_all(dir, ec);
    if (!ran || rows.size() != words.size()) return std::nullopt;
    return rows;
}

std::vector<std::string> compare_with_decoder(const std::vector<Expected>& rows) {
    const MipsRecomp::DecoderOptions plain = no_pseudos();
    std::vector<std::string> problems;
    uint32_t vram = kTableBase;
    for (const Expected& row : rows) {
        const Instruction instr(row.word, vram, plain);
        // Advances for invalid words too, since they occupy four bytes in the disassembled table.
        vram += 4;
        const std::string ours = objdump_form(instr);
        // A word the decoder rejects passes only if the disassembler also finds it unknown or
        // names an instruction outside the R4300.
        const bool ok = instr.is_valid() ? ours == row.text : outside_r4300(row.text);
        if (!ok) {
            char buf[16];
            std::snprintf(buf, sizeof(buf), "%08x", row.word);
            problems.push_back(std::string(buf) + ": objdump \"" + row.text + "\", decoder \"" +
                               (instr.is_valid() ? ours : "invalid") + "\"");
        }
    }
    return problems;
}

}  // namespace mips_test

/*
 * Tests a SPIR-V optimiser that parses a module, patches specialisation constants, folds what
 * follows from them and can remove the code no longer reached. Modules come from assembly or GLSL
 * fixtures, from inline assembly, or from words built by hand for malformed input. Most tests pass
 * the words through Module and optimize(), decode the resulting bytes into instructions, then
 * compare labels, branches and constants with the input. Ids are expected to survive optimisation,
 * so a label read before the run can be looked up after it. Error tests capture standard error and
 * compare the full message.
 */
#include "dlr/shaders/spirv_optimizer.h"

#include "spirv_tools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>

namespace {

using spirv_test::SpecValue;

constexpr uint32_t kOpName = 5, kOpSource = 3, kOpConstant = 43, kOpSpecConstant = 50, kOpDecorate = 71,
                   kOpPhi = 245, kOpSelectionMerge = 247, kOpLabel = 248, kOpBranch = 249,
                   kOpBranchConditional = 250, kOpSwitch = 251;
constexpr uint32_t kSpecIdDecoration = 1;

// words[0] is the packed word count and opcode, so operands start at words[1]. The result id sits
// at words[1] for a label but at words[2] for a constant, where the type comes first.
struct Inst {
    uint32_t opcode;
    std::vector<uint32_t> words; // the whole instruction
};

// Walks the instructions after the five-word header, taking the length of each from the high half
// of its first word. The count is in words, whereas parse() takes bytes.
std::vector<Inst> decode(const uint32_t *words, size_t count) {
    std::vector<Inst> out;
    for (size_t i = 5; i < count;) {
        const uint32_t wc = words[i] >> 16;
        // A zero length would keep the loop on the same word forever, and an overlong one would
        // read past the buffer. The failure is recorded without aborting, and the caller gets the
        // instructions decoded so far.
        if (wc == 0 || i + wc > count) {
            ADD_FAILURE() << "malformed module at word " << i;
            break;
        }
        out.push_back({words[i] & 0xFFFF, std::vector<uint32_t>(words + i, words + i + wc)});
        i += wc;
    }
    return out;
}

// Copies the bytes into words instead of casting the pointer, so the word access is properly
// aligned and typed.
std::vector<Inst> decode(const std::vector<uint8_t> &bytes) {
    std::vector<uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), words.size() * 4);
    return decode(words.data(), words.size());
}

// What a module keeps of its control flow: its blocks and its branches that
// still choose.
struct Flow {
    // Compared by id, which works because both the optimiser and the reference tool are expected
    // to leave block ids alone.
    std::set<uint32_t> labels;
    int choices = 0;
    bool operator==(const Flow &) const = default;
};

Flow flowOf(const std::vector<Inst> &insts) {
    Flow flow;
    for (const Inst &inst : insts) {
        if (inst.opcode == kOpLabel) {
            // A switch of three words has just its selector and default label, so it cannot choose
            // and is not counted. With one 32-bit case it has five words and counts.
            flow.labels.insert(inst.words[1]);
        } else if (inst.opcode == kOpBranchConditional || (inst.opcode == kOpSwitch && inst.words.size() > 3)) {
            flow.choices++;
        }
    }
    return flow;
}

// Lets gtest print both sides when two flows differ, instead of dumping raw bytes.
std::ostream &operator<<(std::ostream &os, const Flow &flow) {
    os << "labels {";
    for (uint32_t l : flow.labels) {
        os << ' ' << l;
    }
    return os << " } choices " << flow.choices;
}

// A module and its parsed shader, which references the words.
struct Module {
    // Must stay alive and unchanged for as long as the shader is used. The loaders below return
    // the Module through a unique_ptr, so handing it on does not copy the words away from the
    // shader that refers to them.
    std::vector<uint32_t> words;
    DLR::SpirvShader shader;

    explicit Module(std::vector<uint32_t> w) : words(std::move(w)) {}
    bool parse() { return shader.parse(words.data(), words.size() * 4); }
    std::vector<Inst> insts() const { return decode(words.data(), words.size()); }

    // Finds the id decorated with the given SpecId, or 0 when there is none; 0 is not a valid
    // SPIR-V id, so it matches no instruction. words[3] is read only once the decoration is known
    // to be SpecId, which carries that operand.
    uint32_t specConstantId(uint32_t specId) const {
        for (const Inst &inst : insts()) {
            if (inst.opcode == kOpDecorate && inst.words[2] == kSpecIdDecoration && inst.words[3] == specId) {
                return inst.words[1];
            }
        }
        return 0;
    }
};

// Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
// After a failed parse the caller still receives the module.
std::unique_ptr<Module> loadAsm(const std::string &name) {
    auto m = std::make_unique<Module>(spirv_test::assembleFile(spirv_test::dataPath(name)));
    EXPECT_TRUE(m->parse()) << name;
    return m;
}

std::unique_ptr<Module> loadGlsl(const std::string &name) {
    auto m = std::make_unique<Module>(spirv_test::compileGlsl(spirv_test::dataPath(name)));
    EXPECT_TRUE(m->parse()) << name;
    return m;
}

// Wraps each value as a one-word list. The optimiser receives the bare 32-bit pattern; the extra
// flag set in some SpecValue rows is not passed on.
std::vector<DLR::SpirvSpecConstant> toConstants(const std::vector<SpecValue> &values) {
    std::vector<DLR::SpirvSpecConstant> constants;
    for (const SpecValue &v : values) {
        constants.push_back({v.specId, {v.value}});
    }
    return constants;
}

// Runs the optimiser and also validates its output, so a test that goes through here fails on an
// invalid module even if its own checks would pass. The disassembly is produced only when that
// validation fails.
std::vector<uint8_t> optimize(const Module &m, const std::vector<SpecValue> &values, bool removeDeadCode = true) {
    const auto constants = toConstants(values);
    std::vector<uint8_t> out;
    EXPECT_TRUE(DLR::SpirvOptimizer::run(m.shader, constants.data(), static_cast<uint32_t>(constants.size()), out,
                                         removeDeadCode));
    const std::string problems = spirv_test::validate(out);
    EXPECT_EQ(problems, "") << spirv_test::disassemble(out);
    return out;
}

// The pointer refers into the vector passed in, so callers keep the decoded list in a named
// variable for as long as they use the result.
const Inst *findFirst(const std::vector<Inst> &insts, uint32_t opcode) {
    for (const Inst &inst : insts) {
        if (inst.opcode == opcode) {
            return &inst;
        }
    }
    return nullptr;
}

int countOf(const std::vector<Inst> &insts, uint32_t opcode) {
    int n = 0;
    for (const Inst &inst : insts) {
        n += inst.opcode == opcode;
    }
    return n;
}

bool hasLabel(const std::vector<Inst> &insts, uint32_t id) {
    for (const Inst &inst : insts) {
        if (inst.opcode == kOpLabel && inst.words[1] == id) {
            return true;
        }
    }
    return false;
}

// Accepts the specialisable and the plain form, since patching turns the first into the second
// under the same id. Boolean constants have other opcodes and are not found.
bool hasConstant(const std::vector<Inst> &insts, uint32_t id) {
    for (const Inst &inst : insts) {
        if ((inst.opcode == kOpConstant || inst.opcode == kOpSpecConstant) && inst.words[2] == id) {
            return true;
        }
    }
    return false;
}

// Returns the first one-word constant with these bits, whatever its type, or 0 if there is none.
// Callers must check for 0 before using it to show that something is absent.
uint32_t constantWithValue(const std::vector<Inst> &insts, uint32_t value) {
    for (const Inst &inst : insts) {
        if (inst.opcode == kOpConstant && inst.words.size() == 4 && inst.words[3] == value) {
            return inst.words[2];
        }
    }
    return 0;
}

// Header words followed by instructions.
std::vector<uint32_t> moduleWords(uint32_t bound, std::vector<uint32_t> body, uint32_t version = 0x10000) {
    // The header is magic number, version, generator, id bound and a reserved zero. The bound is
    // exclusive: with 8, the valid ids are 1 to 7.
    std::vector<uint32_t> words = {0x07230203, version, 0, bound, 0};
    words.insert(words.end(), body.begin(), body.end());
    return words;
}

// inst(4, 43), an OpConstant of four words, gives 0x0004002B. The count includes this first word.
constexpr uint32_t inst(uint32_t wordCount, uint32_t opcode) {
    return (wordCount << 16) | opcode;
}

// Takes the byte size separately from the words so that a test can claim fewer bytes than the
// vector holds. The capture must surround the parse alone, as the returned text is compared in
// full.
std::string parseMessage(const std::vector<uint32_t> &words, size_t byteSize, bool *ok) {
    DLR::SpirvShader shader;
    testing::internal::CaptureStderr();
    *ok = shader.parse(words.data(), byteSize);
    return testing::internal::GetCapturedStderr();
}

TEST(SpirvOptimizer, HeaderChecks) {
    // Sixteen bytes are one word short of the header. The bad magic is the right one with its
    // bytes reversed, so a module of the opposite byte order is refused. Versions 0x10600 and
    // 0x10700 lie on either side of the accepted limit.
    const struct {
        const char *what;
        std::vector<uint32_t> words;
        size_t byteSize;
        bool ok;
        const char *message;
    } cases[] = {
        {"16 bytes", moduleWords(1, {}), 16, false, "Not enough words in SPIR-V.\n"},
        {"bad magic", {0x03022307, 0x10000, 0, 1, 0}, 20, false, "Invalid SPIR-V Magic Number on header.\n"},
        {"version 1.6", moduleWords(1, {}, 0x10600), 20, true, ""},
        {"version 1.7", moduleWords(1, {}, 0x10700), 20, false,
         "SPIR-V Version is too new for the library. Max version for the library is 0x10600.\n"},
    };
    for (const auto &c : cases) {
        bool ok = false;
        EXPECT_EQ(parseMessage(c.words, c.byteSize, &ok), c.message) << c.what;
        EXPECT_EQ(ok, c.ok) << c.what;
    }
}

// An empty body is valid input, and a null constant list is accepted together with a count of 0.
// The bound of 7 must come through unchanged although no id is used.
TEST(SpirvOptimizer, HeaderAloneEmitsHeader) {
    Module m(moduleWords(7, {}));
    ASSERT_TRUE(m.parse());
    for (const bool removeDeadCode : {false, true}) {
        std::vector<uint8_t> out;
        ASSERT_TRUE(DLR::SpirvOptimizer::run(m.shader, nullptr, 0, out, removeDeadCode));
        ASSERT_EQ(out.size(), 20u);
        EXPECT_EQ(std::memcmp(out.data(), m.words.data(), 20), 0);
    }
}

// Input that the module's own tools never make must fail cleanly.
TEST(SpirvOptimizer, MalformedModulesFailCleanly) {
    // An unsigned 32-bit integer type with id 1. It fills words 5 to 8, so an instruction passed
    // to with() starts at word 9, the position named in the message for too few words.
    const uint32_t typeInt[] = {inst(4, 21), 1, 32, 0};
    auto with = [&](std::vector<uint32_t> tail) {
        std::vector<uint32_t> body(std::begin(typeInt), std::end(typeInt));
        body.insert(body.end(), tail.begin(), tail.end());
        return moduleWords(8, body);
    };
    // The bound is 8 in all rows but one, which separates two kinds of bad id: 8, 9 and 12 lie
    // outside the range, while 3, 6 and 7 lie inside it but have no definition. Both must be
    // caught before the id is used to look something up.
    const struct {
        const char *what;
        std::vector<uint32_t> words;
        const char *message;
    } cases[] = {
        {"word count 0", moduleWords(8, {inst(0, 17), 1}), "SPIR-V Parsing error. Instruction at word 5 has a word count of 0.\n"},
        {"longer than the module", moduleWords(8, {inst(3, 17), 1}),
         "SPIR-V Parsing error. Instruction at word 5 runs past the end of the module.\n"},
        {"fewer words than the opcode needs", with({inst(2, 128), 1}),
         "SPIR-V Parsing error. Instruction at word 9 has too few words.\n"},
        {"absurd bound", moduleWords(0xFFFFFFFF, {}), "SPIR-V Parsing error. Invalid ID bound: 4294967295.\n"},
        {"result id beyond the bound", with({inst(4, kOpConstant), 1, 8, 5}), "SPIR-V Parsing error. Invalid Result ID: 8.\n"},
        {"type id beyond the bound", with({inst(4, kOpConstant), 9, 2, 5}), "SPIR-V Parsing error. Invalid Type ID: 9.\n"},
        {"undefined type", with({inst(4, kOpConstant), 3, 2, 5}), "SPIR-V Parsing error. Result 3 is not valid.\n"},
        {"operand beyond the bound", with({inst(4, 23), 3, 12, 4}),
         "SPIR-V Parsing error. Invalid Operand ID: 12.\n"},
        {"branch to nowhere", with({inst(2, kOpBranch), 6}), "SPIR-V Parsing error. Invalid Operand ID: 6.\n"},
        {"phi parent undefined", with({inst(4, kOpConstant), 1, 2, 5, inst(5, kOpPhi), 1, 3, 2, 7}),
         "SPIR-V Parsing error. Invalid Parent ID: 7.\n"},
        {"phi with half a pair", with({inst(4, kOpConstant), 1, 2, 5, inst(4, kOpPhi), 1, 3, 2}),
         "SPIR-V Parsing error. OpPhi with an incomplete pair.\n"},
        {"huge SpecId", with({inst(4, kOpSpecConstant), 1, 2, 5, inst(4, kOpDecorate), 2, kSpecIdDecoration, 0xFFFFFFFF}),
         "SPIR-V Parsing error. SpecId 4294967295 is too large.\n"},
    };
    for (const auto &c : cases) {
        bool ok = true;
        EXPECT_EQ(parseMessage(c.words, c.words.size() * 4, &ok), c.message) << c.what;
        EXPECT_FALSE(ok) << c.what;
    }

    // A shader whose parse failed is refused by the optimiser.
    DLR::SpirvShader shader;
    // A word count of 0 makes the parse fail. The capture covers the optimiser call as well, so
    // the messages of both stay out of the test output.
    const auto words = with({inst(0, 17)});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(shader.parse(words.data(), words.size() * 4));
    std::vector<uint8_t> out;
    EXPECT_FALSE(DLR::SpirvOptimizer::run(shader, nullptr, 0, out, true));
    testing::internal::GetCapturedStderr();
}

TEST(SpirvOptimizer, UnsupportedOpcodeNamedFromTheGrammar) {
    const auto words = spirv_test::assembleFile(spirv_test::dataPath("atomic.spvasm"));
    bool ok = true;
    EXPECT_EQ(parseMessage(words, words.size() * 4, &ok), "OpAtomicIAdd is not supported yet.\n");
    EXPECT_FALSE(ok);
}

// Parsing sorts instructions by their dependencies, and a phi fed from the loop's back edge
// depends on itself, so no order exists. Loops as such are accepted: loop_in_branch.frag below
// parses and is optimised.
TEST(SpirvOptimizer, LoopCarriedPhiIsACycle) {
    const auto words = spirv_test::assembleFile(spirv_test::dataPath("loop_phi.spvasm"));
    bool ok = true;
    EXPECT_EQ(parseMessage(words, words.size() * 4, &ok),
              "Sorting shader failed, possibly due to a cyclic dependency in the instruction graph (possibly from loop "
              "operations).\n");
    EXPECT_FALSE(ok);
}

// Folding a switch replaces its selector with a plain integer constant already in the module, and
// parse() looks for one in advance. Here the sole integer constant is a specialisation constant,
// which does not qualify, so the module is refused before any value is given.
TEST(SpirvOptimizer, SwitchNeedsAnIntegerConstant) {
    const auto words = spirv_test::assembleText(R"(
               OpCapability Shader
               OpMemoryModel Logical GLSL450
               OpEntryPoint Fragment %main "main"
               OpExecutionMode %main OriginUpperLeft
       %void = OpTypeVoid
     %fnvoid = OpTypeFunction %void
       %uint = OpTypeInt 32 0
        %sel = OpSpecConstant %uint 0
       %main = OpFunction %void None %fnvoid
      %entry = OpLabel
               OpSelectionMerge %merge None
               OpSwitch %sel %merge
      %merge = OpLabel
               OpReturn
               OpFunctionEnd
)");
    bool ok = true;
    EXPECT_EQ(parseMessage(words, words.size() * 4, &ok),
              "Unable to find an OpConstantInt to use as replacement for switches. Adding this instruction "
              "automatically is not supported yet.\n");
    EXPECT_FALSE(ok);
}

TEST(SpirvOptimizer, PatchErrors) {
    auto m = loadAsm("selection.spvasm");
    std::vector<uint8_t> out;
    // Two words for a constant that holds one. The size is checked when patching, as the shader
    // itself parsed without trouble.
    const DLR::SpirvSpecConstant tooMany[] = {{0, {1, 2}}};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(DLR::SpirvOptimizer::run(m->shader, tooMany, 1, out, true));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Optimization error. Value count for specialization constant 0 differs from the expected size.\n");

    const auto words = spirv_test::assembleText(R"(
               OpCapability Shader
               OpMemoryModel Logical GLSL450
               OpDecorate %c SpecId 3
       %uint = OpTypeInt 32 0
          %c = OpConstant %uint 5
)");
    // A SpecId placed on an ordinary OpConstant gets through the parser, which does not validate
    // the module. The optimiser then refuses to patch opcode 43, because it is not a
    // specialisation constant.
    Module plain(words);
    ASSERT_TRUE(plain.parse());
    const DLR::SpirvSpecConstant one[] = {{3, {1}}};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(DLR::SpirvOptimizer::run(plain.shader, one, 1, out, true));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Optimization error. Can't patch opCode 43.\n");
}

TEST(SpirvOptimizer, FoldedSelectionLeavesOneBranch) {
    auto m = loadAsm("selection.spvasm");
    const auto before = m->insts();
    const Inst *branch = findFirst(before, kOpBranchConditional);
    ASSERT_NE(branch, nullptr);
    // words[1] is the condition, followed by the true and the false label.
    const uint32_t thenLabel = branch->words[2], elseLabel = branch->words[3];
    const uint32_t mode = m->specConstantId(0), other = m->specConstantId(1);

    // SpecId 2 is not declared and is skipped; 1 is patched and used only by
    // the else block.
    for (const uint32_t value : {3u, 5u}) {
        // SpecId 0 decides the selection: 3 takes the then block and 5 the else block. The values
        // are deliberately out of order and include an undeclared id, neither of which may matter.
        const auto after = decode(optimize(*m, {{2, 99}, {0, value}, {1, 40}}));
        const uint32_t taken = value == 3 ? thenLabel : elseLabel;
        const uint32_t dropped = value == 3 ? elseLabel : thenLabel;

        EXPECT_EQ(countOf(after, kOpBranchConditional), 0);
        EXPECT_EQ(countOf(after, kOpSelectionMerge), 0);
        EXPECT_EQ(countOf(after, kOpName), 0);
        EXPECT_EQ(countOf(after, kOpSource), 0);
        EXPECT_FALSE(hasLabel(after, dropped));
        // The entry block is its label and the new branch: the comparison and
        // the constant only it used are gone.
        for (size_t i = 0; i + 1 < after.size(); i++) {
            // Recognises the entry block by its shape: a label followed directly by a branch,
            // excluding the two selectable blocks, which may have the same shape once emptied.
            if (after[i].opcode == kOpLabel && after[i + 1].opcode == kOpBranch &&
                after[i].words[1] != thenLabel && after[i].words[1] != elseLabel) {
                EXPECT_EQ(after[i + 1].words[1], taken);
            }
        }
        EXPECT_EQ(countOf(after, 170 /* OpIEqual */), 0);
        // SpecId decorations of patched constants go; the others stay.
        int specIds = 0;
        // SpecIds 0 and 1 were given values, so their decorations must be gone; an id that is no
        // longer specialisable must not carry one.
        for (const Inst &i : after) {
            specIds += i.opcode == kOpDecorate && i.words[2] == kSpecIdDecoration;
        }
        EXPECT_EQ(specIds, 1) << "only SpecId 4 is left";
        const int relaxed = [&] {
            int n = 0;
            for (const Inst &i : after) {
                n += i.opcode == kOpDecorate && i.words[2] == 0; // RelaxedPrecision of the else block's sum
            }
            return n;
        }();
        EXPECT_EQ(relaxed, value == 3 ? 0 : 1);
        // A constant used only in the dropped block goes with it; the patched
        // constants stay, as their decorations held a use.
        const uint32_t onlyInDropped = constantWithValue(before, value == 3 ? 20 : 10);
        // Without this check an id of 0 would make the absence test below pass for nothing. The
        // value 20 belongs to the else block and 10 to the then block, so a mode of 3 must remove
        // 20.
        ASSERT_NE(onlyInDropped, 0u);
        EXPECT_FALSE(hasConstant(after, onlyInDropped));
        EXPECT_TRUE(hasConstant(after, mode));
        EXPECT_TRUE(hasConstant(after, other));
    }
}

// A loop in a folded-away branch goes with the branch (its back edge does not
// keep it); a loop in the taken branch stays.
TEST(SpirvOptimizer, LoopInADroppedBranchGoesWithIt) {
    auto m = loadGlsl("loop_in_branch.frag");
    // With 6 the whole branch goes, so neither the selection nor the loop's test is left. With 7
    // the selection folds as well, and the one remaining conditional is inside the loop.
    const auto dropped = decode(optimize(*m, {{0, 6}}));
    EXPECT_EQ(countOf(dropped, kOpBranchConditional), 0);
    const auto kept = decode(optimize(*m, {{0, 7}}));
    EXPECT_EQ(countOf(kept, kOpBranchConditional), 1) << "the loop's own test stays";
}

// Giving SpecId 1 alone says nothing about the condition, which depends on SpecId 0. The blocks
// and choices stay as they were, and of the three specialisation constants the two without a value
// remain specialisable.
TEST(SpirvOptimizer, UnknownConstantKeepsBothBranches) {
    auto m = loadAsm("selection.spvasm");
    const auto after = decode(optimize(*m, {{1, 3}}));
    EXPECT_EQ(flowOf(after), flowOf(m->insts()));
    EXPECT_EQ(countOf(after, kOpSpecConstant), 2);
}

TEST(SpirvOptimizer, FoldedSwitchKeepsNoCases) {
    auto m = loadAsm("switch.spvasm");
    const auto before = m->insts();
    const Inst *sw = findFirst(before, kOpSwitch);
    ASSERT_NE(sw, nullptr);
    // words[1] is the selector and words[2] the default label; after that come pairs of a literal
    // and its label, so the labels sit at even positions.
    const uint32_t defaultLabel = sw->words[2], case1 = sw->words[4], case2 = sw->words[6];
    // Values 2 and 3 share one label. Both 7 and 0 match no case and must reach the default block.
    const struct {
        uint32_t value;
        uint32_t chosen;
    } cases[] = {{1, case1}, {2, case2}, {3, case2}, {7, defaultLabel}, {0, defaultLabel}};
    for (const auto &c : cases) {
        const auto after = decode(optimize(*m, {{0, c.value}}));
        const Inst *folded = findFirst(after, kOpSwitch);
        ASSERT_NE(folded, nullptr);
        // Unlike a folded conditional, a switch is not turned into a plain branch. It shrinks to
        // selector and default, with the chosen label as the default, and so it still needs its
        // merge instruction. For value 2 the three words are the header, the replacement constant
        // and the label of case 2.
        EXPECT_EQ(folded->words.size(), 3u) << c.value;
        EXPECT_EQ(folded->words[1], m->shader.switchSelectorConstant) << c.value;
        EXPECT_EQ(folded->words[2], c.chosen) << c.value;
        EXPECT_EQ(countOf(after, kOpSelectionMerge), 1) << "the merge instruction is kept";
        for (const uint32_t label : {defaultLabel, case1, case2}) {
            EXPECT_EQ(hasLabel(after, label), label == c.chosen) << c.value << " label " << label;
        }
    }
}

TEST(SpirvOptimizer, PhiOfAFoldedSelectionBecomesItsValue) {
    auto m = loadAsm("phi.spvasm");
    const auto before = m->insts();
    const Inst *second = nullptr;
    for (const Inst &i : before) {
        if (i.opcode == kOpBranchConditional) {
            // No break, so the last conditional branch in the module is the one kept. It is the
            // selection that tests the phi.
            second = &i;
        }
    }
    ASSERT_NE(second, nullptr);
    const uint32_t a = second->words[2], b = second->words[3];
    for (const uint32_t mode : {0u, 9u}) {
        const auto after = decode(optimize(*m, {{0, mode}}));
        const Inst *phi = findFirst(after, kOpPhi);
        ASSERT_NE(phi, nullptr);
        // Header, type, result and a single value and parent pair: the pair from the dropped block
        // has been removed, while the phi itself remains.
        EXPECT_EQ(phi->words.size(), 5u);
        EXPECT_EQ(countOf(after, kOpBranchConditional), 0) << "the phi's value decided the second selection";
        // A mode below 4 leads to a, anything else to b. The values 0 and 9 fall on either side.
        EXPECT_EQ(hasLabel(after, a), mode < 4);
        EXPECT_EQ(hasLabel(after, b), mode >= 4);
    }
}

// Division by zero and INT_MIN / -1 have no defined result: they stay unfolded.
TEST(SpirvOptimizer, DivisionsWithoutAResultAreNotConstant) {
    auto m = loadAsm("division.spvasm");
    const struct {
        uint32_t num, den;
        int choicesLeft;
    } cases[] = {
        {7, 2, 0},                     // 3 and 3: both fold
        {1, 0, 2},                     // both divide by zero
        {0x80000000u, 0xFFFFFFFFu, 1}, // the signed one overflows; unsigned gives 0
        {0xFFFFFFF7u, 0xFFFFFFFDu, 0}, // -9 / -3 = 3 signed, 0 unsigned
    };
    for (const auto &c : cases) {
        // The same operands go to both divisions in the fixture, one signed and one unsigned. A
        // division without a result leaves its branch in place, so the number of choices left
        // tells how many did not fold.
        const auto after = decode(optimize(*m, {{0, c.num}, {1, c.den}, {2, c.num}, {3, c.den}}));
        EXPECT_EQ(flowOf(after).choices, c.choicesLeft) << c.num << " / " << c.den;
    }
}

// Without dead-code removal only the patched words and the SpecId decorations
// of the patched constants differ from the input.
TEST(SpirvOptimizer, WithoutDeadCodeRemovalOnlyPatchesChange) {
    const struct {
        const char *file;
        bool glsl;
        std::vector<SpecValue> values;
    } cases[] = {
        {"selection.spvasm", false, {{0, 3}, {4, 0xABCD}}},
        {"branches.frag", true, {{1, 5}}},
    };
    for (const auto &c : cases) {
        auto m = c.glsl ? loadGlsl(c.file) : loadAsm(c.file);
        // The expected module is built by hand from the input: the header as it is, then
        // instruction after instruction with the patches applied.
        std::vector<uint32_t> expected(m->words.begin(), m->words.begin() + 5);
        std::set<uint32_t> patchedIds;
        for (const SpecValue &v : c.values) {
            patchedIds.insert(m->specConstantId(v.specId));
        }
        // Taken by value because the patch below edits the words.
        for (Inst inst : m->insts()) {
            if (inst.opcode == kOpDecorate && inst.words[2] == kSpecIdDecoration && patchedIds.count(inst.words[1])) {
                continue;
            }
            if (inst.opcode == kOpSpecConstant && patchedIds.count(inst.words[2])) {
                // Swaps the opcode and keeps the word count, as both forms have the same layout:
                // 0x00040032 becomes 0x0004002B. The type and result id stay where they are, so
                // uses of the constant need no change.
                inst.words[0] = (inst.words[0] & 0xFFFF0000u) | kOpConstant;
                for (const SpecValue &v : c.values) {
                    if (m->specConstantId(v.specId) == inst.words[2]) {
                        inst.words[3] = v.value;
                    }
                }
            }
            expected.insert(expected.end(), inst.words.begin(), inst.words.end());
        }
        const auto out = optimize(*m, c.values, false);
        // The sizes must match before the comparison below, which reads that many bytes from both
        // buffers.
        ASSERT_EQ(out.size(), expected.size() * 4) << c.file;
        EXPECT_EQ(std::memcmp(out.data(), expected.data(), out.size()), 0) << c.file;
    }
}

// Each fixture, specialised by us and by spirv-opt, keeps the same blocks and
// the same remaining choices. Every constant is given: spirv-opt freezes the
// ones left out at their defaults, where we keep them specialisable.
TEST(SpirvOptimizer, AgreesWithSpirvOpt) {
    // The value sets cover both sides of a selection, the matching and default cases of a switch,
    // and signed operands. The flag after some values is for the reference tool; the optimiser
    // sees just the bits.
    const struct {
        const char *file;
        bool glsl;
        std::vector<std::vector<SpecValue>> valueSets;
    } cases[] = {
        {"selection.spvasm", false, {{{0, 3}, {1, 1}, {4, 2}}, {{0, 4}, {1, 5}, {4, 2}}}},
        {"switch.spvasm", false, {{{0, 1}}, {{0, 2}}, {{0, 3}}, {{0, 9}}}},
        {"phi.spvasm", false, {{{0, 0}}, {{0, 4}}}},
        {"division.spvasm", false, {{{0, 7}, {1, 2}, {2, 7}, {3, 2}}, {{0, 0xFFFFFFF7u, true}, {1, 0xFFFFFFFDu, true}, {2, 9}, {3, 4}}}},
        {"branches.frag", true, {{{0, 8}, {1, 0}}, {{0, 0}, {1, 1}}, {{0, 9}, {1, 6}}, {{0, 0}, {1, 4}}}},
        {"logic.frag", true,
         {{{0, 5}, {1, 1u << 20}, {2, 0}},
          {{0, 3}, {1, 1u << 20}, {2, 0xFFFFFFFCu, true}},
          {{0, 5}, {1, 2u << 20}, {2, 3}},
          {{0, 0}, {1, 0}, {2, 0}},
          {{0, 12}, {1, 3u << 20}, {2, 1}}}},
    };
    for (const auto &c : cases) {
        auto m = c.glsl ? loadGlsl(c.file) : loadAsm(c.file);
        for (const auto &values : c.valueSets) {
            const Flow ours = flowOf(decode(optimize(*m, values)));
            const auto reference = spirv_test::referenceSpecialize(m->words, values);
            const Flow theirs = flowOf(decode(reference.data(), reference.size()));
            // Comparing flows instead of bytes leaves the two tools free to differ in constants,
            // decorations or how a folded branch is written.
            EXPECT_EQ(ours, theirs) << c.file << " with " << values.size() << " values, first " << values[0].specId
                                    << ":" << values[0].value;
        }
    }
}

TEST(SpirvOptimizer, SpecIdListedTwiceTakesTheLastValue) {
    auto m = loadAsm("selection.spvasm");
    // The first value alone would take the else block and the second takes the then block, so
    // equal flows show that the later entry replaced the earlier one.
    const auto twice = decode(optimize(*m, {{0, 5}, {0, 3}}));
    const auto once = decode(optimize(*m, {{0, 3}}));
    EXPECT_EQ(flowOf(twice), flowOf(once));
}

TEST(SpirvOptimizer, ReparseClearsThePreviousModule) {
    auto first = spirv_test::assembleFile(spirv_test::dataPath("switch.spvasm"));
    auto second = spirv_test::assembleFile(spirv_test::dataPath("selection.spvasm"));
    // The shader refers to the words it parsed, so both vectors are kept alive for the whole test.
    // Module gets its own copy of the second.
    DLR::SpirvShader shader;
    ASSERT_TRUE(shader.parse(first.data(), first.size() * 4));
    ASSERT_TRUE(shader.parse(second.data(), second.size() * 4));
    Module fresh(second);
    ASSERT_TRUE(fresh.parse());
    EXPECT_EQ(shader.instructions.size(), fresh.shader.instructions.size());
    EXPECT_EQ(shader.instructionOrder, fresh.shader.instructionOrder);
    // The fixture declares three SpecIds, the highest being 4. A size of 5 fits a table indexed by
    // SpecId, not a count of the declared ones. This also shows why a huge SpecId is refused while
    // parsing.
    EXPECT_EQ(shader.specializations.size(), 5u);
    EXPECT_EQ(shader.switchSelectorConstant, fresh.shader.switchSelectorConstant);
}

} // namespace

namespace {

// One operation on two specialised constants a and b (and their truth values
// ba, bb), compared with the expected result; the selection folds to its then
// block exactly when the optimiser computed that result.
TEST(SpirvOptimizer, EvaluatesIntegerAndLogicalOperations) {
    // Several rows sit on edge cases. 0x10000 * 0x10001 keeps its low 32 bits, 65536. Shift counts
    // wrap at 32, so 33 shifts by 1 and 35 by 3, turning 1 into 8. Signed division truncates
    // towards zero, so -7 / 2 is -3. Truth values compare by being nonzero: 3 and 9 are logically
    // equal.
    const struct {
        const char *typeA, *typeB; // "uint" or "int"
        const char *operation;     // defines %r
        const char *resultType;    // "uint", "int" or "bool"
        uint32_t a, b;
        const char *expected; // literal, or "true"/"false"
    } cases[] = {
        {"uint", "uint", "OpIAdd %uint %a %b", "uint", 0xFFFFFFFFu, 2, "1"},
        {"uint", "uint", "OpISub %uint %a %b", "uint", 1, 2, "4294967295"},
        {"uint", "uint", "OpIMul %uint %a %b", "uint", 0x10000, 0x10001, "65536"},
        {"uint", "uint", "OpUDiv %uint %a %b", "uint", 7, 2, "3"},
        {"int", "int", "OpSDiv %int %a %b", "int", static_cast<uint32_t>(-7), 2, "-3"},
        {"uint", "uint", "OpShiftRightLogical %uint %a %b", "uint", 0x80000000u, 33, "1073741824"},
        {"int", "uint", "OpShiftRightArithmetic %int %a %b", "int", 0x80000000u, 4, "-134217728"},
        {"uint", "uint", "OpShiftLeftLogical %uint %a %b", "uint", 1, 35, "8"},
        {"uint", "uint", "OpBitwiseOr %uint %a %b", "uint", 0xF0, 0x0F, "255"},
        {"uint", "uint", "OpBitwiseXor %uint %a %b", "uint", 0xFF, 0x0F, "240"},
        {"uint", "uint", "OpBitwiseAnd %uint %a %b", "uint", 0xFF, 0x3C, "60"},
        {"uint", "uint", "OpNot %uint %a", "uint", 0x0F0F0F0Fu, 0, "4042322160"},
        {"uint", "uint", "OpBitcast %int %a", "int", 0xFFFFFFFFu, 0, "-1"},
        {"uint", "uint", "OpIEqual %bool %a %b", "bool", 4, 4, "true"},
        {"uint", "uint", "OpINotEqual %bool %a %b", "bool", 4, 4, "false"},
        {"uint", "uint", "OpUGreaterThan %bool %a %b", "bool", 0xFFFFFFFFu, 1, "true"},
        {"uint", "uint", "OpUGreaterThanEqual %bool %a %b", "bool", 1, 2, "false"},
        {"uint", "uint", "OpULessThan %bool %a %b", "bool", 1, 0xFFFFFFFFu, "true"},
        {"uint", "uint", "OpULessThanEqual %bool %a %b", "bool", 5, 5, "true"},
        {"int", "int", "OpSGreaterThan %bool %a %b", "bool", 0xFFFFFFFFu, 1, "false"},
        {"int", "int", "OpSGreaterThanEqual %bool %a %b", "bool", 0xFFFFFFFEu, 0xFFFFFFFEu, "true"},
        {"int", "int", "OpSLessThan %bool %a %b", "bool", 0xFFFFFFFEu, 0xFFFFFFFFu, "true"},
        {"int", "int", "OpSLessThanEqual %bool %a %b", "bool", 3, 0x80000000u, "false"},
        {"uint", "uint", "OpLogicalOr %bool %ba %bb", "bool", 0, 9, "true"},
        {"uint", "uint", "OpLogicalAnd %bool %ba %bb", "bool", 0, 9, "false"},
        {"uint", "uint", "OpLogicalEqual %bool %ba %bb", "bool", 3, 9, "true"},
        {"uint", "uint", "OpLogicalNotEqual %bool %ba %bb", "bool", 3, 9, "false"},
        {"uint", "uint", "OpLogicalNot %bool %ba", "bool", 0, 0, "true"},
        {"uint", "uint", "OpSelect %uint %ba %a %b", "uint", 0, 77, "77"},
        {"uint", "uint", "OpSelect %uint %bb %a %b", "uint", 12, 77, "12"},
    };
    for (const auto &c : cases) {
        const std::string resultType = c.resultType;
        // Boolean results need a boolean expected constant and OpLogicalEqual, because OpIEqual
        // takes integers.
        const bool isBool = resultType == "bool";
        // The shader computes %r, compares it with %expect and stores in the then block if they
        // match. The false target is the merge block itself, so a wrong result leaves no then
        // label behind. Both constants start at 0 and get their real values through optimize().
        const std::string text = std::string(R"(
               OpCapability Shader
               OpMemoryModel Logical GLSL450
               OpEntryPoint Fragment %main "main" %out
               OpExecutionMode %main OriginUpperLeft
               OpDecorate %out Location 0
               OpDecorate %out Flat
               OpDecorate %a SpecId 0
               OpDecorate %b SpecId 1
       %void = OpTypeVoid
     %fnvoid = OpTypeFunction %void
       %uint = OpTypeInt 32 0
        %int = OpTypeInt 32 1
       %bool = OpTypeBool
    %ptr_out = OpTypePointer Output %uint
        %out = OpVariable %ptr_out Output
      %uzero = OpConstant %uint 0
      %izero = OpConstant %int 0
        %u10 = OpConstant %uint 10
          %a = OpSpecConstant %)") + c.typeA + R"( 0
          %b = OpSpecConstant %)" + c.typeB + R"( 0
     %expect = )" + (isBool ? std::string(c.expected) == "true" ? "OpConstantTrue %bool" : "OpConstantFalse %bool"
                             : "OpConstant %" + resultType + " " + c.expected) + R"(
       %main = OpFunction %void None %fnvoid
      %entry = OpLabel
         %ba = OpINotEqual %bool %a %)" + (std::string(c.typeA) == "int" ? "izero" : "uzero") + R"(
         %bb = OpINotEqual %bool %b %)" + (std::string(c.typeB) == "int" ? "izero" : "uzero") + R"(
          %r = )" + c.operation + R"(
          %c = )" + (isBool ? "OpLogicalEqual" : "OpIEqual") + R"( %bool %r %expect
               OpSelectionMerge %merge None
               OpBranchConditional %c %then %merge
       %then = OpLabel
               OpStore %out %u10
               OpBranch %merge
      %merge = OpLabel
               OpReturn
               OpFunctionEnd
)";
        Module m(spirv_test::assembleText(text));
        ASSERT_TRUE(m.parse()) << c.operation;
        const std::vector<Inst> before = m.insts();
        const Inst *branch = findFirst(before, kOpBranchConditional);
        ASSERT_NE(branch, nullptr);
        const uint32_t thenLabel = branch->words[2];
        const auto after = decode(optimize(m, {{0, c.a}, {1, c.b}}));
        // A remaining branch means the operation was not folded at all. If this passes and the
        // next check fails, it was folded to the wrong value.
        EXPECT_EQ(countOf(after, kOpBranchConditional), 0) << c.operation;
        EXPECT_TRUE(hasLabel(after, thenLabel)) << c.operation << " of " << c.a << ", " << c.b;
    }
}

} // namespace

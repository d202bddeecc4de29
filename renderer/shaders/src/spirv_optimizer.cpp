/*
 * Specialises SPIR-V: parsing turns a module into instructions, a dependency graph and an
 * evaluation order, and a run then edits a copy of its words. A run patches constants, follows the
 * order to find constant values and folds branches and switches on them. The in-degrees of labels
 * and out-degrees of results serve as counts that tell when a block or value can go. Removed words
 * are overwritten with a marker and stay in place until emit closes the gaps, so instruction
 * indices hold for the whole run.
 */
#include "dlr/shaders/spirv_optimizer.h"

#include "spirv_opcode_table.h"

#include <spirv/unified1/spirv.hpp11>

#include <algorithm>
#include <array>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace DLR {

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;
// Marks a removed word. As a first word it would mean opcode 65535, which isSupported refuses, so
// it cannot be mistaken for a live instruction.
constexpr uint32_t kDeletedWord = 0xFFFFFFFFu;
constexpr uint32_t kMagic = 0x07230203u;
constexpr uint32_t kMaxVersion = 0x10600u;
constexpr uint32_t kHeaderWords = 5;
// Largest id bound a module may declare, and the SpecIds we index directly.
constexpr uint32_t kMaxBound = 0x3FFFFFu;
// specializations is a vector indexed by SpecId, so this bounds its size at 65536 entries.
constexpr uint32_t kMaxSpecId = 0xFFFFu;

constexpr uint32_t op(spv::Op o) {
    return static_cast<uint32_t>(o);
}

// A first word packs the length in words above the opcode: 0x0004002B is a four-word instruction
// with opcode 43, OpConstant.
constexpr uint32_t opcodeOf(uint32_t word) {
    return word & 0xFFFFu;
}

constexpr uint32_t wordCountOf(uint32_t word) {
    return word >> 16;
}

// Opcodes below 512 are looked up in a table built on the first call; higher ones need a binary
// search, which relies on kOpcodes being sorted by opcode. Unknown opcodes give null.
const spirv_grammar::OpcodeInfo *findOpcode(uint32_t opcode) {
    constexpr size_t denseSize = 512;
    static const std::array<const spirv_grammar::OpcodeInfo *, denseSize> dense = [] {
        std::array<const spirv_grammar::OpcodeInfo *, denseSize> table{};
        for (const auto &info : spirv_grammar::kOpcodes) {
            if (info.opcode < denseSize) {
                table[info.opcode] = &info;
            }
        }
        return table;
    }();
    if (opcode < denseSize) {
        return dense[opcode];
    }
    const auto *begin = std::begin(spirv_grammar::kOpcodes);
    const auto *end = std::end(spirv_grammar::kOpcodes);
    const auto *it = std::lower_bound(begin, end, opcode,
                                      [](const spirv_grammar::OpcodeInfo &info, uint32_t value) { return info.opcode < value; });
    return (it != end && it->opcode == opcode) ? it : nullptr;
}

std::string opcodeName(uint32_t opcode) {
    const auto *info = findOpcode(opcode);
    return info != nullptr ? std::string(info->name) : "Op" + std::to_string(opcode);
}

bool hasResult(uint32_t opcode) {
    const auto *info = findOpcode(opcode);
    return info != nullptr && info->hasResult != 0;
}

bool hasResultType(uint32_t opcode) {
    const auto *info = findOpcode(opcode);
    return info != nullptr && info->hasResultType != 0;
}

constexpr bool inRange(uint32_t v, uint32_t lo, uint32_t hi) {
    return v >= lo && v <= hi;
}

// buildGraph refuses a module with an opcode outside this list. An opcode added here that uses ids
// also needs its entry in operandLayout and, if it names blocks, in forEachLabel; otherwise its
// uses go uncounted and what it depends on can be deleted under it.
bool isSupported(uint32_t o) {
    switch (o) {
    case 1: case 3: case 5: case 6: case 10: case 11: case 12: case 14: case 15: case 16: case 17:
    case 32: case 33: case 41: case 42: case 43: case 44: case 46: case 50:
    case 59: case 61: case 62: case 65: case 71: case 72:
    case 103: case 106: case 124: case 154: case 155: case 400:
        return true;
    default:
        return inRange(o, 19, 30) || inRange(o, 54, 57) || inRange(o, 79, 84) || inRange(o, 86, 100) ||
               inRange(o, 109, 112) || inRange(o, 126, 152) || inRange(o, 164, 191) || inRange(o, 194, 205) ||
               inRange(o, 207, 209) || inRange(o, 245, 255);
    }
}

bool isTerminator(uint32_t o) {
    switch (static_cast<spv::Op>(o)) {
    case spv::Op::OpBranch:
    case spv::Op::OpBranchConditional:
    case spv::Op::OpSwitch:
    case spv::Op::OpKill:
    case spv::Op::OpReturn:
    case spv::Op::OpReturnValue:
    case spv::Op::OpUnreachable:
        return true;
    default:
        return false;
    }
}

// Where the id operands of an instruction sit.
struct OperandLayout {
    uint32_t first = 0;      // 0: the opcode has no id operands
    uint32_t count = 0;      // UINT32_MAX: to the end of the instruction
    uint32_t stride = 1;
    // Counted in operands from first; the word or string at this position is a literal and is
    // stepped over.
    uint32_t skipPosition = UINT32_MAX;
    bool skipString = false;
};

constexpr uint32_t kToEnd = UINT32_MAX;

// Result types are left out: buildGraph adds that edge itself and release never gives it back, so
// a type used by a result is kept. Block labels are left out as well and come from forEachLabel.
OperandLayout operandLayout(uint32_t o) {
    using spv::Op;
    switch (static_cast<Op>(o)) {
    case Op::OpExtInst:
        // Word 3 is the instruction-set id, word 4 a literal instruction number, and the arguments
        // start at word 5.
        return {3, kToEnd, 1, 1, false};
    case Op::OpEntryPoint:
        return {2, kToEnd, 1, 1, true};
    case Op::OpExecutionMode:
    case Op::OpDecorate:
    case Op::OpMemberDecorate:
    case Op::OpBranchConditional:
    case Op::OpSwitch:
    case Op::OpReturnValue:
        return {1, 1};
    case Op::OpTypeVector:
    case Op::OpTypeImage:
    case Op::OpTypeSampledImage:
    case Op::OpTypeRuntimeArray:
        return {2, 1};
    case Op::OpTypeArray:
        return {2, 2};
    case Op::OpTypeStruct:
    case Op::OpTypeFunction:
        return {2, kToEnd};
    case Op::OpTypePointer:
    case Op::OpLoad:
    case Op::OpCompositeExtract:
    case Op::OpCopyObject:
    case Op::OpTranspose:
    case Op::OpImage:
    case Op::OpImageQueryLevels:
    case Op::OpBitcast:
    case Op::OpSNegate:
    case Op::OpFNegate:
    case Op::OpAny:
    case Op::OpAll:
    case Op::OpLogicalNot:
    case Op::OpNot:
    case Op::OpBitReverse:
    case Op::OpBitCount:
    case Op::OpCopyLogical:
        return {3, 1};
    case Op::OpConstantComposite:
    case Op::OpFunctionCall:
    case Op::OpAccessChain:
    case Op::OpCompositeConstruct:
        return {3, kToEnd};
    case Op::OpFunction:
    case Op::OpVariable:
        return {4, 1};
    case Op::OpStore:
        return {1, 2};
    case Op::OpVectorShuffle:
    case Op::OpCompositeInsert:
    case Op::OpSampledImage:
    case Op::OpImageQuerySizeLod:
        return {3, 2};
    case Op::OpImageSampleImplicitLod:
    case Op::OpImageSampleExplicitLod:
    case Op::OpImageSampleProjImplicitLod:
    case Op::OpImageSampleProjExplicitLod:
    case Op::OpImageFetch:
    case Op::OpImageRead:
        // Position 2 is the image-operands mask, a literal; the ids that belong to it follow.
        return {3, kToEnd, 1, 2, false};
    case Op::OpImageSampleDrefImplicitLod:
    case Op::OpImageSampleDrefExplicitLod:
    case Op::OpImageSampleProjDrefImplicitLod:
    case Op::OpImageSampleProjDrefExplicitLod:
    case Op::OpImageGather:
    case Op::OpImageDrefGather:
        return {3, kToEnd, 1, 3, false};
    case Op::OpImageWrite:
        return {1, kToEnd, 1, 3, false};
    case Op::OpSelect:
    case Op::OpBitFieldSExtract:
    case Op::OpBitFieldUExtract:
        return {3, 3};
    case Op::OpBitFieldInsert:
        return {3, 4};
    case Op::OpPhi:
        // A stride of 2 takes the values and passes over the parent labels between them, which
        // buildGraph and repairPhi handle themselves.
        return {3, kToEnd, 2};
    default:
        break;
    }
    if (inRange(o, 109, 112) || inRange(o, 207, 209)) {
        return {3, 1};
    }
    if (inRange(o, 128, 152) || inRange(o, 164, 167) || inRange(o, 170, 191) || inRange(o, 194, 199)) {
        return {3, 2};
    }
    return {};
}

// A SPIR-V string ends in its first word with a zero byte. The name main fills one word exactly
// and so needs a second word of zeros.
bool wordHasNul(uint32_t word) {
    return (word & 0xFFu) == 0 || (word & 0xFF00u) == 0 || (word & 0xFF0000u) == 0 || (word & 0xFF000000u) == 0;
}

// Calls f(id) for each id operand of the instruction at inst.
template <typename F>
void forEachIdOperand(const uint32_t *inst, F &&f) {
    const uint32_t o = opcodeOf(inst[0]);
    const uint32_t wc = wordCountOf(inst[0]);
    const OperandLayout layout = operandLayout(o);
    if (layout.first == 0) {
        return;
    }
    uint32_t w = layout.first;
    uint32_t taken = 0;
    for (uint32_t position = 0; w < wc && taken < layout.count; position++) {
        if (position == layout.skipPosition) {
            if (layout.skipString) {
                while (w < wc && !wordHasNul(inst[w])) {
                    w++;
                }
            }
            w++;
            continue;
        }
        f(inst[w]);
        taken++;
        w += layout.stride;
    }
}

// Calls f(labelId) for each block label the instruction names.
template <typename F>
void forEachLabel(const uint32_t *inst, F &&f) {
    const uint32_t wc = wordCountOf(inst[0]);
    switch (static_cast<spv::Op>(opcodeOf(inst[0]))) {
    case spv::Op::OpLoopMerge:
        for (uint32_t w = 1; w <= 2 && w < wc; w++) {
            f(inst[w]);
        }
        break;
    case spv::Op::OpSelectionMerge:
    case spv::Op::OpBranch:
        if (wc > 1) {
            f(inst[1]);
        }
        break;
    case spv::Op::OpBranchConditional:
        for (uint32_t w = 2; w <= 3 && w < wc; w++) {
            f(inst[w]);
        }
        break;
    case spv::Op::OpSwitch:
        // Word 2 is the default label; from word 3 on, one-word literals alternate with labels, so
        // the labels sit at words 4, 6 and so on.
        if (wc > 2) {
            f(inst[2]);
        }
        for (uint32_t w = 4; w < wc; w += 2) {
            f(inst[w]);
        }
        break;
    default:
        break;
    }
}

// What is known of a result during a run. value has a meaning only with kConstant, and holds raw
// 32 bits, or 0 or 1 for a boolean.
struct ResultState {
    uint32_t state;
    uint32_t value;
};

constexpr uint32_t kUnknown = 0;
constexpr uint32_t kConstant = 1;
constexpr uint32_t kNotConstant = 2;

// Working storage of a run, kept per thread so that runs do not allocate.
struct RunScratch {
    std::vector<ResultState> states;
    // Copies of the parsed counts, lowered as edges go, so that the shared shader stays untouched.
    std::vector<uint32_t> inDegrees;
    std::vector<uint32_t> outDegrees;
    std::vector<uint32_t> phiReleases;
    std::vector<uint32_t> branchReleases;
    std::vector<uint32_t> blockWork;
    std::vector<uint32_t> blockReleases;
};

thread_local RunScratch t_scratch;

// One optimisation over a private copy of the module's words. Indices and word offsets are those
// of the parsed shader, so before emit an edit has to fit into the words already there and mark
// the ones it no longer needs.
class Run {
public:
    Run(const SpirvShader &shader, uint32_t *words, RunScratch &scratch)
        : shader_(shader), words_(words), s_(scratch) {}

    uint32_t *at(uint32_t instructionIndex) const {
        return words_ + shader_.instructions[instructionIndex].wordIndex;
    }

    bool isDeleted(uint32_t instructionIndex) const {
        return *at(instructionIndex) == kDeletedWord;
    }

    // Needs a live instruction: the length is read from the first word, and a marker there would
    // read as 65535 words and overrun. Uses of the operands are not given back here; callers
    // collect them beforehand where it matters.
    void deleteInstruction(uint32_t instructionIndex) {
        uint32_t *inst = at(instructionIndex);
        std::fill(inst, inst + wordCountOf(inst[0]), kDeletedWord);
    }

    uint32_t definer(uint32_t id) const {
        return id < shader_.results.size() ? shader_.results[id] : kNone;
    }

    bool patch(const SpirvSpecConstant *constants, uint32_t count);
    bool evaluateAll();
    void deleteOrphanDecorations();
    bool repairAllPhis();
    size_t emit(bool removeDeadCode);

private:
    bool evaluate(uint32_t instructionIndex);
    void evaluateValue(uint32_t instructionIndex, const uint32_t *inst);
    void foldBranchConditional(uint32_t instructionIndex, uint32_t *inst);
    void foldSwitch(uint32_t instructionIndex, uint32_t *inst);
    void removeBlockEdge(uint32_t labelId);
    void release(std::vector<uint32_t> &ids);
    bool repairPhi(uint32_t instructionIndex);

    const SpirvShader &shader_;
    uint32_t *words_;
    RunScratch &s_;
};

// Turns each listed specialisation constant into an ordinary OpConstant, which has the same
// layout. SpecIds the module does not have are passed over. Constants that are not listed stay
// OpSpecConstant, which evaluateValue treats as not constant, so branches on them survive.
bool Run::patch(const SpirvSpecConstant *constants, uint32_t count) {
    for (uint32_t c = 0; c < count; c++) {
        const SpirvSpecConstant &constant = constants[c];
        if (constant.specId >= shader_.specializations.size()) {
            continue;
        }
        const SpirvSpecialization &spec = shader_.specializations[constant.specId];
        if (spec.constantInstructionIndex == kNone) {
            continue;
        }
        // Judge by the module as given, so that a SpecId listed twice takes its last value.
        const uint32_t *original = shader_.words + shader_.instructions[spec.constantInstructionIndex].wordIndex;
        uint32_t *inst = at(spec.constantInstructionIndex);
        const uint32_t o = opcodeOf(original[0]);
        const uint32_t wc = wordCountOf(original[0]);
        if (o != op(spv::Op::OpSpecConstant)) {
            std::fprintf(stderr, "Optimization error. Can't patch opCode %u.\n", o);
            return false;
        }
        if (wc < 4) {
            std::fprintf(stderr, "Optimization error. Specialization constant has less words than expected.\n");
            return false;
        }
        // The words after the type and result id are the literal: a 32-bit constant has four words
        // and needs one value, a 64-bit one has five and needs two.
        if (constant.values.size() != wc - 3) {
            std::fprintf(stderr,
                         "Optimization error. Value count for specialization constant %u differs from the expected size.\n",
                         constant.specId);
            return false;
        }
        inst[0] = (wc << 16) | op(spv::Op::OpConstant);
        std::copy(constant.values.begin(), constant.values.end(), inst + 3);
        // SpecId may only decorate a specialisation constant, so it goes with the change. When the
        // same SpecId is listed twice the decoration is already gone the second time, hence the
        // check.
        if (spec.decorationInstructionIndex != kNone && !isDeleted(spec.decorationInstructionIndex)) {
            deleteInstruction(spec.decorationInstructionIndex);
        }
    }
    return true;
}

// Gives back one use for each id in the list; an id used twice is listed twice. When the last use
// goes, the definition is deleted and its own operands join the list, so whole chains vanish
// without recursion. A decoration counts as a use of its target and is not given back, so a
// decorated value can go only with its block.
void Run::release(std::vector<uint32_t> &ids) {
    while (!ids.empty()) {
        const uint32_t id = ids.back();
        ids.pop_back();
        const uint32_t index = definer(id);
        if (index == kNone || isDeleted(index) || s_.outDegrees[index] == 0) {
            continue;
        }
        if (--s_.outDegrees[index] == 0) {
            // Operands are collected first, because deletion overwrites the words that name them.
            forEachIdOperand(at(index), [&](uint32_t operand) { ids.push_back(operand); });
            deleteInstruction(index);
        }
    }
}

// Drops one forward edge into a block. At zero the block is unreachable, so it is deleted from its
// label to its terminator, and each label it named loses an edge in turn. A count that is already
// zero, as for a function's entry block, is left alone.
void Run::removeBlockEdge(uint32_t labelId) {
    s_.blockWork.clear();
    s_.blockReleases.clear();
    s_.blockWork.push_back(labelId);
    const uint32_t instructionCount = static_cast<uint32_t>(shader_.instructions.size());
    while (!s_.blockWork.empty()) {
        const uint32_t label = s_.blockWork.back();
        s_.blockWork.pop_back();
        const uint32_t labelIndex = definer(label);
        if (labelIndex == kNone || s_.inDegrees[labelIndex] == 0) {
            continue;
        }
        if (--s_.inDegrees[labelIndex] != 0) {
            continue;
        }
        for (uint32_t i = labelIndex; i < instructionCount; i++) {
            if (isDeleted(i)) {
                continue;
            }
            const uint32_t *inst = at(i);
            const bool terminator = isTerminator(opcodeOf(inst[0]));
            forEachLabel(inst, [&](uint32_t target) { s_.blockWork.push_back(target); });
            forEachIdOperand(inst, [&](uint32_t operand) { s_.blockReleases.push_back(operand); });
            deleteInstruction(i);
            if (terminator) {
                break;
            }
        }
    }
    // Released after the walk, when values defined inside the removed blocks are already marked
    // and get skipped.
    release(s_.blockReleases);
}

// Replaces a branch on a known condition with an OpBranch to the label it would take. Both labels
// may be the same block; buildGraph then counted two edges, and one is left.
void Run::foldBranchConditional(uint32_t instructionIndex, uint32_t *inst) {
    const uint32_t condition = inst[1];
    const bool taken = s_.states[condition].value != 0;
    const uint32_t takenLabel = taken ? inst[2] : inst[3];
    const uint32_t otherLabel = taken ? inst[3] : inst[2];
    uint32_t *end = inst + wordCountOf(inst[0]);
    removeBlockEdge(otherLabel);
    // A malformed module can make the branch's own block unreachable; the
    // removal has then deleted the branch and released its condition.
    if (inst[0] == kDeletedWord) {
        return;
    }

    uint32_t *target = inst;
    if (instructionIndex > 0) {
        uint32_t *previous = at(instructionIndex - 1);
        // OpSelectionMerge may not stand before a plain OpBranch, so it goes, and its edge to the
        // merge block with it. An OpLoopMerge does not match and stays. The three words of the
        // merge and a four-word branch become a two-word OpBranch in the merge's place and five
        // deleted words.
        if (previous + 3 == inst && previous[0] == ((3u << 16) | op(spv::Op::OpSelectionMerge))) {
            removeBlockEdge(previous[1]);
            if (inst[0] == kDeletedWord) {
                return;
            }
            target = previous;
        }
    }
    target[0] = (2u << 16) | op(spv::Op::OpBranch);
    target[1] = takenLabel;
    std::fill(target + 2, end, kDeletedWord);

    s_.branchReleases.clear();
    s_.branchReleases.push_back(condition);
    release(s_.branchReleases);
}

// Leaves a switch with only a default label instead of a plain branch, so an OpSelectionMerge
// before it stays valid. With selector 2, case 1 to A, case 2 to B and default D, the edges to A
// and D are dropped and the result is an OpSwitch with B as its default.
void Run::foldSwitch(uint32_t instructionIndex, uint32_t *inst) {
    const uint32_t selector = inst[1];
    const uint32_t value = s_.states[selector].value;
    const uint32_t wc = wordCountOf(inst[0]);
    uint32_t chosen = inst[2];
    bool matched = false;
    for (uint32_t w = 3; w + 1 < wc; w += 2) {
        if (inst[w] != value) {
            removeBlockEdge(inst[w + 1]);
        } else {
            chosen = inst[w + 1];
            matched = true;
        }
    }
    if (matched) {
        removeBlockEdge(inst[2]);
    }
    if (inst[0] == kDeletedWord) {
        return; // malformed: the switch's own block became unreachable
    }
    inst[0] = (3u << 16) | op(spv::Op::OpSwitch);
    // With no cases left any selector value leads to the default, so an integer constant the
    // module already has will do.
    inst[1] = shader_.switchSelectorConstant;
    inst[2] = chosen;
    std::fill(inst + 3, inst + wc, kDeletedWord);
    const uint32_t selectorIndex = definer(shader_.switchSelectorConstant);
    if (selectorIndex != kNone) {
        // If this switch is deleted later, its selector's use is given back, so it has to be
        // counted now.
        s_.outDegrees[selectorIndex]++;
    }

    s_.branchReleases.clear();
    s_.branchReleases.push_back(selector);
    release(s_.branchReleases);
}

// Drops the phi's pairs whose parent block is gone or no longer branches here, then releases their
// values. It can run again on the same phi, since it works from the current words.
bool Run::repairPhi(uint32_t instructionIndex) {
    uint32_t labelId = kNone;
    // Phis sit at the top of their block, so the nearest live label before one names that block.
    for (uint32_t i = instructionIndex; i-- > 1;) {
        const uint32_t *inst = at(i);
        if (inst[0] != kDeletedWord && opcodeOf(inst[0]) == op(spv::Op::OpLabel)) {
            labelId = inst[1];
            break;
        }
    }
    if (labelId == kNone || labelId >= shader_.results.size()) {
        std::fprintf(stderr, "Unable to find a label before OpPhi.\n");
        return false;
    }

    const uint32_t instructionCount = static_cast<uint32_t>(shader_.instructions.size());
    uint32_t *phi = at(instructionIndex);
    const uint32_t wc = wordCountOf(phi[0]);
    uint32_t kept = 0;
    s_.phiReleases.clear();
    for (uint32_t w = 3; w + 1 < wc; w += 2) {
        const uint32_t value = phi[w];
        const uint32_t parent = phi[w + 1];
        const uint32_t parentIndex = definer(parent);
        bool keep = false;
        if (parentIndex != kNone && !isDeleted(parentIndex)) {
            for (uint32_t i = parentIndex; i < instructionCount; i++) {
                const uint32_t *inst = at(i);
                // Merge instructions also name labels but do not transfer control, so the
                // terminator alone decides.
                if (inst[0] == kDeletedWord || !isTerminator(opcodeOf(inst[0]))) {
                    continue;
                }
                forEachLabel(inst, [&](uint32_t target) { keep |= target == labelId; });
                break;
            }
        }
        if (keep) {
            // Kept pairs move to the front; kept never passes the pair being read, so nothing
            // unread is overwritten. A seven-word phi that loses one of its two pairs ends with
            // five words.
            phi[3 + 2 * kept] = value;
            phi[4 + 2 * kept] = parent;
            kept++;
        } else {
            s_.phiReleases.push_back(value);
        }
    }
    const uint32_t newCount = 3 + 2 * kept;
    std::fill(phi + newCount, phi + wc, kDeletedWord);
    phi[0] = (newCount << 16) | op(spv::Op::OpPhi);
    release(s_.phiReleases);
    return true;
}

// Works out a value from constant operands and records it in states. The instruction itself is not
// rewritten: folds use the value, and release later removes the instruction if that was its last
// use. Opcodes not handled here keep the kNotConstant set at the start.
void Run::evaluateValue(uint32_t instructionIndex, const uint32_t *inst) {
    using spv::Op;
    const uint32_t o = opcodeOf(inst[0]);
    const uint32_t resultId = inst[hasResultType(o) ? 2 : 1];
    ResultState &result = s_.states[resultId];
    auto value = [&](uint32_t word) { return s_.states[inst[word]].value; };
    auto set = [&](uint32_t v) { result = {kConstant, v}; };
    auto truth = [&](bool b) { set(b ? 1u : 0u); };
    result = {kNotConstant, 0};

    switch (static_cast<Op>(o)) {
    case Op::OpConstantTrue: set(1); return;
    case Op::OpConstantFalse: set(0); return;
    case Op::OpConstant: {
        const uint32_t typeIndex = definer(inst[1]);
        if (typeIndex != kNone) {
            const uint32_t *type = at(typeIndex);
            // Word 2 of OpTypeInt is the width; a 64-bit constant would not fit in value. Floats
            // stay not constant as well.
            if (opcodeOf(type[0]) == op(Op::OpTypeInt) && type[2] == 32) {
                set(inst[3]);
            }
        }
        return;
    }
    case Op::OpSelect: {
        const uint32_t picked = value(3) != 0 ? inst[4] : inst[5];
        result = s_.states[picked];
        return;
    }
    case Op::OpPhi:
        // Five words is a single pair, so the phi just passes that value on. With more pairs the
        // result stays not constant, even if the values agree.
        if (wordCountOf(inst[0]) == 5) {
            result = s_.states[inst[3]];
        }
        return;
    case Op::OpBitcast: set(value(3)); return;
    case Op::OpLogicalNot: truth(value(3) == 0); return;
    case Op::OpNot: set(~value(3)); return;
    case Op::OpIAdd: case Op::OpISub: case Op::OpIMul: case Op::OpUDiv: case Op::OpSDiv:
    case Op::OpLogicalEqual: case Op::OpLogicalNotEqual: case Op::OpLogicalOr: case Op::OpLogicalAnd:
    case Op::OpIEqual: case Op::OpINotEqual:
    case Op::OpUGreaterThan: case Op::OpUGreaterThanEqual: case Op::OpULessThan: case Op::OpULessThanEqual:
    case Op::OpSGreaterThan: case Op::OpSGreaterThanEqual: case Op::OpSLessThan: case Op::OpSLessThanEqual:
    case Op::OpShiftRightLogical: case Op::OpShiftRightArithmetic: case Op::OpShiftLeftLogical:
    case Op::OpBitwiseOr: case Op::OpBitwiseXor: case Op::OpBitwiseAnd:
        break; // two operands, below
    default:
        return;
    }

    const uint32_t a = value(3);
    const uint32_t b = value(4);
    const int32_t sa = static_cast<int32_t>(a);
    const int32_t sb = static_cast<int32_t>(b);
    switch (static_cast<Op>(o)) {
    // Unsigned operands wrap modulo 2^32, as SPIR-V integer arithmetic does; signed overflow would
    // be undefined in C++.
    case Op::OpIAdd: set(a + b); break;
    case Op::OpISub: set(a - b); break;
    case Op::OpIMul: set(a * b); break;
    case Op::OpUDiv:
        if (b != 0) {
            set(a / b);
        }
        break;
    case Op::OpSDiv:
        // INT32_MIN / -1 overflows in C++, so like a zero divisor it is not computed and the
        // result stays not constant.
        if (b != 0 && !(sa == INT32_MIN && sb == -1)) {
            set(static_cast<uint32_t>(sa / sb));
        }
        break;
    case Op::OpLogicalEqual: truth((a != 0) == (b != 0)); break;
    case Op::OpLogicalNotEqual: truth((a != 0) != (b != 0)); break;
    case Op::OpLogicalOr: truth(a != 0 || b != 0); break;
    case Op::OpLogicalAnd: truth(a != 0 && b != 0); break;
    case Op::OpIEqual: truth(a == b); break;
    case Op::OpINotEqual: truth(a != b); break;
    case Op::OpUGreaterThan: truth(a > b); break;
    case Op::OpUGreaterThanEqual: truth(a >= b); break;
    case Op::OpULessThan: truth(a < b); break;
    case Op::OpULessThanEqual: truth(a <= b); break;
    case Op::OpSGreaterThan: truth(sa > sb); break;
    case Op::OpSGreaterThanEqual: truth(sa >= sb); break;
    case Op::OpSLessThan: truth(sa < sb); break;
    case Op::OpSLessThanEqual: truth(sa <= sb); break;
    // The mask keeps the C++ shift defined; a count of 33 shifts by 1.
    case Op::OpShiftRightLogical: set(a >> (b & 31)); break;
    case Op::OpShiftRightArithmetic: set(static_cast<uint32_t>(sa >> (b & 31))); break;
    case Op::OpShiftLeftLogical: set(a << (b & 31)); break;
    case Op::OpBitwiseOr: set(a | b); break;
    case Op::OpBitwiseXor: set(a ^ b); break;
    case Op::OpBitwiseAnd: set(a & b); break;
    default: break;
    }
}

// Handles one instruction in dependency order. A result gets its state from its operands, where
// one non-constant operand settles it; a branch or switch on a constant is folded; other
// instructions without a result are left as they are.
bool Run::evaluate(uint32_t instructionIndex) {
    uint32_t *inst = at(instructionIndex);
    if (inst[0] == kDeletedWord) {
        return true;
    }
    const uint32_t o = opcodeOf(inst[0]);
    if (hasResult(o)) {
        const bool isPhi = o == op(spv::Op::OpPhi);
        // Repaired before its operands are read, so that values from removed blocks do not count
        // against it.
        if (isPhi && !repairPhi(instructionIndex)) {
            return false;
        }
        const uint32_t resultId = inst[hasResultType(o) ? 2 : 1];
        bool unsolved = false;
        bool notConstant = false;
        uint32_t unsolvedId = 0;
        forEachIdOperand(inst, [&](uint32_t id) {
            if (notConstant || unsolved) {
                return;
            }
            const uint32_t state = s_.states[id].state;
            if (state == kNotConstant) {
                notConstant = true;
            } else if (state == kUnknown && !isPhi) {
                unsolved = true;
                unsolvedId = id;
            }
        });
        // The order puts definitions before uses, so an unknown operand points to a definition
        // that was skipped, for example one already deleted. Phis are exempt from this test.
        if (unsolved) {
            std::fprintf(stderr, "Error in resolution of the operations. Operand %u was not solved.\n", unsolvedId);
            return false;
        }
        if (notConstant) {
            s_.states[resultId] = {kNotConstant, 0};
        } else {
            evaluateValue(instructionIndex, inst);
        }
        return true;
    }
    if (o == op(spv::Op::OpBranchConditional) && s_.states[inst[1]].state == kConstant) {
        foldBranchConditional(instructionIndex, inst);
    } else if (o == op(spv::Op::OpSwitch) && s_.states[inst[1]].state == kConstant) {
        foldSwitch(instructionIndex, inst);
    }
    return true;
}

bool Run::evaluateAll() {
    for (const uint32_t index : shader_.instructionOrder) {
        if (!evaluate(index)) {
            return false;
        }
    }
    return true;
}

// A decoration whose target has no definition would make the module invalid. This has to wait for
// evaluateAll, which does the deleting.
void Run::deleteOrphanDecorations() {
    for (const uint32_t index : shader_.decorations) {
        if (isDeleted(index)) {
            continue;
        }
        const uint32_t target = definer(at(index)[1]);
        if (target != kNone && isDeleted(target)) {
            deleteInstruction(index);
        }
    }
}

// Needed after evaluation as well: the order places a phi after its parents' labels but not after
// their terminators, so a later fold can still remove one of its edges.
bool Run::repairAllPhis() {
    for (const uint32_t index : shader_.phis) {
        if (!isDeleted(index) && !repairPhi(index)) {
            return false;
        }
    }
    return true;
}

// Moves live instructions towards the header and returns the new length in words. Live words 5 to
// 11, deleted 12 to 15 and live 16 to 17 give one move of two words to 12 and a length of 14. The
// recorded word offsets no longer fit the buffer afterwards, so this comes last.
size_t Run::emit(bool removeDeadCode) {
    // Kept instructions that lie back to back move as one run.
    size_t out = kHeaderWords;
    size_t runStart = kHeaderWords;
    size_t runLength = 0;
    auto flush = [&] {
        if (runLength > 0 && runStart != out) {
            // The ranges can overlap, hence memmove; out never passes runStart, so no unread
            // instruction is lost.
            std::memmove(words_ + out, words_ + runStart, runLength * sizeof(uint32_t));
        }
        out += runLength;
        runLength = 0;
    };
    for (const SpirvInstruction &instruction : shader_.instructions) {
        const uint32_t first = words_[instruction.wordIndex];
        const uint32_t wc = wordCountOf(first);
        if (first == kDeletedWord || wc == 0) {
            continue;
        }
        const uint32_t o = opcodeOf(first);
        // Names may refer to ids that have been deleted, and deleteOrphanDecorations does not look
        // at them.
        if (removeDeadCode && (o == op(spv::Op::OpSource) || o == op(spv::Op::OpName) || o == op(spv::Op::OpMemberName))) {
            continue;
        }
        // An instruction shortened in place leaves marker words behind it, which also ends the
        // run.
        if (instruction.wordIndex != runStart + runLength) {
            flush();
            runStart = instruction.wordIndex;
        }
        runLength += wc;
    }
    flush();
    return out;
}

} // namespace

// The result of parse is dropped here; call parse directly where failure has to be noticed.
SpirvShader::SpirvShader(const uint32_t *data, size_t byteSize) {
    parse(data, byteSize);
}

void SpirvShader::clear() {
    words = nullptr;
    wordCount = 0;
    instructions.clear();
    instructionInDegrees.clear();
    instructionOutDegrees.clear();
    instructionOrder.clear();
    results.clear();
    specializations.clear();
    decorations.clear();
    phis.clear();
    listNodes.clear();
    switchSelectorConstant = kNone;
}

// An edge means that to depends on from. It goes to the head of from's list, and each use adds its
// own edge: x + x gives x two, which matches the two ids release gets when the addition is
// deleted.
void SpirvShader::addEdge(uint32_t from, uint32_t to) {
    listNodes.push_back({to, instructions[from].adjacentListIndex});
    instructions[from].adjacentListIndex = static_cast<uint32_t>(listNodes.size() - 1);
}

// Starting from clear makes the object reusable. A stage that fails stops the later ones, which
// rely on its tables.
bool SpirvShader::parse(const uint32_t *data, size_t byteSize) {
    clear();
    return readModule(data, byteSize) && buildGraph() && sortGraph();
}

// Checks the header, then records where each instruction starts and which one defines each id.
// Unknown opcodes pass here and are refused in buildGraph. If an id is defined twice, the later
// definition wins.
bool SpirvShader::readModule(const uint32_t *data, size_t byteSize) {
    if (data == nullptr || byteSize < kHeaderWords * sizeof(uint32_t)) {
        std::fprintf(stderr, "Not enough words in SPIR-V.\n");
        return false;
    }
    if (data[0] != kMagic) {
        std::fprintf(stderr, "Invalid SPIR-V Magic Number on header.\n");
        return false;
    }
    if (data[1] > kMaxVersion) {
        std::fprintf(stderr, "SPIR-V Version is too new for the library. Max version for the library is 0x%X.\n",
                     kMaxVersion);
        return false;
    }
    const uint32_t bound = data[3];
    if (bound > kMaxBound) {
        std::fprintf(stderr, "SPIR-V Parsing error. Invalid ID bound: %u.\n", bound);
        return false;
    }
    words = data;
    wordCount = byteSize / sizeof(uint32_t);

    // The bound comes from the module and may be far larger than its contents, so the word count
    // caps the reservation.
    const size_t reserveCount = std::min<size_t>(bound, wordCount);
    instructions.reserve(reserveCount);
    listNodes.reserve(reserveCount);
    results.assign(bound, kNone);
    results.shrink_to_fit();

    size_t position = kHeaderWords;
    while (position < wordCount) {
        const uint32_t *inst = words + position;
        const uint32_t o = opcodeOf(inst[0]);
        const uint32_t wc = wordCountOf(inst[0]);
        // A length of 0 would keep position where it is and loop forever.
        if (wc == 0) {
            std::fprintf(stderr, "SPIR-V Parsing error. Instruction at word %zu has a word count of 0.\n", position);
            return false;
        }
        if (wc > wordCount - position) {
            std::fprintf(stderr, "SPIR-V Parsing error. Instruction at word %zu runs past the end of the module.\n",
                         position);
            return false;
        }
        const spirv_grammar::OpcodeInfo *info = findOpcode(o);
        // Later code reads fixed words such as inst[2] without a test of its own and relies on
        // this minimum.
        if (info != nullptr && wc < info->minWordCount) {
            std::fprintf(stderr, "SPIR-V Parsing error. Instruction at word %zu has too few words.\n", position);
            return false;
        }
        const uint32_t index = static_cast<uint32_t>(instructions.size());
        if (info != nullptr && info->hasResult) {
            const uint32_t resultId = inst[info->hasResultType ? 2 : 1];
            if (resultId >= bound) {
                std::fprintf(stderr, "SPIR-V Parsing error. Invalid Result ID: %u.\n", resultId);
                return false;
            }
            results[resultId] = index;
        }
        if (o == op(spv::Op::OpDecorate) || o == op(spv::Op::OpMemberDecorate)) {
            decorations.push_back(index);
        } else if (o == op(spv::Op::OpPhi)) {
            phis.push_back(index);
        }
        instructions.push_back({static_cast<uint32_t>(position), kNone});
        position += wc;
    }
    return true;
}

// Adds an edge from each definition to each use, and from branches and merges to the later blocks
// they name. It runs once all ids are recorded, since labels and decoration targets are named
// before they are defined.
bool SpirvShader::buildGraph() {
    bool hasSwitch = false;
    const uint32_t instructionCount = static_cast<uint32_t>(instructions.size());
    for (uint32_t i = 0; i < instructionCount; i++) {
        const uint32_t *inst = words + instructions[i].wordIndex;
        const uint32_t o = opcodeOf(inst[0]);
        const uint32_t wc = wordCountOf(inst[0]);
        if (!isSupported(o)) {
            std::fprintf(stderr, "%s is not supported yet.\n", opcodeName(o).c_str());
            return false;
        }
        if (hasResultType(o)) {
            const uint32_t typeId = inst[1];
            if (typeId >= results.size()) {
                std::fprintf(stderr, "SPIR-V Parsing error. Invalid Type ID: %u.\n", typeId);
                return false;
            }
            const uint32_t typeIndex = results[typeId];
            if (typeIndex == kNone) {
                std::fprintf(stderr, "SPIR-V Parsing error. Result %u is not valid.\n", typeId);
                return false;
            }
            addEdge(typeIndex, i);
            // The first integer constant is remembered as the selector that foldSwitch gives to
            // folded switches.
            if (o == op(spv::Op::OpConstant) && switchSelectorConstant == kNone &&
                opcodeOf(words[instructions[typeIndex].wordIndex]) == op(spv::Op::OpTypeInt)) {
                switchSelectorConstant = inst[2];
            }
        }

        bool ok = true;
        forEachIdOperand(inst, [&](uint32_t id) {
            if (!ok) {
                return;
            }
            if (id >= results.size()) {
                std::fprintf(stderr, "SPIR-V Parsing error. Invalid Operand ID: %u.\n", id);
                ok = false;
            } else if (results[id] == kNone) {
                std::fprintf(stderr, "SPIR-V Parsing error. Result %u is not valid.\n", id);
                ok = false;
            } else {
                addEdge(results[id], i);
            }
        });
        forEachLabel(inst, [&](uint32_t id) {
            if (!ok) {
                return;
            }
            if (id >= results.size() || results[id] == kNone) {
                std::fprintf(stderr, "SPIR-V Parsing error. Invalid Operand ID: %u.\n", id);
                ok = false;
            } else if (results[id] > i) {
                // A branch back to an earlier block is a loop's back edge: it
                // does not keep the loop alive, so a loop whose entry edge is
                // removed goes with it.
                addEdge(i, results[id]);
            }
        });
        if (!ok) {
            return false;
        }

        if (o == op(spv::Op::OpPhi)) {
            if ((wc - 3) % 2 != 0) {
                std::fprintf(stderr, "SPIR-V Parsing error. OpPhi with an incomplete pair.\n");
                return false;
            }
            // These edges put a phi after the forward branches that name its parent blocks, so
            // those branches are folded before the phi is evaluated.
            for (uint32_t w = 4; w < wc; w += 2) {
                const uint32_t parent = inst[w];
                if (parent >= results.size() || results[parent] == kNone) {
                    std::fprintf(stderr, "SPIR-V Parsing error. Invalid Parent ID: %u.\n", parent);
                    return false;
                }
                addEdge(results[parent], i);
            }
        } else if (o == op(spv::Op::OpDecorate) && inst[2] == static_cast<uint32_t>(spv::Decoration::SpecId)) {
            const uint32_t target = inst[1];
            if (target >= results.size() || results[target] == kNone) {
                std::fprintf(stderr, "SPIR-V Parsing error. Invalid Operand ID: %u.\n", target);
                return false;
            }
            if (wc < 4) {
                std::fprintf(stderr, "SPIR-V Parsing error. SpecId decoration without a value.\n");
                return false;
            }
            const uint32_t specId = inst[3];
            if (specId > kMaxSpecId) {
                std::fprintf(stderr, "SPIR-V Parsing error. SpecId %u is too large.\n", specId);
                return false;
            }
            if (specializations.size() <= specId) {
                specializations.resize(specId + 1);
            }
            // Keeps both the constant and its decoration, as patch changes one and deletes the
            // other. If two decorations share a SpecId, the last one counts.
            specializations[specId] = {results[target], i};
        } else if (o == op(spv::Op::OpSwitch)) {
            hasSwitch = true;
        }
    }
    if (hasSwitch && switchSelectorConstant == kNone) {
        std::fprintf(stderr, "Unable to find an OpConstantInt to use as replacement for switches. Adding this "
                             "instruction automatically is not supported yet.\n");
        return false;
    }
    return true;
}

// Counts the edges, checks with Kahn's algorithm that there is no cycle, and orders the
// instructions by level. A phi whose value depends on the phi itself through a loop forms such a
// cycle and makes the parse fail.
bool SpirvShader::sortGraph() {
    const uint32_t instructionCount = static_cast<uint32_t>(instructions.size());
    instructionInDegrees.assign(instructionCount, 0);
    instructionOutDegrees.assign(instructionCount, 0);
    for (uint32_t i = 0; i < instructionCount; i++) {
        for (uint32_t node = instructions[i].adjacentListIndex; node != kNone; node = listNodes[node].nextListIndex) {
            instructionInDegrees[listNodes[node].instructionIndex]++;
            instructionOutDegrees[i]++;
        }
    }

    std::vector<uint32_t> remaining = instructionInDegrees;
    std::vector<uint32_t> stack;
    std::vector<uint32_t> kahnOrder;
    stack.reserve(instructionCount);
    kahnOrder.reserve(instructionCount);
    for (uint32_t i = 0; i < instructionCount; i++) {
        if (remaining[i] == 0) {
            stack.push_back(i);
        }
    }
    while (!stack.empty()) {
        const uint32_t i = stack.back();
        stack.pop_back();
        kahnOrder.push_back(i);
        for (uint32_t node = instructions[i].adjacentListIndex; node != kNone; node = listNodes[node].nextListIndex) {
            const uint32_t target = listNodes[node].instructionIndex;
            if (--remaining[target] == 0) {
                stack.push_back(target);
            }
        }
    }
    if (kahnOrder.size() < instructionCount) {
        std::fprintf(stderr, "Sorting shader failed, possibly due to a cyclic dependency in the instruction graph "
                             "(possibly from loop operations).\n");
        return false;
    }

    // A level is the longest path from an instruction without dependencies: an integer type is at
    // 0, its constants at 1, a sum of two of them at 2. Each edge leads to a higher level, so
    // sorting by level keeps definitions before uses, and the stable sort leaves equals in module
    // order.
    std::vector<uint32_t> levels(instructionCount, 0);
    for (const uint32_t i : kahnOrder) {
        for (uint32_t node = instructions[i].adjacentListIndex; node != kNone; node = listNodes[node].nextListIndex) {
            const uint32_t target = listNodes[node].instructionIndex;
            levels[target] = std::max(levels[target], levels[i] + 1);
        }
    }
    instructionOrder.resize(instructionCount);
    for (uint32_t i = 0; i < instructionCount; i++) {
        instructionOrder[i] = i;
    }
    std::stable_sort(instructionOrder.begin(), instructionOrder.end(),
                     [&](uint32_t a, uint32_t b) { return levels[a] < levels[b]; });
    return true;
}

// Works on a copy with the module's word offsets and on counts reset for each call, so one shader
// can serve many runs. Constants have to be patched before evaluation can see them, orphans looked
// for after it, and phis repaired before emit moves the words. When it returns false,
// optimizedData may hold a half-edited module and must not be used.
bool SpirvOptimizer::run(const SpirvShader &shader, const SpirvSpecConstant *newSpecConstants,
                         uint32_t newSpecConstantCount, std::vector<uint8_t> &optimizedData, bool removeDeadCode) {
    if (shader.words == nullptr || shader.wordCount < kHeaderWords ||
        shader.instructionOrder.size() != shader.instructions.size()) {
        std::fprintf(stderr, "Optimization error. The shader was not parsed.\n");
        return false;
    }
    RunScratch &scratch = t_scratch;
    scratch.states.assign(shader.results.size(), ResultState{kUnknown, 0});
    scratch.inDegrees.assign(shader.instructionInDegrees.begin(), shader.instructionInDegrees.end());
    scratch.outDegrees.assign(shader.instructionOutDegrees.begin(), shader.instructionOutDegrees.end());
    // Folded switches name this constant; a use is held for it from the start so
    // that removing the blocks that used it cannot delete it first.
    if (shader.switchSelectorConstant != kNone) {
        const uint32_t selectorIndex = shader.results[shader.switchSelectorConstant];
        if (selectorIndex != kNone) {
            scratch.outDegrees[selectorIndex]++;
        }
    }

    optimizedData.resize(shader.wordCount * sizeof(uint32_t));
    std::memcpy(optimizedData.data(), shader.words, optimizedData.size());
    auto *words = reinterpret_cast<uint32_t *>(optimizedData.data());

    Run run(shader, words, scratch);
    if (newSpecConstantCount > 0 && newSpecConstants == nullptr) {
        newSpecConstantCount = 0;
    }
    if (!run.patch(newSpecConstants, newSpecConstantCount)) {
        return false;
    }
    // Without this mode no branch is folded and no block removed; patched constants just take
    // their new values.
    if (removeDeadCode) {
        if (!run.evaluateAll()) {
            return false;
        }
        run.deleteOrphanDecorations();
    }
    if (!run.repairAllPhis()) {
        return false;
    }
    optimizedData.resize(run.emit(removeDeadCode) * sizeof(uint32_t));
    return true;
}

} // namespace DLR

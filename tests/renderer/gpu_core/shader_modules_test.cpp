// The embedded programs of the shader library: entry point, group size,
// bindings and push-constant block, read from the modules themselves.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dlr/shaders/spirv_optimizer.h"
#include "fb_readback_color_comp.h"
#include "fb_readback_depth_comp.h"
#include "fb_readback_depth_ms_comp.h"
#include "fb_reinterpret_comp.h"
#include "fb_upload_comp.h"
#include "fb_upload_compare_comp.h"
#include "fb_upload_count_clear_comp.h"
#include "fullscreen_vert.h"
#include "idle_comp.h"
#include "optimized_fixture_frag.h"
#include "rsp_modify_comp.h"
#include "rsp_process_comp.h"
#include "rsp_vertex_test_z_comp.h"
#include "rsp_vertex_test_z_ms_comp.h"
#include "rsp_world_comp.h"
#include "spirv_tools.h"
#include "texture_copy_frag.h"
#include "texture_decode_comp.h"

namespace {

// Opcode numbers from the SPIR-V specification, limited to the instructions these tests look at.
// Any other opcode is stepped over by its length.
constexpr uint32_t OpName = 5, OpEntryPoint = 15, OpExecutionMode = 16, OpTypeInt = 21, OpTypeFloat = 22,
                   OpTypeVector = 23, OpTypeStruct = 30, OpTypePointer = 32, OpVariable = 59, OpDecorate = 71,
                   OpMemberDecorate = 72, OpSpecConstant = 50;
constexpr uint32_t DecorationBinding = 33, DecorationDescriptorSet = 34, DecorationOffset = 35;
constexpr uint32_t ModeLocalSize = 17, StorageClassPushConstant = 9;

// What the library relies on of a module.
struct Interface {
    std::string entry;
    // Stays all zero when a module declares no LocalSize mode, which is what the vertex and
    // fragment rows below expect.
    uint32_t group[3] = {0, 0, 0};
    std::set<std::pair<uint32_t, uint32_t>> bindings;  // (set, binding)
    uint32_t pushConstantSize = 0;
};

// SPIR-V packs a literal string into words, first character in the lowest byte, and ends it with a
// zero byte. Reading the words as chars therefore works on a little-endian host and stops at that
// terminator.
std::string literal(const uint32_t *words) {
    return std::string(reinterpret_cast<const char *>(words));
}

// Takes a count of words, not bytes. One pass collects facts by result id, and they are joined
// only after the loop, because decorations come before the types and variables they refer to.
Interface reflect(const uint32_t *words, size_t count) {
    Interface result;
    std::map<uint32_t, uint32_t> sets, bindings, scalarSizes;
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> vectors;  // id -> (component, count)
    std::map<uint32_t, std::vector<uint32_t>> structs;
    // Struct id, then member index, to byte offset.
    std::map<uint32_t, std::map<uint32_t, uint32_t>> offsets;
    std::map<uint32_t, uint32_t> pointees;
    std::vector<uint32_t> pushPointers;
    // The first five words are the module header, so instructions start at index 5.
    for (size_t i = 5; i < count;) {
        const uint32_t *w = words + i;
        // The first word of an instruction holds the opcode in its low half and the length in
        // words, itself included, in its high half. For example 0x0004003B is opcode 59,
        // OpVariable, with four words.
        const uint32_t op = w[0] & 0xFFFF, n = w[0] >> 16;
        // A length of zero would never advance i, so the walk reports a failure and ends instead
        // of looping forever.
        if (n == 0) {
            ADD_FAILURE() << "malformed module";
            break;
        }
        if (op == OpEntryPoint) {
            result.entry = literal(w + 3);
        } else if (op == OpExecutionMode && w[2] == ModeLocalSize) {
            result.group[0] = w[3], result.group[1] = w[4], result.group[2] = w[5];
        } else if (op == OpDecorate && w[2] == DecorationDescriptorSet) {
            sets[w[1]] = w[3];
        } else if (op == OpDecorate && w[2] == DecorationBinding) {
            bindings[w[1]] = w[3];
        } else if (op == OpMemberDecorate && w[3] == DecorationOffset) {
            offsets[w[1]][w[2]] = w[4];
        } else if (op == OpTypeInt || op == OpTypeFloat) {
            // Widths are declared in bits and kept in bytes: 32 becomes 4.
            scalarSizes[w[1]] = w[2] / 8;
        } else if (op == OpTypeVector) {
            vectors[w[1]] = {w[2], w[3]};
        } else if (op == OpTypeStruct) {
            structs[w[1]] = std::vector<uint32_t>(w + 2, w + n);
        } else if (op == OpTypePointer) {
            pointees[w[1]] = w[3];
        } else if (op == OpVariable && w[3] == StorageClassPushConstant) {
            // Word 1 of OpVariable is its result type, so this keeps the pointer type's id, which
            // pointees can resolve, and not the variable's own id.
            pushPointers.push_back(w[1]);
        }
        i += n;
    }
    // Driven by the set decorations, so a push-constant block, which has none, does not appear
    // here. Variables sharing a set and binding collapse into one pair.
    for (const auto &[id, set] : sets) {
        result.bindings.insert({set, bindings[id]});
    }
    // Handles scalars and vectors only. A block ending in an array, matrix or nested struct fails
    // the test here until a case for it is added.
    auto sizeOf = [&](uint32_t type) -> uint32_t {
        if (scalarSizes.count(type)) {
            return scalarSizes[type];
        }
        if (vectors.count(type)) {
            return scalarSizes[vectors[type].first] * vectors[type].second;
        }
        ADD_FAILURE() << "push-constant member of an unexpected type";
        return 0;
    };
    for (uint32_t pointer : pushPointers) {
        const uint32_t block = pointees[pointer];
        const std::vector<uint32_t> &members = structs[block];
        const uint32_t last = uint32_t(members.size()) - 1;
        // The size is where the last member ends, without rounding up for alignment: a 4-byte
        // scalar at offset 32 gives 36. This relies on the last member having the highest offset.
        result.pushConstantSize = offsets[block][last] + sizeOf(members[last]);
    }
    return result;
}

struct ModuleCase {
    const char *name;
    const uint32_t *words;
    // In bytes, as sizeof gives it; the test divides by four before calling reflect.
    size_t size;
    uint32_t group[3];
    std::set<std::pair<uint32_t, uint32_t>> bindings;
    uint32_t pushConstantSize;
};

// Fills the first three fields of a ModuleCase. The argument must be a real array, since sizeof on
// a pointer would give the pointer's size.
#define MODULE(array) #array, array, sizeof(array)

std::set<std::pair<uint32_t, uint32_t>> set0(std::initializer_list<uint32_t> bindings) {
    std::set<std::pair<uint32_t, uint32_t>> out;
    for (uint32_t b : bindings) {
        out.insert({0, b});
    }
    return out;
}

// Both ends are included, so range0(1, 10) yields ten pairs, (0, 1) to (0, 10).
std::set<std::pair<uint32_t, uint32_t>> range0(uint32_t first, uint32_t last) {
    std::set<std::pair<uint32_t, uint32_t>> out;
    for (uint32_t b = first; b <= last; b++) {
        out.insert({0, b});
    }
    return out;
}

TEST(ShaderModules, EveryModuleEntersAtMainWithItsInterface) {
    // The set is taken by value, so the additions go to a copy. withSet1(set0({1}), {0}) gives (0,
    // 1) and (1, 0).
    auto withSet1 = [](std::set<std::pair<uint32_t, uint32_t>> s, std::initializer_list<uint32_t> bindings) {
        for (uint32_t b : bindings) {
            s.insert({1, b});
        }
        return s;
    };
    // After the module come the group size, the bindings and the push-constant size in bytes. A
    // change to a shader's interface has to be matched in its row.
    const ModuleCase cases[] = {
        {MODULE(fullscreen_vert), {0, 0, 0}, {}, 0},
        {MODULE(texture_copy_frag), {0, 0, 0}, set0({1}), 16},
        {MODULE(idle_comp), {1, 1, 1}, {}, 0},
        {MODULE(fb_upload_count_clear_comp), {1, 1, 1}, set0({0}), 0},
        // The upload reads only gNewInput of set 0.
        {MODULE(fb_upload_comp), {8, 8, 1}, withSet1(set0({1}), {0, 1, 2}), 36},
        {MODULE(fb_upload_compare_comp), {8, 8, 1}, withSet1(set0({1, 2, 3}), {0, 1, 2}), 36},
        {MODULE(fb_reinterpret_comp), {8, 8, 1}, set0({1, 2, 3}), 52},
        {MODULE(fb_readback_color_comp), {8, 8, 1}, withSet1(set0({1}), {0}), 36},
        {MODULE(fb_readback_depth_comp), {8, 8, 1}, withSet1(set0({1}), {0}), 36},
        {MODULE(fb_readback_depth_ms_comp), {8, 8, 1}, withSet1(set0({1}), {0}), 36},
        {MODULE(rsp_process_comp), {64, 1, 1}, range0(1, 21), 16},
        {MODULE(rsp_modify_comp), {64, 1, 1}, set0({1, 2}), 4},
        {MODULE(rsp_world_comp), {64, 1, 1}, range0(1, 10), 16},
        {MODULE(rsp_vertex_test_z_comp), {1, 1, 1}, withSet1(set0({1, 2, 3}), {2}), 24},
        {MODULE(rsp_vertex_test_z_ms_comp), {1, 1, 1}, withSet1(set0({1, 2, 3}), {2}), 24},
        {MODULE(texture_decode_comp), {8, 8, 1}, set0({1, 2}), 32},
    };
    for (const ModuleCase &c : cases) {
        // Adds the module's name to any failure in this pass, including those raised inside
        // reflect.
        SCOPED_TRACE(c.name);
        const Interface found = reflect(c.words, c.size / 4);
        EXPECT_EQ(found.entry, "main");
        // Copied into vectors because EXPECT_EQ on raw arrays would compare their addresses, not
        // their elements.
        EXPECT_EQ(std::vector<uint32_t>(found.group, found.group + 3), std::vector<uint32_t>(c.group, c.group + 3));
        // An exact match: an extra binding fails just as a missing one does.
        EXPECT_EQ(found.bindings, c.bindings);
        EXPECT_EQ(found.pushConstantSize, c.pushConstantSize);
        std::vector<uint8_t> bytes(c.size);
        std::memcpy(bytes.data(), c.words, c.size);
        EXPECT_EQ(spirv_test::validate(bytes), "");
    }
}

// A module of the build's optimisation option is read and specialised by the
// renderer's optimiser, and what comes out is valid.
TEST(ShaderModules, OptimizedModuleIsSpecializedByTheOptimizer) {
    DLR::SpirvShader shader;
    // Asserted, not expected, because the optimiser runs below depend on the parsed shader.
    ASSERT_TRUE(shader.parse(optimized_fixture_frag, sizeof(optimized_fixture_frag)));
    bool hasSpecConstant = false;
    for (size_t i = 5; i < sizeof(optimized_fixture_frag) / 4;) {
        const uint32_t *w = optimized_fixture_frag + i;
        // Accumulates over the whole walk, so one OpSpecConstant anywhere is enough.
        hasSpecConstant |= (w[0] & 0xFFFF) == OpSpecConstant;
        EXPECT_NE(w[0] & 0xFFFF, OpName) << "the option strips debug names";
        i += w[0] >> 16;
    }
    EXPECT_TRUE(hasSpecConstant);
    // The same parsed shader serves every value, so a run must leave it usable for the next.
    for (uint32_t value : {0u, 1u, 2u, 7u}) {
        const DLR::SpirvSpecConstant constant{0, {value}};
        std::vector<uint8_t> out;
        ASSERT_TRUE(DLR::SpirvOptimizer::run(shader, &constant, 1, out, true)) << value;
        EXPECT_EQ(spirv_test::validate(out), "") << value;
    }
}

}  // namespace

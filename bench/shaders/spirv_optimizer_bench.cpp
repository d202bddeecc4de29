// Specialising a module of about 50 KB, against a plain copy of its words.
#include "dlr/shaders/spirv_optimizer.h"

#include "spirv_tools.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace {

// A fragment shader with a long run of branches on specialisation constants,
// as an ubershader has.
std::string shaderSource(int blocks) {
    // The constant ids 0 to 4 must match those that constantsFor() supplies.
    std::string s = "#version 450\n"
                    "layout(constant_id = 0) const uint CCL = 0u;\n"
                    "layout(constant_id = 1) const uint CCH = 0u;\n"
                    "layout(constant_id = 2) const uint OML = 0u;\n"
                    "layout(constant_id = 3) const uint OMH = 0u;\n"
                    "layout(constant_id = 4) const uint FLAGS = 0u;\n"
                    "layout(location = 0) in vec4 inColor;\n"
                    "layout(location = 1) in vec2 inUV;\n"
                    "layout(location = 0) out vec4 outColor;\n"
                    "layout(set = 0, binding = 0) uniform sampler2D tex;\n"
                    "void main() {\n"
                    "    uint p[5] = uint[5](CCL, CCH, OML, OMH, FLAGS);\n"
                    "    uint ccl = CCL; uint cch = CCH; uint oml = OML; uint omh = OMH; uint flags = FLAGS;\n"
                    "    vec4 c = inColor;\n";
    const char *names[] = {"ccl", "cch", "oml", "omh", "flags"};
    for (int i = 0; i < blocks; i++) {
        // Each block tests one bit of one word. Block 37 tests bit 5 of oml and scales by 38. As 5
        // and 32 share no factor, a word and bit pair first repeats after 160 blocks.
        const std::string word = names[i % 5];
        const std::string bit = std::to_string(i % 32);
        const std::string k = std::to_string(i + 1);
        s += "    if (((" + word + " >> " + bit + "u) & 1u) != 0u) { c += texture(tex, inUV * " + k +
             ".0) * c.wzyx; } else { c = c * " + k + ".5 - c.yxwz; }\n";
        // Every sixteenth block adds a switch on two bits, where 2 and 3 both reach the default.
        // At block 31 the shift is 31, so just 0 and 1 can occur.
        if (i % 16 == 15) {
            s += "    switch ((" + word + " >> " + bit + "u) & 3u) { case 0u: c.x += 1.0; break; case 1u: c.y -= 2.0; "
                 "break; default: c.z *= 0.5; break; }\n";
        }
    }
    s += "    outColor = c;\n}\n";
    return s;
}

// Keeps the raw words beside the parsed shader, since the copy baseline and the size counters need
// them.
struct Fixture {
    std::vector<uint32_t> words;
    DLR::SpirvShader shader;

    Fixture() {
        spirv_test::TempDir dir;
        // Grows the source by ten blocks at a time until the module reaches 51,200 bytes, so its
        // size does not hang on how compactly the compiler writes it.
        for (int blocks = 60;; blocks += 10) {
            const std::string path = dir.file("bench.frag");
            // The temporary stream closes at the end of this statement, which flushes the file
            // before it is compiled.
            std::ofstream(path) << shaderSource(blocks);
            words = spirv_test::compileGlsl(path);
            if (words.empty()) {
                throw std::runtime_error("cannot compile the benchmark shader");
            }
            if (words.size() * 4 >= 50 * 1024) {
                break;
            }
        }
        if (!shader.parse(words.data(), words.size() * 4)) {
            throw std::runtime_error("cannot parse the benchmark shader");
        }
    }
};

Fixture &fixture() {
    static Fixture f;
    return f;
}

std::vector<DLR::SpirvSpecConstant> constantsFor(uint32_t i) {
    // Varies the values with i. For i = 1 the second is 0xFF340000. The factor i | 1 is never
    // zero, but pairs such as 2 and 3 share the third value.
    return {{0, {0xFC121824u ^ i}}, {1, {0xFF33FFFFu + i}}, {2, {0x00552078u * (i | 1)}}, {3, {i << 20}}, {4, {i * 0x9E3779B9u}}};
}

void BM_CopyModule(benchmark::State &state) {
    Fixture &f = fixture();
    std::vector<uint8_t> out;
    for (auto _ : state) {
        // Allocates in the first iteration at most; afterwards the copy alone remains.
        out.resize(f.words.size() * 4);
        std::memcpy(out.data(), f.words.data(), out.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["module_bytes"] = static_cast<double>(f.words.size() * 4);
}
BENCHMARK(BM_CopyModule)->Unit(benchmark::kMicrosecond);

void BM_PatchOnly(benchmark::State &state) {
    Fixture &f = fixture();
    std::vector<uint8_t> out;
    uint32_t i = 0;
    for (auto _ : state) {
        // Cycles through 64 sets of constants. Building the vector is timed here and in
        // BM_Specialize alike, so it cancels out when the two are compared.
        const auto constants = constantsFor(i++ & 63);
        // The 5 is the number of constants passed. The final argument is what sets this call apart
        // from BM_Specialize.
        benchmark::DoNotOptimize(DLR::SpirvOptimizer::run(f.shader, constants.data(), 5, out, false));
    }
}
BENCHMARK(BM_PatchOnly)->Unit(benchmark::kMicrosecond);

void BM_Specialize(benchmark::State &state) {
    Fixture &f = fixture();
    std::vector<uint8_t> out;
    uint32_t i = 0;
    size_t outBytes = 0;
    for (auto _ : state) {
        const auto constants = constantsFor(i++ & 63);
        benchmark::DoNotOptimize(DLR::SpirvOptimizer::run(f.shader, constants.data(), 5, out, true));
        // The output size can depend on the constants, so the counter shows the last iteration's
        // module and not an average.
        outBytes = out.size();
    }
    state.counters["module_bytes"] = static_cast<double>(f.words.size() * 4);
    state.counters["output_bytes"] = static_cast<double>(outBytes);
}
BENCHMARK(BM_Specialize)->Unit(benchmark::kMicrosecond);

} // namespace

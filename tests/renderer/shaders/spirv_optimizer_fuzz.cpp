// libFuzzer target: any bytes given to the parser and, when they parse, to the
// optimiser with and without dead-code removal.
#include "dlr/shaders/spirv_optimizer.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<uint32_t> words((size + 3) / 4);
    if (size > 0) {
        std::memcpy(words.data(), data, size);
    }
    DLR::SpirvShader shader;
    if (!shader.parse(words.data(), size)) {
        return 0;
    }
    // Values for the first SpecIds, taken from the input's last bytes.
    const uint32_t seed = words.empty() ? 0 : words.back();
    std::vector<DLR::SpirvSpecConstant> constants;
    for (uint32_t id = 0; id < 6; id++) {
        constants.push_back({id, {seed >> (id * 5)}});
    }
    for (const bool removeDeadCode : {false, true}) {
        std::vector<uint8_t> out;
        if (DLR::SpirvOptimizer::run(shader, constants.data(), static_cast<uint32_t>(constants.size()), out,
                                     removeDeadCode)) {
            if (out.size() < 20 || out.size() > (size / 4) * 4 || out.size() % 4 != 0) {
                std::abort();
            }
        }
    }
    return 0;
}

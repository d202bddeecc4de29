#pragma once
// An embedded SPIR-V module: its words and byte size.
#include <cstddef>
#include <cstdint>

namespace DLR {

struct EmbeddedProgram {
    const uint32_t *words;
    uint64_t size;
};

template <size_t N>
EmbeddedProgram embeddedProgram(const uint32_t (&words)[N]) {
    return {words, sizeof(words)};
}

}  // namespace DLR

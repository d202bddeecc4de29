// Specialisation of SPIR-V modules: patch specialisation constants, fold what
// they decide and strip the code that can no longer run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace DLR {

struct SpirvInstruction {
    uint32_t wordIndex;
    uint32_t adjacentListIndex;
};

struct SpirvListNode {
    uint32_t instructionIndex;
    uint32_t nextListIndex;
};

struct SpirvSpecialization {
    uint32_t constantInstructionIndex = UINT32_MAX;
    uint32_t decorationInstructionIndex = UINT32_MAX;
};

struct SpirvSpecConstant {
    uint32_t specId = 0;
    std::vector<uint32_t> values;
};

// A parsed module. The words are referenced, not copied, and must outlive the
// shader. Once parsed it is only read, so any number of threads may run the
// optimiser against it at once.
struct SpirvShader {
    const uint32_t *words = nullptr;
    size_t wordCount = 0;
    std::vector<SpirvInstruction> instructions;
    std::vector<uint32_t> instructionInDegrees;
    std::vector<uint32_t> instructionOutDegrees;
    std::vector<uint32_t> instructionOrder;
    std::vector<uint32_t> results;
    std::vector<SpirvSpecialization> specializations;
    std::vector<uint32_t> decorations;
    std::vector<uint32_t> phis;
    std::vector<SpirvListNode> listNodes;
    uint32_t switchSelectorConstant = UINT32_MAX;

    SpirvShader() = default;
    SpirvShader(const uint32_t *data, size_t byteSize);

    // Reads the module, builds its dependency graph and sorts it.
    bool parse(const uint32_t *data, size_t byteSize);

private:
    void clear();
    bool readModule(const uint32_t *data, size_t byteSize);
    bool buildGraph();
    bool sortGraph();
    void addEdge(uint32_t from, uint32_t to);
};

struct SpirvOptimizer {
    // Writes the module with the constants applied into optimizedData; with
    // removeDeadCode also folds, prunes and drops debug names.
    static bool run(const SpirvShader &shader, const SpirvSpecConstant *newSpecConstants,
                    uint32_t newSpecConstantCount, std::vector<uint8_t> &optimizedData, bool removeDeadCode);
};

} // namespace DLR

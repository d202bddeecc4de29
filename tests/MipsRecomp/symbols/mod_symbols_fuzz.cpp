// libFuzzer target over the mod symbol file reader. The first byte sets the
// mod binary's size (in words); the rest is the symbol file. Reading must
// never crash or read outside the data, a refused file leaves the context
// empty, and an accepted one must survive the writer and a second read.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "mips_recomp/mod_symbols.h"

namespace {

using namespace MipsRecomp;

const std::unordered_map<uint32_t, uint16_t> kSectionMap = {{0x1000, 3}, {0x2000, 5}, {0x80000, 0}};

bool is_empty(const Context& c) {
    return c.sections.empty() && c.functions.empty() && c.functions_by_vram.empty() && c.dependencies.empty() &&
           c.import_symbols.empty() && c.dependency_events.empty() && c.replacements.empty() &&
           c.exported_funcs.empty() && c.callbacks.empty() && c.event_symbols.empty() && c.hooks.empty();
}

// What the writer needs beyond what the reader fills; flags keep only the
// bits the file format defines.
void prepare_for_writing(Context& c) {
    c.section_functions.assign(c.sections.size(), {});
    for (size_t i = 0; i < c.functions.size(); i++) {
        c.section_functions[c.functions[i].section_index].push_back(i);
    }
    c.reference_sections.assign(6, {});
    for (const auto& [vrom, index] : kSectionMap) c.reference_sections[index].rom_addr = vrom;
    for (auto& r : c.replacements) r.flags &= ReplacementForce;
    for (auto& h : c.hooks) h.flags &= HookAtReturn;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> binary(size_t(data[0]) * 4);
    for (size_t i = 0; i < binary.size(); i++) binary[i] = static_cast<uint8_t>(i * 13 + 5);
    // A copy of exactly the file's bytes, so that reads past the end are caught.
    const std::vector<uint8_t> file(data + 1, data + size);

    Context first;
    if (parse_mod_symbols(file, binary, kSectionMap, first) != ModSymbolsError::Good) {
        if (!is_empty(first)) std::abort();
        return 0;
    }
    prepare_for_writing(first);
    const std::vector<uint8_t> written = write_mod_symbols(first);
    if (written.empty()) std::abort();
    Context second;
    if (parse_mod_symbols(written, binary, kSectionMap, second) != ModSymbolsError::Good) std::abort();
    prepare_for_writing(second);
    if (!(second == first)) std::abort();
    return 0;
}

// The mod symbol file (magic "ZRVRSYMS", version 1): reader and writer.
#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "mips_recomp/context.h"

namespace MipsRecomp {

enum class ModSymbolsError {
    Good = 0,
    NotASymbolFile = 1,
    UnsupportedSymbolFileVersion = 2,
    CorruptSymbolFile = 3,
    FunctionOutOfBounds = 4,
};

// Fills the context from the symbol file and the mod binary. The section map
// takes a game section's ROM address to its index in the runtime's section
// table. The context is emptied first, and is empty whenever the result is
// not Good; a rejected file prints one line on the standard output saying why.
ModSymbolsError parse_mod_symbols(std::span<const uint8_t> data, std::span<const uint8_t> binary,
                                  const std::unordered_map<uint32_t, uint16_t>& sections_by_vrom,
                                  Context& context_out);

// The symbol file for a context; empty when the context cannot be written.
// Functions are written from section_functions, relocations against game
// sections through reference_sections.
std::vector<uint8_t> write_mod_symbols(const Context& context);

}  // namespace MipsRecomp

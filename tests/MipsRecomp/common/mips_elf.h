// Test fixtures: reads a linked big-endian MIPS ELF (n32) into a recompiler
// context, its sections laid out as one image from the lowest address.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mips_recomp/context.h"

namespace mips_test {

struct ElfImage {
    MipsRecomp::Context context;  // one section per allocated ELF section, functions from the symbols
    uint32_t base = 0;            // guest address of image offset 0
    std::vector<uint8_t> image;   // the allocated sections, big-endian as in the file
    std::vector<std::string> errors;

    size_t function_index(const std::string& name) const;
};

struct ElfOptions {
    bool relocatable = false;  // mark the sections relocatable and take the .rela/.rel relocations
};

// Throws std::runtime_error on a file it cannot read.
ElfImage read_mips_elf(const std::string& path, const ElfOptions& options = {});

// The fixture ELF files assembled at build time, by base name.
std::string fixture_path(const std::string& name);

}  // namespace mips_test

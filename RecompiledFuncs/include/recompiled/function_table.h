#pragma once
// The program's function table: every code section's list of translated
// functions (offset from the section's link address, guest size), in section
// order. Size-0 entries are bound to the runtime's replacements by guest
// address; a function that is not written yet is bound to the one
// not-translated trap.
#include <cstddef>
#include <cstdint>
#include <span>

#include "zrv/context.h"
#include "zrv/overlays.h"

namespace recompiled {

// One list per code section, section 0 first; what the overlay registration
// takes. The size-0 entries are bound on the first call.
std::span<const std::span<zrv::overlays::FuncEntry>> function_lists();

// Every entry of every section, in table order.
struct FunctionInfo {
    uint16_t section;
    uint32_t address;   // guest address
    const char* name;
    uint32_t size;      // guest bytes; 0 for a replacement
    bool replaced;      // a size-0 entry
    bool size_derived;  // from the next function's start, not given
};
std::span<const FunctionInfo> function_infos();

// Functions of a section that are named nowhere and so have no entry yet.
size_t unnamed_function_count(uint16_t section);

// Size-0 entries whose guest address has no replacement in the runtime yet:
// they are bound to the not-translated trap under the replacement's name.
std::span<const char* const> missing_replacements();

// Reports "<name> is not translated yet" through the runtime's error helper
// and ends the program.
[[noreturn]] void not_translated(const char* name);

}  // namespace recompiled

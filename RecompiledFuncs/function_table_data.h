#pragma once
// What the generated table holds (tools/gen_function_table.py).
#include <cstddef>
#include <span>

#include "recompiled/function_table.h"

namespace recompiled::table {

struct ReplacedEntry {
    uint16_t section;
    size_t index;  // in the section's list
    uint32_t address;
    const char* name;
    zrv_func_t* missing;  // the trap under the replacement's name
};

extern std::span<zrv::overlays::FuncEntry> const section_lists[];
extern const size_t num_sections;
extern const FunctionInfo infos[];
extern const size_t num_infos;
extern const ReplacedEntry replaced[];
extern const size_t num_replaced;
extern const size_t unnamed_counts[];

}  // namespace recompiled::table

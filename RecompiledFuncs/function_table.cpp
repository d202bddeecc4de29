/*
 * Serves the generated function table, patching its replaced entries in place first. Both
 * function_lists() and missing_replacements() go through bound(), so whichever runs first does the
 * patching. The infos and unnamed counts are returned without it.
 */
#include <algorithm>
#include <vector>

#include "function_table_data.h"
#include "zrv/os_replacements.h"

namespace recompiled {
namespace {

struct Bound {
    std::vector<const char*> missing;
};

// Binds every size-0 entry to the runtime's replacement at its address, or
// to the trap when the runtime has none yet.
const Bound& bound() {
    // The static's initializer runs once, even with concurrent first callers; later calls just
    // return the stored result.
    static const Bound b = [] {
        Bound result;
        const std::span<const zrv::OsReplacement> known = zrv::os_replacements();
        for (size_t i = 0; i < table::num_replaced; ++i) {
            const table::ReplacedEntry& r = table::replaced[i];
            auto it = std::find_if(known.begin(), known.end(),
                                   [&r](const zrv::OsReplacement& k) { return k.guest_address == r.address; });
            // The spans are const but their elements are not, so this writes into the table
            // itself.
            zrv::overlays::FuncEntry& entry = table::section_lists[r.section][r.index];
            if (it != known.end()) {
                entry.func = it->func;
            } else {
                entry.func = r.missing;
                result.missing.push_back(r.name);
            }
        }
        return result;
    }();
    return b;
}

}  // namespace

std::span<const std::span<zrv::overlays::FuncEntry>> function_lists() {
    // Called for its side effect: callers must not see the lists before they are patched.
    bound();
    return {table::section_lists, table::num_sections};
}

std::span<const FunctionInfo> function_infos() {
    return {table::infos, table::num_infos};
}

size_t unnamed_function_count(uint16_t section) {
    return section < table::num_sections ? table::unnamed_counts[section] : 0;
}

std::span<const char* const> missing_replacements() {
    const Bound& b = bound();
    // The view stays valid because the static's vector is not changed after binding.
    return {b.missing.data(), b.missing.size()};
}

}  // namespace recompiled

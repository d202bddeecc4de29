// The one trap of functions that are not translated yet, and the list of
// every function still bound to it. When a function is written, its line
// goes from this list (the linker reports a function that is both).
#include <string>

#include "guestos/error_handling.h"
#include "recompiled/function_table.h"
#include "zrv/forms.h"

namespace recompiled {

void not_translated(const char* name) {
    guestos::error_handling::show_error_message(std::string(name) + " is not translated yet");
    ZRV_QUICK_EXIT();
}

}  // namespace recompiled

#define ZRV_UNTRANSLATED_FUNCTIONS(X) \
    /* end of the list */

#define ZRV_UNTRANSLATED_STUB(name) \
    ZRV_FUNC void name(uint8_t*, zrv_context*) { ::recompiled::not_translated(#name); }
ZRV_UNTRANSLATED_FUNCTIONS(ZRV_UNTRANSLATED_STUB)

namespace recompiled {
namespace {

#define ZRV_UNTRANSLATED_ENTRY(name) {#name, name},
// The last record only keeps the array valid when the list is empty.
constexpr UntranslatedFunction kUntranslated[] = {ZRV_UNTRANSLATED_FUNCTIONS(ZRV_UNTRANSLATED_ENTRY){nullptr, nullptr}};

}  // namespace

std::span<const UntranslatedFunction> untranslated_functions() {
    return {kUntranslated, std::size(kUntranslated) - 1};
}

}  // namespace recompiled

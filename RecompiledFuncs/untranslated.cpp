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
    X(func_80063CB8) \
    X(func_80063EC8) \
    X(func_80063EF0) \
    X(func_80063F1C) \
    X(func_80064060) \
    X(func_80064144) \
    X(func_80064230) \
    X(func_8006448C) \
    X(func_80064610) \
    X(func_80064748) \
    X(func_800647E8) \
    X(func_80064824) \
    X(func_80064C34) \
    X(func_80064C54) \
    X(func_80064C7C) \
    X(func_80064CA4) \
    X(func_80064CCC) \
    X(func_80064CF4) \
    X(func_80064D1C) \
    X(func_80064D44) \
    X(func_80064E08) \
    X(func_80064FE8) \
    X(func_800659D0) \
    X(func_800659F0) \
    X(func_80065A4C) \
    X(func_80065AF8) \
    X(func_80065B54) \
    X(func_80065BB0) \
    X(func_80065C48) \
    X(func_80065C84) \
    X(func_80065CC8) \
    X(func_80065D60) \
    X(func_80065DF8) \
    X(func_80065E34) \
    X(func_80065E84) \
    X(func_80065EA4) \
    X(func_80065ECC) \
    X(func_80065EEC) \
    X(func_80065F78) \
    X(func_80066038) \
    X(func_8006611C) \
    X(func_80066170) \
    X(func_80066254) \
    X(func_800662C8) \
    X(func_80066304) \
    X(func_800663E0) \
    X(func_80066430) \
    X(func_80066460) \
    X(func_80066610) \
    X(func_800666E4) \
    X(func_800667A4) \
    X(func_800667D4) \
    X(func_80066830) \
    X(func_80066884) \
    X(func_8006691C) \
    X(func_80066A08) \
    X(func_80066A28) \
    X(func_80066A84) \
    X(func_80066C30) \
    X(func_80066DA0) \
    X(func_80066DF4) \
    X(func_8006704C) \
    X(func_800670E4) \
    X(func_80067140) \
    X(func_800671A0) \
    X(func_800671D0) \
    X(func_80067238) \
    X(func_8006739C) \
    X(func_800674E4) \
    X(func_80067A2C) \
    X(func_80067B18) \
    X(func_80067B38) \
    X(func_80067B58) \
    X(func_80067C04) \
    X(func_80067C24) \
    X(func_80067C44) \
    X(func_80067D40) \
    X(func_80067D60) \
    X(func_80067D80) \
    X(func_80067DE0) \
    X(func_80067EEC) \
    X(func_80067F20) \
    X(func_80067F48) \
    X(func_80067F7C) \
    X(func_80068008) \
    X(func_8006803C) \
    X(func_80068110) \
    X(func_8006817C) \
    X(func_800681D4) \
    X(func_80068208) \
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

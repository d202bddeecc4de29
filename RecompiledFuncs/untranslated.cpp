// The one trap of entries that have nothing to run yet: the size-0 entries
// whose runtime replacement is missing are bound to it under their names.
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

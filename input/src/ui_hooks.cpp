/*
 * Holds the process's one set of UI hooks, replaced as a whole.
 */
#include "zrvinput/ui_hooks.h"

namespace zrvinput {
namespace {

UiHooks hooks;

}  // namespace

void set_ui_hooks(UiHooks h) {
    hooks = std::move(h);
}

const UiHooks& ui_hooks() {
    return hooks;
}

}  // namespace zrvinput

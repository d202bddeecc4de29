#include "platform/modal_dialog.h"

#include <mutex>

namespace platform {
namespace {

std::mutex g_listener_mutex;
std::function<void(bool)> g_listener;

void tell(bool open) {
    std::function<void(bool)> listener;
    {
        std::lock_guard lock(g_listener_mutex);
        listener = g_listener;
    }
    if (listener) listener(open);
}

}  // namespace

void set_modal_dialog_listener(std::function<void(bool open)> listener) {
    std::lock_guard lock(g_listener_mutex);
    g_listener = std::move(listener);
}

ModalDialogScope::ModalDialogScope() { tell(true); }

ModalDialogScope::~ModalDialogScope() { tell(false); }

}  // namespace platform

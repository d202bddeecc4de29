#pragma once
// Dialogs that hold their thread until they close (the file choosers, the
// message boxes, the online dialogs) say when they open and when they are
// gone, so that the program can tell the input its windows took meanwhile.
#include <functional>

namespace platform {

// Called on the dialog's thread with true as a dialog opens and with false
// once it has closed. Empty: nobody is told.
void set_modal_dialog_listener(std::function<void(bool open)> listener);

// A dialog open for as long as it lives.
class ModalDialogScope {
public:
    ModalDialogScope();
    ~ModalDialogScope();
    ModalDialogScope(const ModalDialogScope&) = delete;
    ModalDialogScope& operator=(const ModalDialogScope&) = delete;
};

}  // namespace platform

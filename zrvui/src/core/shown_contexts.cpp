// The shown contexts with their focus hand-over, the quit prompt and the
// installation of dropped files.
#include <algorithm>

#include "rml/core.h"
#include "zrv/mods/mods.h"
#include "zrv/runtime.h"
#include "zrvui/document.h"
#include "zrvui/element.h"
#include "zrvui/menus/mod_installation.h"
#include "zrvui/menus/mod_menu.h"
#include "zrvui/menus/settings_modal.h"
#include "zrvui/menus/settings_tabs.h"
#include "zrvui/program_config.h"
#include "zrvui/prompts.h"
#include "zrvui/ui_driver.h"
#include "zrvui/ui_engine.h"

namespace zrvui {

namespace {

// Closes the thread's open context for the span of a call that takes the UI
// mutex, and reopens it after.
class ContextPause {
public:
    // A null id records that there was no context to close, and the destructor then reopens
    // nothing.
    ContextPause() : closed(try_close_current_context()) {}
    ~ContextPause() {
        if (!(closed == ContextId::null())) closed.open();
    }

private:
    ContextId closed;
};

void refresh_mods_menu_outside_context() {
    ContextPause pause;
    refresh_mod_menu(true);
}

// A changed name gives "Old (1.0.0) -> New (1.1.0)", an unchanged one "Name (1.0.0 -> 1.1.0)".
std::string overwrite_line(const std::string& old_name, const zrv::Version& old_version, const std::string& new_name,
                           const zrv::Version& new_version) {
    if (old_name != new_name)
        return old_name + " (" + old_version.to_string() + ") -> " + new_name + " (" + new_version.to_string() + ")";
    return old_name + " (" + old_version.to_string() + " -> " + new_version.to_string() + ")";
}

}  // namespace

void show_context(ContextId context, std::string_view) {
    ContextPause pause;
    with_ui_state([&](UIState& state) {
        auto& shown = state.shown_contexts;
        if (std::any_of(shown.begin(), shown.end(), [&](const ShownContext& e) { return e.context == context; }))
            message_box("Attemped to show the same context twice");
        Rml::ElementDocument* document = context.get_rml_document();
        // New entries go to the end, so the list runs from the oldest to the newest context.
        // hide_context relies on this when it searches from the back for the topmost one.
        shown.push_back({context, document});
        document->PullToFront();
        document->Show(Rml::ModalFlag::None, Rml::FocusFlag::Auto);
        // In mouse mode the autofocus element is not focused from here.
        if (!state.mouse_mode) {
            if (Element* autofocus = context.get_autofocus_element()) autofocus->focus();
        }
    });
}

// Focus is handed on only if the hidden context was the topmost one that captures the mouse. With
// A and B both capturing and B shown later, hiding B moves the focus to A, while hiding A leaves
// it alone.
void hide_context(ContextId context) {
    ContextPause pause;
    with_ui_state([&](UIState& state) {
        auto& shown = state.shown_contexts;
        // Looked up before the removal: afterwards the list could no longer tell whether this
        // context had been on top.
        ContextId top_mouse = ContextId::null();
        for (auto it = shown.rbegin(); it != shown.rend(); ++it)
            if (it->context.captures_mouse()) {
                top_mouse = it->context;
                break;
            }
        const size_t removed = std::erase_if(shown, [&](const ShownContext& e) { return e.context == context; });
        if (removed == 0) message_box("Attemped to hide a context that isn't shown");
        context.get_rml_document()->Hide();
        if (!(top_mouse == context)) return;
        for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
            if (!it->context.captures_mouse()) continue;
            // The element focused last is preferred, so the user returns to where they were. If
            // there is none or it can't take focus now, the autofocus element is used. The search
            // ends at the first capturing context even if neither exists.
            Element* last = it->context.get_last_focused_element();
            if (last != nullptr && last->is_focusable() == 1) {
                last->focus();
            } else if (Element* autofocus = it->context.get_autofocus_element()) {
                autofocus->focus();
            }
            break;
        }
    });
}

// No focus is handed on, since no shown context remains to receive it.
void hide_all_contexts() {
    with_ui_state([](UIState& state) {
        for (const ShownContext& entry : state.shown_contexts) entry.document->Hide();
        state.shown_contexts.clear();
    });
}

bool is_context_shown(ContextId context) {
    bool shown = false;
    with_ui_state([&](UIState& state) {
        for (const ShownContext& entry : state.shown_contexts) shown = shown || entry.context == context;
    });
    return shown;
}

bool is_any_context_shown() {
    bool any = false;
    with_ui_state([&](UIState& state) { any = !state.shown_contexts.empty(); });
    return any;
}

void open_quit_game_prompt() {
    open_choice_prompt("Are you sure you want to quit?", "Any progress since your last save will be lost.", "Quit",
                       "Cancel", [] { zrv::quit(); }, {}, ButtonStyle::Danger, ButtonStyle::Elevated, true);
}

// Ends in one of three ways: an error cancels the installation, no overwrite finishes it at once,
// and otherwise the user's answer decides. In the last case the function returns while the prompt
// is still open.
void drop_files(const std::vector<std::filesystem::path>& files) {
    if (zrv::is_game_started()) return;
    config::open_tab("mods");
    // Must come before open_modal, or the modal just opened would be hidden too.
    hide_all_contexts();
    config::open_modal();
    open_notification("Installing Mods", "Please Wait");
    ModInstallation installation;
    start_mod_installation(files, installation);
    close_prompt();

    // A single error cancels the whole installation, including files that raised none.
    if (!installation.errors.empty()) {
        std::string content;
        for (size_t i = 0; i < installation.errors.size(); i++) content += (i ? "\n" : "") + installation.errors[i];
        open_info_prompt("Error Installing Mods", content, "OK", {}, ButtonStyle::Elevated);
        std::vector<std::string> errors;
        cancel_mod_installation(installation, errors);
        return;
    }

    std::vector<std::string> lines;
    for (const ModInstallation::Mod& entry : installation.mods) {
        if (!entry.needs_overwrite_confirmation) continue;
        // Shown when the file name yields no id or no details are found for it; the old version
        // then keeps its default value.
        std::string old_name = "?";
        zrv::Version old_version;
        const std::string old_id = zrv::mods::get_mod_id_from_filename(entry.mod_path.filename());
        if (!old_id.empty()) {
            auto [details, found] = zrv::mods::get_mod_details(old_id);
            if (found) {
                old_name = details.display_name;
                old_version = details.version;
            }
        }
        lines.push_back(overwrite_line(old_name, old_version, entry.display_name, entry.mod_version));
    }

    if (lines.empty()) {
        std::vector<std::string> errors;
        finish_mod_installation(installation, errors);
        refresh_mods_menu_outside_context();
        return;
    }
    std::string content;
    // Puts a line break before each line but the first, so the text doesn't end with one.
    for (size_t i = 0; i < lines.size(); i++) content += (i ? "\n" : "") + lines[i];
    // Both callbacks hold their own copy of installation, because the local one is gone by the
    // time the user answers. A reference would dangle.
    open_choice_prompt(
        "Overwrite Mods?", content, "Overwrite", "Cancel",
        [installation] {
            // A game started since the prompt opened runs the opened mods'
            // code: they stay, and files are installed only from the launcher.
            if (zrv::is_game_started()) {
                std::vector<std::string> errors;
                cancel_mod_installation(installation, errors);
                message_box("The mods were not installed: mods can only be installed before a game starts.");
                return;
            }
            // Runs only after the check above, since a running game still uses the opened mods,
            // and before finish_mod_installation, which carries out the overwrite.
            zrv::mods::clear_mods();
            std::vector<std::string> errors;
            finish_mod_installation(installation, errors);
            refresh_mods_menu_outside_context();
        },
        [installation] {
            std::vector<std::string> errors;
            cancel_mod_installation(installation, errors);
        }, ButtonStyle::Success, ButtonStyle::Danger, true);
}

}  // namespace zrvui

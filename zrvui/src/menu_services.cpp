// Stand-ins for the launcher, the assign-players modal and the mod
// installation, until those menus are built. Each records its call; the
// launcher has a context of its own.
#include "zrvui/menu_services.h"

#include <stdexcept>

#include "zrvui/document.h"
#include "zrvui/label.h"

namespace zrvui {

namespace {

ContextId launcher_context = ContextId::null();

void record(std::string call) { menu_services_record().calls.push_back(std::move(call)); }

ContextId make_context(const char* text) {
    ContextId context = create_context();
    context.open();
    context.create_element<Label>(context.get_root_element(), text, LabelStyle::Normal);
    context.close();
    context.set_captures_input(true);
    context.set_captures_mouse(true);
    return context;
}

}  // namespace

MenuServicesRecord& menu_services_record() {
    static MenuServicesRecord record;
    return record;
}

void reset_menu_services() {
    launcher_context = ContextId::null();
}

ContextId get_launcher_context_id() { return launcher_context; }

void init_launcher_menu() {
    record("init_launcher_menu");
    launcher_context = make_context("Launcher");
}

void update_launcher_menu() { record("update_launcher_menu"); }

void init_assign_players_modal() { record("init_assign_players_modal"); }

void start_mod_installation(const std::vector<std::filesystem::path>& files,
                            std::function<void(const std::string&)>, ModInstallation& installation) {
    std::string call = "start_mod_installation";
    for (const auto& file : files) call += " " + file.filename().string();
    record(call);
    installation = menu_services_record().next_installation;
}

void finish_mod_installation(const ModInstallation& installation, std::vector<std::string>&) {
    record("finish_mod_installation " + std::to_string(installation.pending.size()));
}

void cancel_mod_installation(const ModInstallation& installation) {
    record("cancel_mod_installation " + std::to_string(installation.pending.size()));
}

void refresh_mod_menu(bool scan) { record(std::string("refresh_mod_menu ") + (scan ? "true" : "false")); }

}  // namespace zrvui

// Stand-ins for the mod installation, until the mod menu is built. Each records its call.
#include "zrvui/menu_services.h"

namespace zrvui {

namespace {

// Calls are appended, so the list keeps their order.
void record(std::string call) { menu_services_record().calls.push_back(std::move(call)); }

}  // namespace

// Returns the one shared record by reference, so a caller can read calls and set
// next_installation.
MenuServicesRecord& menu_services_record() {
    static MenuServicesRecord record;
    return record;
}

// Records file names without their folders, as in "start_mod_installation a.zip b.zip". The
// callback is not run.
void start_mod_installation(const std::vector<std::filesystem::path>& files,
                            std::function<void(const std::string&)>, ModInstallation& installation) {
    std::string call = "start_mod_installation";
    for (const auto& file : files) call += " " + file.filename().string();
    record(call);
    // The outcome is whatever next_installation holds at this moment.
    installation = menu_services_record().next_installation;
}

// Records how many installations are pending and leaves the list of strings untouched.
void finish_mod_installation(const ModInstallation& installation, std::vector<std::string>&) {
    record("finish_mod_installation " + std::to_string(installation.pending.size()));
}

void cancel_mod_installation(const ModInstallation& installation) {
    record("cancel_mod_installation " + std::to_string(installation.pending.size()));
}

void refresh_mod_menu(bool scan) { record(std::string("refresh_mod_menu ") + (scan ? "true" : "false")); }

}  // namespace zrvui

#pragma once
// What the driver calls of the mod installation, under its final names.
// That menu is not built yet: these stand in for them, and record what
// reached them for the tests.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "zrv/runtime.h"
#include "zrvui/ui_context.h"

namespace zrvui {

struct ModInstallation {
    struct Pending {
        std::string mod_id;
        std::string display_name;
        zrv::Version version;
        std::filesystem::path file_path;
        bool replaces_existing = false;
    };
    std::vector<std::string> errors;
    std::vector<Pending> pending;
};

void start_mod_installation(const std::vector<std::filesystem::path>& files,
                            std::function<void(const std::string&)> callback, ModInstallation& installation);
void finish_mod_installation(const ModInstallation& installation, std::vector<std::string>& errors);
void cancel_mod_installation(const ModInstallation& installation);
void refresh_mod_menu(bool scan);

// The stand-ins' record.
struct MenuServicesRecord {
    std::vector<std::string> calls;
    // What start_mod_installation hands back.
    ModInstallation next_installation;
};
MenuServicesRecord& menu_services_record();

}  // namespace zrvui

// libFuzzer target over the settings file reader: any bytes as a page
// store's file and as a mod store's file. Loading must not crash, and
// whatever was loaded must survive a save and a second load unchanged.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "zrv/config/config.h"

namespace {

namespace fs = std::filesystem;
using zrv::config::Config;
using zrv::config::ConfigValue;
using nlohmann::json;

fs::path scratch;

void remove_scratch() {
    std::error_code ec;
    fs::remove_all(scratch, ec);
}

void add_options(Config& c) {
    c.add_enum_option("mode", "Mode", "", {{0, "Windowed", ""}, {1, "Fullscreen", ""}, {7, "Seven", ""}}, 1);
    c.add_number_option("rate", "Rate", "", 20, 240, 1, 0, false, 60);
    c.add_number_option("gamma", "Gamma", "", 0.5, 2, 0.05, 2, false, 1.0);
    c.add_string_option("name", "Name", "", "player");
    c.add_bool_option("rumble", "Rumble", "", true, true);
    c.add_enum_option("ds", "Downsampling", "", {{1, "Off", ""}, {2, "X2", ""}}, 1);
    c.set_option_value_reader("ds", [](const json& j) -> ConfigValue {
        // A double outside uint32_t's range has no conversion.
        if (j.is_number() && j.get<double>() >= 0 && j.get<double>() < 4294967296.0) {
            return static_cast<uint32_t>(j.get<double>());
        }
        throw std::runtime_error("expected a number of 32 bits");
    });
    c.set_option_value_writer("ds", [](const ConfigValue& v) { return json(std::get<uint32_t>(v)); });
    c.add_option_disable_dependency("gamma", "mode", {ConfigValue(uint32_t{0})});
}

Config make_store(bool mod) {
    if (mod) {
        Config c;
        c.set_id("fuzz");
        c.set_folder_path(scratch / "mod_config");
        add_options(c);
        return c;
    }
    Config c("Fuzz", "fuzz", true);
    c.set_folder_path(scratch);
    add_options(c);
    return c;
}

void run(bool mod, const uint8_t* data, size_t size) {
    const fs::path file = (mod ? scratch / "mod_config" : scratch) / "fuzz.json";
    std::error_code ec;
    fs::remove(file.string() + ".bak", ec);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Config first = make_store(mod);
    first.load_config();
    const json loaded = first.to_json();
    if (!first.save_config()) {
        std::abort();
    }
    Config second = make_store(mod);
    if (!second.load_config() || second.to_json() != loaded) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Saves sync their files; in memory that costs nothing.
    std::error_code ec;
    fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "zrv_config_fuzz_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    scratch = pattern;
    fs::create_directories(scratch / "mod_config");
    std::atexit(remove_scratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    run(false, data, size);
    run(true, data, size);
    return 0;
}

#pragma once
// The settings file fuzz target's round trip, shared with the test that
// replays it: any bytes as a page store's file and as a mod store's file,
// loaded, saved and loaded again in one scratch folder kept for the process.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "zrv/config/config.h"

namespace zrv::config::test {

// A fresh folder with "mod_config" inside, in memory where there is
// /dev/shm (saves sync their files); empty when it can't be made.
inline std::filesystem::path make_round_trip_scratch() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "zrv_config_fuzz_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    fs::create_directories(fs::path(pattern) / "mod_config", ec);
    return ec ? fs::path() : fs::path(pattern);
}

inline void add_round_trip_options(Config& c) {
    using nlohmann::json;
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

inline Config make_round_trip_store(const std::filesystem::path& scratch, bool mod) {
    if (mod) {
        Config c;
        c.set_id("fuzz");
        c.set_folder_path(scratch / "mod_config");
        add_round_trip_options(c);
        return c;
    }
    Config c("Fuzz", "fuzz", true);
    c.set_folder_path(scratch);
    add_round_trip_options(c);
    return c;
}

// The bytes as the store's file, loaded, saved and loaded again. Empty when
// the save succeeds and the second load gives what the first gave; else
// what went wrong.
inline std::string round_trip(const std::filesystem::path& scratch, bool mod, const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    const fs::path file = (mod ? scratch / "mod_config" : scratch) / "fuzz.json";
    std::error_code ec;
    fs::remove(file.string() + ".bak", ec);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Config first = make_round_trip_store(scratch, mod);
    first.load_config();
    const nlohmann::json loaded = first.to_json();
    if (!first.save_config()) {
        return "the save failed";
    }
    Config second = make_round_trip_store(scratch, mod);
    if (!second.load_config()) {
        return "the second load failed";
    }
    if (const nlohmann::json again = second.to_json(); again != loaded) {
        auto text = [](const nlohmann::json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); };
        return "the second load gave " + text(again) + " where the first gave " + text(loaded);
    }
    return {};
}

}  // namespace zrv::config::test

// libFuzzer target over a journal's read and apply: any bytes as a journal
// beside a settings file ("@FILE@" in them stands for the file's path),
// sorted before a valid journal. Merging them in memory and writing them
// must not crash nor fail, the file must stay a settings document, and the
// valid journal must be written and gone.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "config_round_trip.h"
#include "zrv/config/config.h"
#include "zrv/files.h"

namespace {
namespace fs = std::filesystem;
using nlohmann::json;

fs::path scratch;

void remove_scratch() {
    std::error_code ec;
    fs::remove_all(scratch, ec);
}

void write_text(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "journal fuzz: %s\n", what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scratch = zrv::config::test::make_round_trip_scratch();
    if (scratch.empty()) std::abort();
    std::atexit(remove_scratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path folder = scratch / "j";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    const fs::path path = folder / "general.json";
    write_text(path, R"({"k": 3, "b": 0})");
    std::string text(reinterpret_cast<const char*>(data), size);
    const std::string file = fs::absolute(path).string();
    for (size_t at = text.find("@FILE@"); at != std::string::npos; at = text.find("@FILE@", at + file.size())) {
        text.replace(at, 6, file);
    }
    write_text(zrv::with_suffix(path, ".0000000000000001000000000000aaaa.journal"), text);
    const fs::path valid = zrv::with_suffix(path, ".0000000000000002000000000000bbbb.journal");
    write_text(valid, json{{"file", file},
                           {"kind", "store"},
                           {"base", {{"k", 3}}},
                           {"data", {{"document", {{"k", 5}}}, {"mod_store", false}}}}
                          .dump());

    const json merged = zrv::config::with_journals(path, json{{"k", 3}, {"b", 0}}, true);
    if (!merged.is_object() || merged.value("k", json()) != 5) fail("merged in memory: " + merged.dump());
    if (!zrv::with_file_lock_waiting(path, [&] { return zrv::config::apply_journals(path); })) {
        fail("the journals' write failed");
    }
    json written;
    if (!zrv::config::read_json_with_backup(path, written, false) || !written.is_object() ||
        written.value("k", json()) != 5) {
        fail("the file: " + written.dump());
    }
    if (fs::exists(valid)) fail("the valid journal is still there");
    return 0;
}

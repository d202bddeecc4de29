#pragma once
// The program's command line.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace host {

enum class OnlineDialogs { None = 0, Host = 1, Join = 2 };

struct CommandLine {
    std::filesystem::path rom_path;
    std::filesystem::path import_path;
    int32_t seconds = 0;
    bool headless = false;
    bool host = false;
    int32_t port = 7848;
    std::string join_address;
    int32_t input_delay = 3;
    int32_t net_wait = 0;
    OnlineDialogs dialogs = OnlineDialogs::None;
    bool loopback = false;
    bool self_test = false;  // --mp-selftest: parsing stopped there
    bool help = false;       // --help or -h

    // Lines for the user about arguments that were ignored or read in a
    // form other than they were written ("[host] ..." on stderr).
    std::vector<std::string> warnings;

    bool online() const { return host || !join_address.empty() || dialogs != OnlineDialogs::None; }
    bool start_at_once() const { return headless || seconds > 0 || online(); }
};

// Parses the arguments after the program path. Every argument is compared
// whole and case-sensitively with the options in a fixed order; an option
// that needs an argument matches only when one follows.
CommandLine parse_command_line(int argc, const char* const* argv);

// The usage text for --help.
std::string usage_text();

}  // namespace host

/*
 * Turns the program's arguments into a CommandLine and builds the help text. Parsing prints
 * nothing and doesn't stop at a bad argument: it collects warnings in the result for the caller to
 * show. A new option needs its branch in the parser, its line in the usage text and, if it takes a
 * value, a place in the parser's needs_value list.
 */
#include "host/command_line.h"

#include <cstring>

#include "hooks/env_switches.h"

namespace host {
namespace {

// A number option's value, with a warning when the text is not a plain
// number (it is still read leniently, as the option always is).
int32_t read_number(CommandLine& cl, const char* option, const std::string& text) {
    // The value is used even when the warning is added, and the warning quotes it, so the user
    // sees what the text was taken for.
    int32_t value = hooks::parse_lenient_int32(text);
    if (!hooks::is_plain_number(text)) {
        cl.warnings.push_back(std::string(option) + ": \"" + text + "\" is not a number; read as " +
                              std::to_string(value));
    }
    return value;
}

}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv) {
    CommandLine cl;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_next = i + 1 < argc;
        // An option that needs a value matches only when an argument follows it. As the last
        // argument it falls through to the branch for ignored options, which says that the value
        // is missing.
        if (arg == "--rom" && has_next) {
            cl.rom_path = argv[++i];
        } else if (arg == "--import" && has_next) {
            cl.import_path = argv[++i];
        } else if (arg == "--seconds" && has_next) {
            std::string text = argv[++i];
            cl.seconds = read_number(cl, "--seconds", text);
            // Only a plain number gets this second warning: "0" is reported here, while text that
            // isn't a number has already been reported by read_number.
            if (cl.seconds <= 0 && hooks::is_plain_number(text)) {
                cl.warnings.push_back("--seconds " + text + ": not above 0, so the run has no time limit");
            }
        } else if (arg == "--headless") {
            cl.headless = true;
        } else if (arg == "--host") {
            cl.host = true;
            // The port is optional, so the next argument is taken only if it doesn't begin with a
            // dash: "--host 7000" sets the port, "--host --headless" leaves it as it was.
            if (has_next && argv[i + 1][0] != '-') {
                cl.port = read_number(cl, "--host", argv[++i]);
            }
        } else if (arg == "--join" && has_next) {
            cl.join_address = argv[++i];
        } else if (arg == "--delay" && has_next) {
            cl.input_delay = read_number(cl, "--delay", argv[++i]);
        } else if (arg == "--net-wait" && has_next) {
            cl.net_wait = read_number(cl, "--net-wait", argv[++i]);
        } else if (arg == "--mp-selftest") {
            cl.self_test = true;
            // Ends the parsing at once: what came before is kept, and later arguments are neither
            // read nor warned about.
            return cl;
        } else if (arg == "--mp" && has_next) {
            // Any value other than "join" shows the host dialogs.
            cl.dialogs = std::strcmp(argv[++i], "join") == 0 ? OnlineDialogs::Join : OnlineDialogs::Host;
        } else if (arg == "--loopback") {
            cl.loopback = true;
        } else if (arg == "--help" || arg == "-h") {
            cl.help = true;
        } else if (!arg.empty() && arg[0] != '-' && cl.rom_path.empty()) {
            cl.rom_path = arg;
        } else if (!arg.empty() && arg[0] == '-') {
            // Must name the same options as the has_next branches above; one left out would be
            // reported as unknown when its value is missing.
            bool needs_value = arg == "--rom" || arg == "--import" || arg == "--seconds" || arg == "--join" ||
                               arg == "--delay" || arg == "--net-wait" || arg == "--mp";
            cl.warnings.push_back(needs_value ? "ignoring " + arg + ": it needs a value"
                                              : "ignoring unknown option " + arg + " (see --help)");
        } else {
            cl.warnings.push_back("ignoring extra argument \"" + arg + "\": a ROM path is already given");
        }
    }
    return cl;
}

// The environment switches, a few names to a line.
std::string switch_list() {
    std::string out = "Environment switches (see the README):\n";
    std::string line = " ";
    for (const hooks::EnvSwitch& s : hooks::env_switches()) {
        // The space before the name isn't counted, so a line reaches 77 characters at most: at 70,
        // a name of 6 still fits and one of 7 starts a new line.
        if (line.size() + std::strlen(s.name) > 76) {
            out += line + "\n";
            line = " ";
        }
        line += " ";
        line += s.name;
    }
    // The loop stores a line only when the next name doesn't fit, so the last one is added here.
    return out + line + "\n";
}

std::string usage_text() {
    return "Usage: zrv [options] [ROM file]\n"
           "  --rom <file>          check and store this ROM, then run\n"
           "  --import <file>       check and store this ROM, then end\n"
           "  --headless            run without a window (data folder \"zrv_data\" next to the program)\n"
           "  --seconds <n>         end the run after n seconds (n > 0); starts the game at once\n"
           "  --host [port]         host an online session (port 7848 by default)\n"
           "  --join <addr[:port]>  join an online session\n"
           "  --delay <frames>      input delay of a hosted session (default 3)\n"
           "  --net-wait <seconds>  how long to wait for the other player\n"
           "  --mp <host|join>      show the online dialogs first\n"
           "  --loopback            with --host or --join: loopback only\n"
           "  --mp-selftest         build the online dialogs, print them, end\n"
           "Developer mode (windowed): ZRV_DEV_MODE, or \"developer_mode\": true in graphics.json in\n"
           "  the data folder; F1 then shows and hides the developer window.\n"
           "Mods: packages go in \"mods\" in the data folder; docs/mods.md in the source tree says how\n"
           "  to make one.\n"
           + switch_list();
}

}  // namespace host

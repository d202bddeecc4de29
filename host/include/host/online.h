#pragma once
// Online play as the program's start-up, its input callbacks and the
// dialogs use it: the program's one session (host/online_session.h).
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

namespace host {

void online_set_loopback(bool loopback);
// Listens and admits until player 2 is in; a wait above 0 seconds gives up
// after that long.
bool online_host(int32_t port, int32_t input_delay, int32_t wait_seconds);
bool online_listen(int32_t port, int32_t input_delay);
// One admission attempt, waiting up to timeout_ms for a connection.
bool online_accept(int32_t timeout_ms);
// "host[:port]"; the port is 7848 when none is given.
bool online_join(const std::string& address, int32_t timeout_seconds);
bool online_is_connected();
bool online_is_host();
std::string online_status_text();
uint32_t online_desync_count();
void online_close();

// The host name and port text of a join address.
std::pair<std::string, std::string> split_join_address(const std::string& address);

// The --mp flow (host or join dialogs, remembered in settings_file); true
// when a session is running.
bool run_online_dialogs(bool join, const std::filesystem::path& settings_file);
// Builds the dialogs hidden, prints what they hold; 0 when the join dialog
// listed a game.
int online_dialog_selftest();

}  // namespace host

#pragma once
// Online play as the program's start-up uses it. Sessions are not part of
// this build yet: connecting reports failure, and nothing is ever connected.
#include <cstdint>
#include <filesystem>
#include <string>

namespace host {

void online_set_loopback(bool loopback);
bool online_host(int32_t port, int32_t input_delay, int32_t wait_seconds);
bool online_join(const std::string& address, int32_t timeout_seconds);
bool online_is_connected();
std::string online_status_text();
uint32_t online_desync_count();
void online_close();
bool run_online_dialogs(bool join, const std::filesystem::path& settings_file);
int online_dialog_selftest();

}  // namespace host

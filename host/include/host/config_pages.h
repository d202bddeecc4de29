#pragma once
// The host's settings pages: which pages exist and in which order, the
// game's own "Two-player mode" option, the game's input descriptions and
// default bindings, and the one-time frame-rate reset per data folder.
namespace host {

// Builds the pages and loads their files; once, from register_launcher.
void register_config_pages();

// The general page's "two_players" is On.
bool two_player_mode_enabled();

// Keeps the input layer's player mode in line with the option; called by
// the windowed input poll before the devices are read, by the launcher's
// event poll until a game starts, and before the controls page is built.
void sync_two_player_mode();

}  // namespace host

#pragma once
// The game's rumble requests and the motors they drive.
#include <cstdint>

namespace zrvinput {

// Players outside 0-127 are refused.
void set_rumble(int player, bool on);
// One step of every handled player's level towards its request, sent to the
// player's controllers. The host runs it once per game input poll.
void update_rumble();

}  // namespace zrvinput

#pragma once
// The game's data: every guest address more than one file of the game code
// uses, by topic, and the records they share.
#include "game/common/data_tables.h"
#include "game/common/debris_descriptor.h"
#include "game/common/display_object.h"
#include "game/common/display_data.h"
#include "game/common/fighter_data.h"
#include "game/common/game_process.h"
#include "game/common/input_data.h"
#include "game/common/lists_and_pools.h"
#include "game/common/loaded_data.h"
#include "game/common/match_data.h"
#include "game/common/routine_addresses.h"
#include "game/common/screen_data.h"
#include "game/common/sound_data.h"
#include "game/common/system_data.h"

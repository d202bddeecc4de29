#pragma once
// Hook slots and mod events: callbacks that mods register on a game
// function's start or return, or on a named event, run in mod order with
// the caller's registers kept. The tables are filled while mods load and
// only read afterwards.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zrv/context.h"
#include "zrv/mods/mod_code.h"

namespace zrv::mods {

class ModContext;

struct RegisteredCallback {
    size_t mod_index = 0;
    GenericFunction function;
};

struct HookSlot {
    std::vector<RegisteredCallback> callbacks;
    bool at_return = false;
};

void setup_hooks(size_t count);
void set_hook_type(size_t slot, bool at_return);
void register_hook_callback(size_t slot, size_t mod_index, GenericFunction function);
// Starts run in mod order, returns in reverse mod order.
void finish_hook_setup(const ModContext& context);
void reset_hooks();
size_t hook_slot_count();

// The registers saved by the innermost hook dispatch of the running fiber
// (or thread, outside fibers); null when none runs.
const zrv_context* current_hook_context();
// Dispatch stacks alive over all fibers and threads: one for each that ran
// a hook and has not ended.
size_t hook_context_stack_count();

void setup_events(size_t count);
void register_event_callback(size_t event_index, size_t mod_index, GenericFunction function);
void finish_event_setup(const ModContext& context);
void reset_events();
size_t event_count();

}  // namespace zrv::mods

// Called by code that reaches a hooked place or triggers an event. An index
// outside the table ends the program.
extern "C" void run_hook(uint8_t* rdram, zrv_context* ctx, size_t slot);
extern "C" void zrv_trigger_event(uint8_t* rdram, zrv_context* ctx, uint32_t event_index);

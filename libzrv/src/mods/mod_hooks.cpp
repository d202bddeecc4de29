/*
 * Keeps the callbacks that mods attach to hooks and events, and runs them when recompiled code
 * reaches one. A load sizes each table with its setup function, registers callbacks by index, then
 * calls the finish function, which sorts them by mod order; the two extern "C" functions at the
 * end walk the sorted lists. Every callback starts from the registers the dispatch began with,
 * since the context is put back after each. Hook dispatches keep that saved context on a stack of
 * their fiber, where current_hook_context finds it, while events keep it in a local variable.
 */
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "guestos/error_handling.h"
#include "platform/fiber.h"
#include "zrv/mods/hooks.h"
#include "zrv/mods/mod_context.h"

namespace zrv::mods {
namespace {

// Indexed by slot number, as the table below is by global event index.
std::vector<HookSlot> hook_slot_table;
std::vector<std::vector<RegisteredCallback>> event_table;

// The game's processes are fibers sharing a thread: a process switch inside
// a hook must not mix two dispatches, so each fiber has its own stack, in a
// fiber-local slot that releases it when the fiber is deleted (even one
// deleted inside a dispatch) and a thread's own when the thread ends.
using HookContextStack = std::vector<zrv_context>;
std::atomic<size_t> live_hook_context_stacks{0};

// Gets the pointer that hook_context_stack stored in the slot; deleting it here is what ends the
// stack's ownership.
void release_hook_context_stack(void* stack) {
    delete static_cast<HookContextStack*>(stack);
    live_hook_context_stacks.fetch_sub(1, std::memory_order_relaxed);
}

uint32_t hook_context_slot() {
    // The static makes one index for the whole process, taken once even if several threads arrive
    // together.
    static const uint32_t slot = [] {
        const uint32_t index = platform::fls_alloc(release_hook_context_stack);
        if (index == platform::kFlsOutOfIndexes) {
            std::fprintf(stderr, "No fiber-local slot is left for the hook dispatch stacks\n");
            std::abort();
        }
        return index;
    }();
    return slot;
}

// Null for a fiber that has not dispatched a hook yet; asking doesn't create a stack.
HookContextStack* find_hook_context_stack() {
    return static_cast<HookContextStack*>(platform::fls_get_value(hook_context_slot()));
}

HookContextStack& hook_context_stack() {
    HookContextStack* stack = find_hook_context_stack();
    if (stack == nullptr) {
        stack = new HookContextStack;
        live_hook_context_stacks.fetch_add(1, std::memory_order_relaxed);
        platform::fls_set_value(hook_context_slot(), stack);
    }
    return *stack;
}

void call(const GenericFunction& function, uint8_t* rdram, zrv_context* ctx) {
    std::visit([&](auto* f) { f(rdram, ctx); }, function);
}

// The sort is stable, so callbacks of one mod keep the order they were registered in, in both
// directions. Mods at positions 2, 0 and 1 run as 0, 1, 2 at a function's start and as 2, 1, 0 at
// its return, so that their hooks nest.
void sort_by_mod_order(std::vector<RegisteredCallback>& callbacks, const ModContext& context, bool reverse) {
    // A mod absent from the order has the largest position.
    std::stable_sort(callbacks.begin(), callbacks.end(), [&](const RegisteredCallback& a, const RegisteredCallback& b) {
        const size_t pa = context.get_mod_order_index_at(a.mod_index);
        const size_t pb = context.get_mod_order_index_at(b.mod_index);
        return reverse ? pa > pb : pa < pb;
    });
}

}  // namespace

// Assigning replaces the old slots whole, callbacks included.
void setup_hooks(size_t count) { hook_slot_table.assign(count, HookSlot{}); }
void set_hook_type(size_t slot, bool at_return) { hook_slot_table.at(slot).at_return = at_return; }
void register_hook_callback(size_t slot, size_t mod_index, GenericFunction function) {
    hook_slot_table.at(slot).callbacks.push_back({mod_index, function});
}
// The direction comes from at_return, so set_hook_type has to run for a slot before this does.
void finish_hook_setup(const ModContext& context) {
    for (HookSlot& slot : hook_slot_table) sort_by_mod_order(slot.callbacks, context, slot.at_return);
}
void reset_hooks() { hook_slot_table.clear(); }
size_t hook_slot_count() { return hook_slot_table.size(); }

// Gives the registers as they were when the innermost running hook began, or null outside a hook.
// The pointer holds until the next hook dispatch on the same fiber, whose push may move the
// vector, or until this one ends.
const zrv_context* current_hook_context() {
    const HookContextStack* stack = find_hook_context_stack();
    return stack == nullptr || stack->empty() ? nullptr : &stack->back();
}

size_t hook_context_stack_count() { return live_hook_context_stacks.load(std::memory_order_relaxed); }

void setup_events(size_t count) { event_table.assign(count, {}); }
void register_event_callback(size_t event_index, size_t mod_index, GenericFunction function) {
    event_table.at(event_index).push_back({mod_index, function});
}
void finish_event_setup(const ModContext& context) {
    for (auto& callbacks : event_table) sort_by_mod_order(callbacks, context, false);
}
void reset_events() { event_table.clear(); }
size_t event_count() { return event_table.size(); }

}  // namespace zrv::mods

using namespace zrv::mods;

extern "C" void run_hook(uint8_t* rdram, zrv_context* ctx, size_t slot) {
    if (slot >= hook_slot_table.size()) {
        std::printf("Hook slot %zu triggered, but only %zu hook slots have been registered!\n", slot,
                    hook_slot_table.size());
        std::fflush(stdout);
        guestos::error_handling::show_error_message("Encountered an error with loaded mods: hook slot out of bounds");
        ZRV_QUICK_EXIT();
    }
    HookContextStack& stack = hook_context_stack();
    // Saved before the first callback, which gets the live context and may change it.
    stack.push_back(*ctx);
    // Kept as a position, not a reference: a callback may trigger another hook, whose push can
    // reallocate the vector. An outer hook at depth 1 still finds its copy at index 0 after the
    // inner one has come and gone.
    const size_t depth = stack.size();
    for (const RegisteredCallback& callback : hook_slot_table[slot].callbacks) {
        call(callback.function, rdram, ctx);
        *ctx = stack[depth - 1];
    }
    stack.pop_back();
}

extern "C" void zrv_trigger_event(uint8_t* rdram, zrv_context* ctx, uint32_t event_index) {
    if (event_index >= event_table.size()) {
        std::printf("Event %u triggered, but only %zu events have been registered!\n", event_index,
                    event_table.size());
        std::fflush(stdout);
        guestos::error_handling::show_error_message(
            "Encountered an error with loaded mods: event index out of bounds");
        ZRV_QUICK_EXIT();
    }
    const zrv_context saved = *ctx;
    // Restoring after the last callback too means the code that raised the event gets its
    // registers back unchanged; what callbacks wrote to guest memory stays.
    for (const RegisteredCallback& callback : event_table[event_index]) {
        call(callback.function, rdram, ctx);
        *ctx = saved;
    }
}

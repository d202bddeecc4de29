/*
 * Drives five hook functions, first with no handlers set and then with recording ones. Handlers
 * stay set from one call to the next, so each test resets them through disconnect, and the
 * recording lambdas share g_calls to show order and arguments.
 */
#include "hooks/handlers.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hooks/hook_points.h"

namespace {

std::vector<std::string> g_calls;
uint8_t g_memory[16];

void disconnect() {
    hooks::set_audio_buffer_hold(nullptr);
    // The empty braces clear all four online handlers in one call.
    hooks::set_online_play({});
}

void call_every_handed_on_hook(zrv_context& ctx) {
    hold_audio_task_buffer(g_memory, 0x80100008);
    online_exchange_inputs(g_memory);
    online_override_seed(&ctx);
    online_publish_tick(g_memory);
    online_mark_session(g_memory);
}

TEST(HookHandlers, HooksWithoutHandlersDoNothing) {
    disconnect();
    zrv_context ctx{};
    // A nonzero start value tells an untouched register from a zeroed one; the seed hook is the
    // one call here that gets the context.
    ctx.r5 = 7;
    call_every_handed_on_hook(ctx);
    EXPECT_EQ(ctx.r5, 7u);
}

TEST(HookHandlers, ConnectedHandlersTakeEachHookWithItsArguments) {
    g_calls.clear();
    hooks::set_audio_buffer_hold([](uint8_t* rdram, uint32_t task) {
        g_calls.push_back(std::string("hold ") + (rdram == g_memory ? "memory " : "other ") + std::to_string(task));
    });
    hooks::set_online_play({
        [](uint8_t* rdram) { g_calls.push_back(rdram == g_memory ? "exchange" : "exchange other"); },
        [](zrv_context* ctx) { ctx->r5 = 0x1234; g_calls.push_back("seed"); },
        [](uint8_t*) { g_calls.push_back("tick"); },
        [](uint8_t*) { g_calls.push_back("mark"); },
    });
    zrv_context ctx{};
    call_every_handed_on_hook(ctx);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"hold memory " + std::to_string(0x80100008u), "exchange", "seed",
                                                 "tick", "mark"}));
    EXPECT_EQ(ctx.r5, 0x1234u);

    disconnect();
    g_calls.clear();
    // The context still holds 0x1234 here, so the empty log is what proves the handlers are gone.
    call_every_handed_on_hook(ctx);
    EXPECT_TRUE(g_calls.empty());
}

}  // namespace

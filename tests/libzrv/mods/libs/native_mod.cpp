// A native test mod: its one function replaces a game function, and it
// carries every linkage variable the runtime fills. Built three times: API
// version 1, version 2, and none; and once more with version 1, taking its
// factor from libdep.so beside it.
#include <cstdint>

#include "zrv/context.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

#ifdef ZRV_TEST_API_VERSION
extern "C" __attribute__((visibility("default"))) const int32_t zrv_api_version = ZRV_TEST_API_VERSION;
#endif

extern "C" {
__attribute__((visibility("default"))) zrv_func_t* imported_funcs[1];
__attribute__((visibility("default"))) zrv_func_t* reference_symbol_funcs[1];
__attribute__((visibility("default"))) uint32_t base_event_index;
__attribute__((visibility("default"))) void (*zrv_trigger_event)(uint8_t*, zrv_context*, uint32_t);
__attribute__((visibility("default"))) zrv_func_t* (*get_function)(uint32_t);
__attribute__((visibility("default"))) void (*cop0_status_write)(zrv_context*, uint32_t);
__attribute__((visibility("default"))) int64_t (*cop0_status_read)(zrv_context*);
__attribute__((visibility("default"))) void (*switch_error)(const char*, uint32_t, uint32_t);
__attribute__((visibility("default"))) void (*do_break)(uint32_t);
__attribute__((visibility("default"))) uint32_t* reference_section_addresses;
__attribute__((visibility("default"))) uint32_t section_addresses[1];
}

#ifdef ZRV_TEST_FACTOR_FROM_DEP
extern "C" int32_t mod_dep_factor();
#else
static int32_t mod_dep_factor() { return 100; }
#endif

// a0 * 100 + a1
EXPORT void native_add(uint8_t*, zrv_context* ctx) {
    ctx->r2 = int64_t(int32_t(uint32_t(ctx->r4) * uint32_t(mod_dep_factor()) + uint32_t(ctx->r5)));
}

// An export of a native library that a manifest names.
EXPORT void native_helper(uint8_t*, zrv_context* ctx) { ctx->r2 = 5; }

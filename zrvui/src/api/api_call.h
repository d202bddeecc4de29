#pragma once
// One export call of a mod: its arguments read from the guest registers and
// stack within guest memory, resources resolved in the open context, and the
// fatal end of a misuse ("Fatal error in mod - " and the reason).
#include <bit>
#include <cstdint>
#include <string>

#include "guestmem/guest_memory.h"
#include "zrv/context.h"
#include "zrv/guest_call.h"
#include "zrvui/element.h"
#include "zrvui/ui_context.h"

namespace zrvui::api {

inline constexpr uint32_t kNoResource = 0xFFFFFFFFu;
inline constexpr uint32_t kRootResource = 0xFFFFFFFEu;

[[noreturn]] void fatal(const char* source, const char* function, int line, const std::string& reason);

struct Call {
    uint8_t* rdram;
    zrv_context* ctx;
    const char* function;
    const char* source;

    uint32_t arg(int n) const {
        switch (n) {
        case 0: return uint32_t(zrv::get_arg_a0(ctx));
        case 1: return uint32_t(zrv::get_arg_a1(ctx));
        case 2: return uint32_t(zrv::get_arg_a2(ctx));
        default: return uint32_t(zrv::get_arg_a3(ctx));
        }
    }
    float arg_float(int n) const { return std::bit_cast<float>(arg(n)); }
    ContextId arg_context(int n) const { return ContextId{arg(n)}; }

    [[noreturn]] void fail(int line, const std::string& reason) const { fatal(source, function, line, reason); }

    // Guest memory reads; a read that leaves guest memory is fatal.
    void check_range(int line, uint32_t address, uint64_t size, const char* what) const;
    uint32_t word(int line, uint32_t address) const;
    // Stack argument word n past the four register arguments.
    uint32_t stack_word(int line, unsigned n) const;
    std::string text(int line, uint32_t address) const;
    Color color(int line, uint32_t address) const;

    void set_return(uint32_t value) const { zrv::set_return_s32(ctx, int32_t(value)); }
};

// -1 gives null, -2 the open context's root, others the open context's
// resource (context errors when there is none or it lacks the id).
Style* resolve(uint32_t raw);
// The element a0 names, or null for -1 and styles.
Element* resolve_element(uint32_t raw);
// The parent of a creating function: -2 is the root of that context; a
// style as parent is fatal.
Element* resolve_parent(const Call& call, int line, ContextId context, uint32_t raw);

// The five image functions, registered last.
void register_image_exports();

}  // namespace zrvui::api

/*
 * Runs an export by name against a register context and guest memory that the fixture owns.
 * Construction registers the exports and sets the stack pointer; a test then writes texts and
 * words into guest memory, passes their addresses to a call and reads the result from v0 or from
 * memory. The context persists between calls, so f0 and a moved stack pointer stay as they are
 * until reset_registers.
 */
#pragma once
// The UI's exports called as a mod calls them: through the export table by
// name, with a register context over the guest-memory fixture.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

#include "guest_memory_fixture.h"
#include "guestmem/guest_memory.h"
#include "zrv/context.h"
#include "zrv/overlays.h"
#include "zrvui/ui_api.h"

namespace zrvtest {

class GuestCalls {
public:
    static constexpr uint32_t kStackTop = 0x80200000u;

    GuestCalls() {
        zrvui::register_ui_exports();
        reset_registers();
    }
    void reset_registers() {
        ctx = zrv_context{};
        // A 32-bit guest address is held sign-extended in its 64-bit register: 0x80200000 becomes
        // 0xFFFFFFFF80200000.
        ctx.r29 = uint64_t(int64_t(int32_t(kStackTop)));
    }

    // a0-a3 as given; returns v0 as the 64-bit register.
    uint64_t call(const std::string& name, uint32_t a0 = 0, uint32_t a1 = 0, uint32_t a2 = 0, uint32_t a3 = 0) {
        auto* function = zrv::overlays::get_base_export(name);
        // An unknown name fails the test without stopping it, and the call yields 0.
        if (function == nullptr) {
            ADD_FAILURE() << name << " is not in the export table";
            return 0;
        }
        ctx.r4 = uint64_t(int64_t(int32_t(a0)));
        ctx.r5 = uint64_t(int64_t(int32_t(a1)));
        ctx.r6 = uint64_t(int64_t(int32_t(a2)));
        ctx.r7 = uint64_t(int64_t(int32_t(a3)));
        function(rdram(), &ctx);
        return ctx.r2;
    }
    uint32_t call32(const std::string& name, uint32_t a0 = 0, uint32_t a1 = 0, uint32_t a2 = 0, uint32_t a3 = 0) {
        return uint32_t(call(name, a0, a1, a2, a3));
    }

    // Guest memory as the guest sees it.
    uint8_t* rdram() { return memory.rdram(); }
    void put_text(uint32_t address, const std::string& text) {
        // The loop goes one step past the last character to write the terminating zero.
        for (size_t i = 0; i <= text.size(); ++i) put_byte(address + uint32_t(i), i < text.size() ? text[i] : 0);
    }
    // Words are stored in host order, so a byte's offset is XORed with 3: bytes 0, 1, 2, 3 of a
    // word land at 3, 2, 1, 0.
    void put_byte(uint32_t address, uint8_t value) { rdram()[zrv::guest_offset(int64_t(int32_t(address))) ^ 3] = value; }
    void put_word(uint32_t address, uint32_t value) { zrv::mem_w(rdram(), int32_t(address)) = int32_t(value); }
    uint32_t word(uint32_t address) { return uint32_t(zrv::mem_w(rdram(), int32_t(address))); }
    std::string text(uint32_t address) {
        std::string out;
        for (uint32_t i = 0;; ++i) {
            const char c = char(rdram()[zrv::guest_offset(int64_t(int32_t(address + i))) ^ 3]);
            if (c == 0) return out;
            out.push_back(c);
        }
    }
    static uint32_t bits(float value) { return std::bit_cast<uint32_t>(value); }

    zrv::test::GuestMemory memory;
    zrv_context ctx{};
};

}  // namespace zrvtest

#pragma once
// Guest memory with the runtime's layout (4 GiB window, first 512 MiB
// usable) and the game's fixed addresses, for tests of translated code.
#include <cstdint>
#include <vector>

#include "guest_memory_fixture.h"
#include "guestmem/guest_memory.h"

namespace kit {

// Game globals and pools (guest addresses).
namespace addr {
inline constexpr uint32_t kProcessPool = 0x8012D328;
inline constexpr uint32_t kProcessSize = 0x450;
inline constexpr uint32_t kProcessCount = 115;
inline constexpr uint32_t kProcessCurrent = 0x8014C31C;
inline constexpr uint32_t kProcessListHead = 0x8014C324;
inline constexpr uint32_t kProcessFreeList = 0x8014C32C;
inline constexpr uint32_t kSchedulerBlock = 0x8014C338;
inline constexpr uint32_t kSchedulerGp = 0x8014C344;
inline constexpr uint32_t kPassTicks = 0x8012C69C;
inline constexpr uint32_t kTickCycle = 0x8014C3DC;
inline constexpr uint32_t kFreezeLevel = 0x801B3D00;
inline constexpr uint32_t kGameClock = 0x8012C6A4;
inline constexpr uint32_t kObjectPool = 0x8014C3F0;
inline constexpr uint32_t kObjectSize = 0x70;
inline constexpr uint32_t kObjectCount = 380;
inline constexpr uint32_t kObjectFreeList = 0x80156A68;
inline constexpr uint32_t kObjectLists = 0x80156A70;  // list k at + 8k
inline constexpr uint32_t kPlayer1Object = 0x8016994C;
inline constexpr uint32_t kPlayer2Object = 0x80169BF4;
inline constexpr uint32_t kRngX = 0x80257790;
inline constexpr uint32_t kRngY = 0x80257792;
inline constexpr uint32_t kRngN = 0x80257794;
inline constexpr uint32_t kRandomWord = 0x8014C3E0;
// Where tests keep the guest stack of the calling thread (free guest RAM).
inline constexpr uint32_t kTestStackTop = 0x80700000;
}  // namespace addr

class GameMemory {
public:
    uint8_t* rdram() const { return memory_.rdram(); }

    zrv::guest_u32& w(uint32_t a) const { return zrv::mem_wu(rdram(), a); }
    zrv::guest_s16& h(uint32_t a) const { return zrv::mem_h(rdram(), a); }
    zrv::guest_u16& hu(uint32_t a) const { return zrv::mem_hu(rdram(), a); }
    uint8_t& bu(uint32_t a) const { return zrv::mem_bu(rdram(), a); }

    // Records of a singly linked list whose first link word is at `head`
    // (guest addresses, in list order); stops after `limit` records.
    std::vector<uint32_t> list(uint32_t head, size_t limit = 100000) const {
        std::vector<uint32_t> out;
        for (uint32_t r = w(head); r != 0 && out.size() < limit; r = w(r)) {
            out.push_back(r);
        }
        return out;
    }

private:
    zrv::test::GuestMemory memory_;
};

}  // namespace kit

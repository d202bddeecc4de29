// Random display lists under an identified microcode: the first byte picks
// F3DEX2, F3D or a raw display-processor list; the rest is the list, and is
// also written where matrices, vertices and lights are read from.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "dlr/display_lists/interpreter.h"
#include "dlr/display_lists/state.h"
#include "platform/memory.h"
#include "guestmem/guest_memory.h"

namespace {

constexpr uint32_t F3DEX2Text = 0x10000, F3DEX2Data = 0x12000, F3DText = 0x14000, F3DData = 0x16000;
constexpr uint32_t ListAddress = 0x40000, DataAddress = 0x80000;
constexpr size_t MaxList = 16384;

struct OneWorkload : DLR::WorkloadProducer {
    DLR::Workload workload;
    DLR::Workload &writeWorkload() override { return workload; }
    void advanceWriteCursor() override {}
};

struct Harness {
    uint8_t *rdram;
    uint32_t mi = 0;
    OneWorkload queue;
    DLR::EnhancementConfiguration enhancements;
    std::unique_ptr<DLR::State> state;
    std::unique_ptr<DLR::Interpreter> interpreter;

    static DLR::GBISegmentHash row(const uint8_t *bytes, uint32_t size, uint32_t entry) {
        return {size, XXH3_64bits(bytes, size), {&DLR::GBIDatabase[entry]}};
    }

    // Every 16 bytes an F3DEX2 end, then an F3D end: a walk that leaves the
    // input ends within two commands under either family.
    void fillEnds(uint32_t from, uint32_t to) {
        const uint32_t words[4] = {0xDF000000, 0, 0xB8000000, 0};
        for (uint32_t a = from; a < to; a += 16) {
            std::memcpy(rdram + a, words, 16);
        }
    }

    Harness() {
        rdram = static_cast<uint8_t *>(platform::reserve_no_access(zrv::kGuestWindowSize));
        platform::protect_read_write(rdram, zrv::kGuestMemorySize);
        // Bytes without a period: the F3D text at 0x14000 must not repeat
        // the F3DEX2 text at 0x10000, or both rows match the F3DEX2 task.
        for (uint32_t i = 0; i < 0x8000; i++) {
            rdram[F3DEX2Text + i] = uint8_t((i * 2654435761u) >> 24);
        }
        fillEnds(0, F3DEX2Text);
        fillEnds(F3DData + 0x2000, 0x1000000);
        state = std::make_unique<DLR::State>(rdram, &mi, [] {});
        state->context.workloadQueue = &queue;
        state->context.enhancementConfig = &enhancements;
        interpreter = std::make_unique<DLR::Interpreter>(
            std::vector{row(rdram + F3DEX2Text, 0x1390, 62), row(rdram + F3DText, 0x1408, 0)},
            std::vector{row(rdram + F3DEX2Data, 0x420, 62), row(rdram + F3DData, 0x800, 0)});
        interpreter->setState(state.get());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static Harness h;
    if (size < 1) {
        return 0;
    }
    const uint8_t mode = data[0] % 3;
    data++;
    size = std::min(size - 1, MaxList);
    h.fillEnds(ListAddress, ListAddress + MaxList + 64);
    h.fillEnds(DataAddress, DataAddress + MaxList + 64);
    std::memcpy(h.rdram + ListAddress, data, size);
    std::memcpy(h.rdram + DataAddress, data, size);
    h.queue.workload.reset();
    h.state->reset();
    h.state->rsp->reset();
    h.state->displayListStack.clear();
    h.interpreter->extendedOpcode = 0;
    auto *list = reinterpret_cast<DLR::DisplayList *>(h.rdram + ListAddress);
    if (mode == 2) {
        h.interpreter->processRDPLists(ListAddress, list, reinterpret_cast<DLR::DisplayList *>(h.rdram + ListAddress + size));
    } else {
        h.interpreter->loadMicrocode(mode == 0 ? F3DEX2Text : F3DText, mode == 0 ? F3DEX2Data : F3DData, true);
        for (uint32_t s = 1; s < 16; s++) {
            h.state->rsp->setSegment(s, DataAddress);
        }
        h.interpreter->processDisplayLists(ListAddress, list);
    }
    h.state->flush();
    return 0;
}

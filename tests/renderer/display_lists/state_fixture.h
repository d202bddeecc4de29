// A renderer state bound to one workload (the queue's write slot), over the
// runtime's real guest-memory window, with writers of console-order data.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "dlr/display_lists/state.h"
#include "flat_scene.h"
#include "guest_memory_fixture.h"

namespace dlr_test {

// A ring of two: `workload` is written first; a full sync hands it over
// and the state goes on in `next`, then back.
struct OneWorkload : DLR::WorkloadProducer {
    DLR::Workload workload;
    DLR::Workload next;
    uint32_t advances = 0;
    DLR::Workload &writeWorkload() override { return advances % 2 == 0 ? workload : next; }
    uint32_t writeCursor() const override { return advances % 2; }
    DLR::Workload &previousWorkload() { return advances % 2 == 0 ? next : workload; }
    void advanceWriteCursor() override { advances++; }
};

class StateFixture : public testing::Test {
protected:
    zrv::test::GuestMemory memory;
    uint32_t miInterrupt = 0;
    OneWorkload queue;
    DLR::EnhancementConfiguration enhancements;
    DLR::State state{memory.rdram(), &miInterrupt, [] {}};

    void SetUp() override {
        state.context.workloadQueue = &queue;
        state.context.enhancementConfig = &enhancements;
    }

    DLR::Workload &workload() { return queue.writeWorkload(); }

    void writeBytes(uint32_t address, const uint8_t *bytes, size_t count) {
        writeConsoleBytes(memory.rdram(), address, bytes, count);
    }
    void writeHalfwords(uint32_t address, std::initializer_list<int16_t> values) {
        writeConsoleHalfwords(memory.rdram(), address, values);
    }
};

}  // namespace dlr_test

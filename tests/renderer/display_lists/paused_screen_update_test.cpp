// Screen updates and the developer window. While the debugger is paused
// the new video registers wait, the developer window is built first in
// developer mode, and the last workload and present go round once more with
// the debugger's views. While the window is shown every screen update
// presents, so that it is drawn over a picture that stands still.
#include <gtest/gtest.h>

#include <string>

#include "state_fixture.h"

namespace {

// The last handed-over records of a ring, with what the state asks of them.
struct LastWorkload : dlr_test::OneWorkload {
    DLR::Workload previous;
    std::vector<uint64_t> waitedFor;
    int repeats = 0;
    bool done = true;
    DLR::Workload *finishedPrevious(uint64_t lastId) override {
        waitedFor.push_back(lastId);
        return &previous;
    }
    bool finished(uint64_t) override { return done; }
    void repeatPrevious() override { repeats++; }
};

struct LastPresent : DLR::PresentProducer {
    DLR::PresentRecord next;
    DLR::PresentRecord previous;
    std::vector<uint64_t> waitedFor;
    int advances = 0;
    int repeats = 0;
    std::vector<size_t> waitsAtWrite;  // how many waits came before each write
    DLR::PresentRecord &writePresent() override {
        waitsAtWrite.push_back(waitedFor.size());
        return next;
    }
    void advanceWriteCursor() override { advances++; }
    bool done = true;
    DLR::PresentRecord *finishedPrevious(uint64_t lastId) override {
        waitedFor.push_back(lastId);
        return &previous;
    }
    bool finished(uint64_t) override { return done; }
    void repeatPrevious() override { repeats++; }
};

// Counts its frames and notes the workload they showed and whether the
// waits came first.
struct CountingWindow : DLR::DeveloperUI {
    bool open = false;
    bool isShown() override { return open; }
    int frames = 0;
    const DLR::Workload *shown = nullptr;
    size_t waitsBefore = 0;
    const std::vector<uint64_t> *waits = nullptr;
    void inspect(DLR::State &state) override {
        frames++;
        shown = &state.inspectedWorkload();
        waitsBefore = waits->size();
    }
};

// The registers of a 16-bit picture shown from the address.
DLR::VI shownVI(uint32_t origin) {
    DLR::VI vi;
    vi.status = 2;
    vi.origin = origin;
    vi.hRegion = 0x006C02EC;
    return vi;
}

class PausedScreenUpdate : public dlr_test::StateFixture {
protected:
    LastWorkload workloads;
    LastPresent presents;
    CountingWindow window;
    DLR::UserConfiguration user;

    void SetUp() override {
        StateFixture::SetUp();
        state.context.workloadQueue = &workloads;
        state.context.presentQueue = &presents;
        state.context.developerUI = &window;
        window.waits = &presents.waitedFor;
        state.context.userConfig = &user;
        state.workloadCount = 5;
        state.presentCount = 9;
        state.debugger.paused = true;
    }
};

TEST_F(PausedScreenUpdate, ResubmitsTheLastFrameWithTheDebuggersViews) {
    user.developerMode = true;
    state.debugger.interpolationWeight = 0.25f;
    state.debugger.viewFramebufferIndex = 1;
    state.debugger.viewedImageAddress = 0x2000;
    state.debugger.viewDrawCallIndex = 3;
    state.debugger.camera.enabled = true;
    presents.previous.operations.resize(2);
    const DLR::VI before = state.lastScreenVI;
    state.updateScreen(shownVI(0x1000), false);

    EXPECT_EQ(window.frames, 1);
    EXPECT_EQ(window.shown, &workloads.previous) << "the window shows the frame shown again";
    EXPECT_EQ(window.waitsBefore, 1u) << "after both were finished";
    EXPECT_EQ(state.lastScreenVI, before);  // the game's registers wait
    EXPECT_EQ(presents.advances, 0);
    EXPECT_EQ(workloads.waitedFor, std::vector<uint64_t>{5});
    EXPECT_EQ(presents.waitedFor, std::vector<uint64_t>{9});
    EXPECT_EQ(workloads.repeats, 1);
    EXPECT_EQ(presents.repeats, 1);
    const DLR::Workload &w = workloads.previous;
    EXPECT_TRUE(w.paused);
    EXPECT_EQ(w.workloadId, 6u);
    EXPECT_EQ(w.presentId, 9u);
    EXPECT_EQ(w.debuggerViewState, 0.25f);
    EXPECT_EQ(w.debuggerLastPairIndex, 1);
    EXPECT_EQ(w.debuggerLastDrawIndex, 3);
    EXPECT_TRUE(w.freeCameraEnabled);
    const DLR::PresentRecord &p = presents.previous;
    EXPECT_TRUE(p.paused);
    EXPECT_EQ(p.presentId, 10u);
    EXPECT_EQ(p.workloadId, 6u);
    EXPECT_TRUE(p.hasOverride);
    EXPECT_EQ(p.overrideAddress, 0x2000u);
    EXPECT_TRUE(p.operations.empty());  // carried out when first shown
}

// The thread of the screen updates also ends the game's tasks: while the
// frame handed over last is still drawn or shown, a paused screen update
// neither waits for it nor builds the window; once both are done the frame
// goes round again.
TEST_F(PausedScreenUpdate, WhileTheLastFrameIsStillDrawnOrShownTheScreenUpdatePasses) {
    user.developerMode = true;
    for (const bool drawing : {true, false}) {
        SCOPED_TRACE(drawing ? "the workload is drawn" : "the present is shown");
        workloads.done = !drawing;
        presents.done = drawing;
        state.updateScreen(DLR::VI(), false);
        EXPECT_TRUE(workloads.waitedFor.empty());
        EXPECT_TRUE(presents.waitedFor.empty());
        EXPECT_EQ(window.frames, 0);
        EXPECT_EQ(workloads.repeats + presents.repeats, 0);
    }
    workloads.done = presents.done = true;
    state.updateScreen(DLR::VI(), false);
    EXPECT_EQ(window.frames, 1);
    EXPECT_EQ(workloads.repeats, 1);
    EXPECT_EQ(presents.repeats, 1);
}

TEST_F(PausedScreenUpdate, WithoutDeveloperModeOrAFirstFrameNothingIsBuilt) {
    state.updateScreen(DLR::VI(), false);
    EXPECT_EQ(window.frames, 0);
    EXPECT_EQ(workloads.repeats, 1);

    state.workloadCount = 0;
    state.updateScreen(DLR::VI(), false);
    EXPECT_EQ(workloads.repeats, 1);  // nothing was ever shown
    EXPECT_EQ(presents.advances, 0);
}

TEST_F(PausedScreenUpdate, TheFullSyncsOwnPresentIsNotHeldBack) {
    state.updateScreen(DLR::VI(), true);
    EXPECT_EQ(workloads.repeats, 0);
    EXPECT_EQ(presents.advances, 1);
}

// The present thread re-presents a paused record in its slot, into which
// the ring lets the fourth record after it be filled: the first present
// after the pause waits until the repeated one is done (else the record it
// still presents is overwritten, seen as not paused and finished twice, so
// that the ring stops taking presents and the game's picture stays).
TEST_F(PausedScreenUpdate, TheFirstPresentAfterThePauseWaitsForTheRepeatedOne) {
    state.updateScreen(DLR::VI(), false);
    ASSERT_EQ(presents.repeats, 1);
    ASSERT_EQ(presents.previous.presentId, 10u);
    state.debugger.paused = false;
    state.updateScreen(shownVI(0x1000), false);
    state.updateScreen(shownVI(0x2000), true);
    EXPECT_EQ(presents.waitedFor, (std::vector<uint64_t>{9, 10})) << "the paused one's and the repeated one's";
    EXPECT_EQ(presents.waitsAtWrite, (std::vector<size_t>{2, 2})) << "the first write waited, the next did not";
    EXPECT_EQ(presents.advances, 2);
}

// The same VI again and again, with no display list between: presented only
// while the window is shown and once after it closed, with a frame of the
// window built for it once no display list built one for a while, and in
// developer mode only.
TEST_F(PausedScreenUpdate, AShownDeveloperWindowIsPresentedOverAStillPicture) {
    state.debugger.paused = false;
    const DLR::VI vi = shownVI(0x1000);
    state.updateScreen(vi, false);
    const int first = presents.advances;
    state.updateScreen(vi, false);
    EXPECT_EQ(presents.advances, first) << "a picture that stands still is not presented again";

    // Closing the window presents the picture once more, without it.
    constexpr uint32_t Still = DLR::State::StillScreenUpdates;
    struct Case {
        bool developerMode, open;
        uint32_t withoutFrame;
        int presents, frames;
    };
    for (const Case c : {Case{true, true, Still, 1, 1}, Case{true, true, Still - 1, 1, 0}, Case{true, true, 0, 1, 0},
                         Case{true, false, Still, 1, 0}, Case{true, false, Still, 0, 0},
                         Case{false, true, Still, 0, 0}}) {
        SCOPED_TRACE(std::string(c.developerMode ? "developer mode" : "no developer mode") +
                     (c.open ? ", shown" : ", not shown") + ", " + std::to_string(c.withoutFrame) +
                     " screen updates without a frame");
        user.developerMode = c.developerMode;
        window.open = c.open;
        state.screenUpdatesWithoutDeveloperFrame = c.withoutFrame;
        const int advances = presents.advances, frames = window.frames;
        state.updateScreen(vi, false);
        EXPECT_EQ(presents.advances - advances, c.presents);
        EXPECT_EQ(window.frames - frames, c.frames);
        EXPECT_EQ(state.screenUpdatesWithoutDeveloperFrame, std::min(c.withoutFrame + 1, Still));
    }
}

// While display lists build the window's frames, screen updates build none
// (one would show the workload the last display list handed over, empty, so
// that the debugger listed no draw call and picked nothing); once none came
// for StillScreenUpdates screen updates, every screen update builds one.
TEST_F(PausedScreenUpdate, TheWindowIsBuiltAtScreenUpdatesOnlyOnceDisplayListsStopped) {
    state.debugger.paused = false;
    user.developerMode = true;
    window.open = true;
    state.inspect();  // the end of a display list
    const int frames = window.frames;
    for (uint32_t i = 0; i < DLR::State::StillScreenUpdates; i++) state.updateScreen(DLR::VI(), false);
    EXPECT_EQ(window.frames, frames);
    state.updateScreen(DLR::VI(), false);
    state.updateScreen(DLR::VI(), false);
    EXPECT_EQ(window.frames, frames + 2);
    state.inspect();
    state.updateScreen(DLR::VI(), false);
    EXPECT_EQ(window.frames, frames + 3);
}

}  // namespace

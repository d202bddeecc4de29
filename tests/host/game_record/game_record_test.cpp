// The program's game record hands the host the game's own audio microcode.
#include <gtest/gtest.h>

#include "host/program.h"
#include "recompiled/aspMain.h"

namespace {

TEST(GameRecord, InstallsTheTranslatedAudioMicrocode) {
    const host::GameRegistration g = host::steel_fist_saga();
    EXPECT_EQ(g.audio_microcode, &aspMain);
    EXPECT_EQ(g.entry.entrypoint_address, 0x80001000u);
}

}  // namespace

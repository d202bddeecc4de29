// Songs: a request stops the old song at once, the updater waits while the
// driver holds it and then releases, loads and starts in that order; the
// category silencing and the three settings.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Drives the song code through recorded driver calls and two words, the song playing and the song
// requested, where -1 means none. A request stops the playing song and stores its number; the
// updater, called once a pass, asks the driver about the old song and, once it is let go, releases
// its data, loads the new song and starts it. The playing number therefore has to outlive a stop,
// or the old data would not be released.
ZRV_FAKE(func_8008AC9C)
ZRV_FAKE(func_8008AAA0)
ZRV_FAKE(func_80093940)
ZRV_FAKE(func_800938B4)
ZRV_FAKE(func_8008C520)
ZRV_FAKE(func_8008AA30)
ZRV_FAKE(func_8008CC1C)
ZRV_FAKE(func_8008B9FC)
ZRV_FAKE(func_8008B7B0)
ZRV_FAKE(func_8008B570)
ZRV_FAKE(func_80084440)
ZRV_FAKE(func_80084460)

namespace {

// The number playing and the number requested are neighbouring words.
constexpr uint32_t kPlaying = 0x800FA600, kRequest = 0x800FA604;
constexpr uint32_t kBuffer = 0x80169940, kSoundOff = 0x801B3D08, kModeFlag = 0x800AAD70;

class Songs : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        // Songs are loaded at the address this word holds, and the bank loads are what set it.
        m.w(kBuffer) = 0x80300000;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Songs, StartUpClearsBothWords) {
    m.w(kPlaying) = 4;
    m.w(kRequest) = 5;
    c.call(func_80004FA0);
    EXPECT_EQ(m.w(kPlaying), 0xFFFFFFFFu);
    EXPECT_EQ(m.w(kRequest), 0xFFFFFFFFu);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_80084440", "func_80084460"}));
}

TEST_F(Songs, TheNewSongWaitsWhileTheDriverHoldsTheOld) {
    m.w(kPlaying) = 4;
    m.w(kRequest) = 0xFFFFFFFF;
    // The stop goes out with the request itself, while the playing number stays 4 for the updater.
    c.call(func_80005A90, {9});
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8008AC9C"}));
    EXPECT_EQ(fakes().calls[0].a[0], 4u);
    EXPECT_EQ(m.w(kRequest), 9u);
    // An answer of 3 means the driver still holds the song. Fifty are queued first, one for each
    // pass below.
    for (int pass = 0; pass < 50; ++pass) {
        fakes().script("func_8008AAA0", {3});
    }
    for (int pass = 0; pass < 50; ++pass) {
        c.call(func_800059D0);
    }
    EXPECT_EQ(fakes().calls_of("func_8008AAA0").size(), 50u);
    EXPECT_TRUE(fakes().calls_of("func_800938B4").empty());
    EXPECT_TRUE(fakes().calls_of("func_8008C520").empty());
    EXPECT_EQ(m.w(kPlaying), 4u);
    fakes().reset();
    // With an answer of 2 the whole change happens in a single pass. The release must come before
    // the load, and its argument is the old song, 4.
    fakes().script("func_8008AAA0", {2});
    c.call(func_800059D0);
    EXPECT_EQ(fakes().names(),
              (std::vector<std::string>{"func_8008AAA0", "func_80093940", "func_800938B4", "func_8008C520"}));
    EXPECT_EQ(fakes().calls[1].a[0], 4u);
    EXPECT_EQ(fakes().calls[2].a[0], 9u);
    EXPECT_EQ(fakes().calls[2].a[1], 0x80300000u);
    EXPECT_EQ(fakes().calls[3].a[0], 9u);
    EXPECT_EQ(fakes().calls[3].a[1], 5u);
    EXPECT_EQ(m.w(kPlaying), 9u);
    EXPECT_EQ(m.w(kRequest), 0xFFFFFFFFu);
    fakes().reset();
    c.call(func_800059D0);  // no request
    EXPECT_TRUE(fakes().calls.empty());
}

TEST_F(Songs, FirstSongAndStoppedSongs) {
    m.w(kPlaying) = 0xFFFFFFFF;
    m.w(kRequest) = 0xFFFFFFFF;
    // Nothing is playing, so the request makes no stop call, and the updater goes straight to the
    // load.
    c.call(func_80005A90, {2});
    c.call(func_800059D0);  // nothing to wait for or release
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_800938B4", "func_8008C520"}));
    fakes().reset();
    c.call(func_80005AF4);  // stops; the number stays
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8008AC9C"}));
    EXPECT_EQ(m.w(kPlaying), 2u);
    // While this halfword is set a request does nothing: the word stays -1 and the earlier stop
    // remains the only call.
    m.hu(kSoundOff) = 1;
    c.call(func_80005A90, {6});  // ignored
    EXPECT_EQ(m.w(kRequest), 0xFFFFFFFFu);
    EXPECT_EQ(fakes().calls.size(), 1u);
    m.hu(kSoundOff) = 0;
    c.call(func_80005A90, {6});
    // Drops the calls made by the request, so the list below holds the updater's alone.
    fakes().reset();
    // An answer of 1 also lets the change go ahead, as 2 does.
    fakes().script("func_8008AAA0", {1});
    c.call(func_800059D0);  // queries and releases the stopped song's data
    EXPECT_EQ(fakes().names(),
              (std::vector<std::string>{"func_8008AAA0", "func_80093940", "func_800938B4", "func_8008C520"}));
    EXPECT_EQ(fakes().calls[1].a[0], 2u);
}

TEST_F(Songs, CategoriesAndSettings) {
    // A nonzero category goes to func_8008AA30, and category 0 goes to func_8008CC1C with 0.
    c.call(func_80005650, {12});
    c.call(func_80005650, {0});
    m.hu(kModeFlag) = 1;
    // With the mode flag set this makes two calls, with 5 and then 0.
    c.call(func_80005630);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8008AA30", "func_8008CC1C", "func_8008CC1C",
                                                         "func_8008CC1C"}));
    EXPECT_EQ(fakes().calls[0].a[0], 12u);
    EXPECT_EQ(fakes().calls[1].a[0], 0u);
    EXPECT_EQ(fakes().calls[2].a[0], 5u);
    EXPECT_EQ(fakes().calls[3].a[0], 0u);
    fakes().reset();
    // Only the low 16 bits are the number: 0x10000 stops as 0 does.
    m.hu(kModeFlag) = 0;
    c.call(func_80005650, {0x10000});
    // 0x1000C keeps 0x000C, so it acts as category 12.
    c.call(func_80005650, {0x1000C});
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8008CC1C", "func_8008CC1C", "func_8008AA30"}));
    EXPECT_EQ(fakes().calls[2].a[0], 12u);
    fakes().reset();
    // 0x81 has its top bit set and must arrive as 0x81, not sign-extended to 0xFFFFFF81.
    m.bu(0x8025763D) = 0x81;
    m.bu(0x80257649) = 2;
    m.bu(0x80257653) = 3;
    c.call(func_80005994);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8008B9FC", "func_8008B7B0", "func_8008B570"}));
    EXPECT_EQ(fakes().calls[0].a[0], 0x81u);
    EXPECT_EQ(fakes().calls[1].a[0], 2u);
    EXPECT_EQ(fakes().calls[2].a[0], 3u);
}

}  // namespace

// The test programs' link check: a link that takes a function whose v0 is
// fixed from a hand-written fake, or from a kit form that sets v0 itself,
// fails and leaves no program; the kit's answering fakes and the game
// code's own objects link; and the mark that the check accepts can't be
// put beside a hand-written fake.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Link {
    int status = -1;
    std::string messages;
};

// The command's status and what it printed.
Link run(const std::string& command) {
    Link l;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (p == nullptr) return l;
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), int(buffer.size()), p) != nullptr) l.messages += buffer.data();
    const int raw = pclose(p);
    l.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return l;
}

// The check run over one object, linked as a shared library (no main, and
// the kit's calls left to resolve at load) into `folder`.
Link link_through_check(const fs::path& folder, const std::string& object, const std::string& game) {
    const fs::path out = folder / "out.so";
    return run(std::string("'") + LINK_CHECK + "' '" + FIXED_RESULTS + "' '" + game + "' '" + CXX + "' -shared -o '" +
               out.string() + "' '" + object + "'");
}

class LinkCheck : public testing::Test {
protected:
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "zrv_link_check_XXXXXX").string();
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        folder_ = name;
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_F(LinkCheck, OnlyFakesThatAnswerTheFixedResultLink) {
    const std::string elsewhere = (folder_ / "game").string();
    struct Case {
        const char* what;
        const char* object;
        std::string game;
        const char* refused;  // the function named in the refusal, or null
    };
    const Case cases[] = {
        {"hand-written fake", HAND_FAKE, elsewhere, "func_8006DA14"},
        {"kit form that sets v0", OTHER_FORM, elsewhere, "func_8008F58C"},
        {"ZRV_FAKE and ZRV_FAKE_DOING", KIT_FAKE, elsewhere, nullptr},
        {"the game code's object", HAND_FAKE, fs::path(HAND_FAKE).parent_path().string(), nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const Link l = link_through_check(folder_, k.object, k.game);
        if (k.refused != nullptr) {
            EXPECT_EQ(l.status, 1) << l.messages;
            EXPECT_NE(l.messages.find(std::string("defines ") + k.refused + ", whose v0 is fixed"), std::string::npos)
                << l.messages;
            EXPECT_FALSE(fs::exists(folder_ / "out.so"));
        } else {
            EXPECT_EQ(l.status, 0) << l.messages;
            EXPECT_EQ(l.messages, "");
            EXPECT_TRUE(fs::exists(folder_ / "out.so"));
        }
        fs::remove(folder_ / "out.so");
    }
}

// The mark can't be put beside a hand-written fake: the kit has no public
// form of it. The kit's own fakes compile with the same flags.
TEST_F(LinkCheck, AHandWrittenFakeCantCarryTheMark) {
    std::string flags = "-std=c++20 -fsyntax-only";
    std::string includes = KIT_INCLUDES;
    for (size_t start = 0; start <= includes.size();) {
        const size_t end = std::min(includes.find('|', start), includes.size());
        if (end > start) flags += " '-I" + includes.substr(start, end - start) + "'";
        start = end + 1;
    }
    const Link kit = run(std::string("'") + CXX + "' " + flags + " '" + KIT_FAKE_SOURCE + "'");
    EXPECT_EQ(kit.status, 0) << kit.messages;
    const Link marked = run(std::string("'") + CXX + "' " + flags + " '" + MARKED_HAND_FAKE_SOURCE + "'");
    EXPECT_NE(marked.status, 0) << marked.messages;
    EXPECT_NE(marked.messages.find("marked_hand_fake.cpp:10"), std::string::npos) << marked.messages;
}

TEST_F(LinkCheck, AFailedLinkKeepsItsStatusAndMessages) {
    const Link l = link_through_check(folder_, (folder_ / "missing.o").string(), folder_.string());
    EXPECT_NE(l.status, 0);
    EXPECT_NE(l.messages.find("missing.o"), std::string::npos) << l.messages;
}

}  // namespace

/*
 * Checks the application's support code: library loading, user paths, precise waiting, file
 * mapping and render hooks. Several tests touch state that outlives them, such as an environment
 * variable and the registered hooks, and put it back before they end. Error messages are checked
 * by capturing stderr around a single call and comparing the start of the text, because the rest
 * can come from the system.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "deadline.h"
#include "dlr/app/app_support.h"
#include "platform/paths.h"

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

namespace {

// Owns a fresh folder for one test. The destructor also runs when an ASSERT leaves the test early,
// so the files go with it.
class TempFolder {
public:
    TempFolder() {
        // A writable array and not a pointer to a literal, because mkdtemp replaces the X
        // characters in place.
        char pattern[] = "/tmp/dlr_app_XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempFolder() { fs::remove_all(path); }
    fs::path path;
};

}  // namespace

TEST(AppSupport, DynamicLibraries) {
    // With nothing required, the call without arguments below has nothing to load and must
    // succeed.
    EXPECT_TRUE(DLR::requiredDynamicLibraries().empty());
    EXPECT_TRUE(DLR::loadDynamicLibraries());

    // A missing required library stops the walk with the full path.
    const DLR::DynamicLibrary libraries[] = {{"dlr_missing_first.so", true}, {"dlr_missing_second.so", true}};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(DLR::loadDynamicLibraries(libraries));
    const std::string errors = testing::internal::GetCapturedStderr();
    const std::string path = (platform::program_folder() / "dlr_missing_first.so").string();
    // rfind with position 0 matches only at the very start, so this is a prefix test. The loader's
    // own words after it are left open.
    EXPECT_EQ(errors.rfind("dlopen with path " + path + " failed with error: ", 0), 0u) << errors;
    // The second library is missing too, so its absence from the output shows that the walk ended
    // at the first.
    EXPECT_EQ(errors.find("dlr_missing_second"), std::string::npos);

    // Libraries that are not required may be missing.
    const DLR::DynamicLibrary optional[] = {{"dlr_missing_optional.so", false}};
    EXPECT_TRUE(DLR::loadDynamicLibraries(optional));
}

TEST(AppSupport, UserFolderAndPaths) {
    const char *old = std::getenv("XDG_DATA_HOME");
    // Copied before setenv, which may invalidate the pointer getenv returned. Afterwards old only
    // tells whether the variable was set.
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", "/tmp/dlr_xdg", 1);
    EXPECT_EQ(DLR::localAppDataFolder("dlr"), fs::path("/tmp/dlr_xdg/dlr"));
    if (old) {
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }

    DLR::UserPaths paths;
    EXPECT_TRUE(paths.isEmpty());
    paths.setUserPath("/tmp/u/dlr");
    EXPECT_FALSE(paths.isEmpty());
    EXPECT_EQ(paths.configurationPath, fs::path("/tmp/u/dlr/dlr.json"));
    EXPECT_EQ(paths.imguiIniPath, fs::path("/tmp/u/dlr/dlr-imgui.ini"));
    // An empty path keeps the derived ones.
    paths.setUserPath("");
    EXPECT_TRUE(paths.isEmpty());
    EXPECT_EQ(paths.configurationPath, fs::path("/tmp/u/dlr/dlr.json"));
}

TEST(AppSupport, PreciseWait) {
    // Runs on a thread of its own because the checks need untouched statistics: count must still
    // be 1 after the short wait.
    std::thread([] {
        // A deadline in the past returns at once without touching the statistics.
        const DLR::PreciseWaitStatistics before = DLR::preciseWaitStatistics();
        DLR::preciseWaitUntil(clock_type::now() - std::chrono::seconds(1));
        EXPECT_EQ(DLR::preciseWaitStatistics().count, before.count);

        // 50 µs ahead on a fresh thread (estimate 0.1 ms): spins, never sleeps.
        DLR::preciseWaitUntil(clock_type::now() + std::chrono::microseconds(50));
        EXPECT_EQ(DLR::preciseWaitStatistics().count, 1u);

        // Never returns early. Sleeps of 2 ms or more stay out of the
        // statistics, and on a busy machine many a 100 µs sleep takes that
        // long, so the waits go on until one sleep has been counted.
        for (int i = 0; i < 3 || (DLR::preciseWaitStatistics().count == 1 && i < 2000); i++) {
            const auto deadline = clock_type::now() + std::chrono::milliseconds(3);
            DLR::preciseWaitUntil(deadline);
            EXPECT_GE(clock_type::now(), deadline);
        }
        EXPECT_GT(DLR::preciseWaitStatistics().count, 1u);
    }).join();

    DLR::PreciseWaitStatistics s;
    s.addSleep(0.0025);  // 2 ms or more stays out
    // The limit itself is excluded as well: exactly 2 ms leaves count at its starting value of 1.
    s.addSleep(0.002);
    EXPECT_EQ(s.count, 1u);
    EXPECT_EQ(s.mean, 0.0001);
    EXPECT_EQ(s.estimate, 0.0001);
    // Expected by the running mean and variance update: the difference to the old mean is 0.0002,
    // so the mean becomes 0.0001 + 0.0002 / 2 = 0.0002, and m2 grows by 0.0002 * (0.0003 -
    // 0.0002). The estimate is the mean plus two standard deviations, about 0.00048 s.
    s.addSleep(0.0003);
    EXPECT_EQ(s.count, 2u);
    EXPECT_DOUBLE_EQ(s.mean, 0.0002);
    EXPECT_DOUBLE_EQ(s.m2, 0.0002 * 0.0001);
    EXPECT_DOUBLE_EQ(s.estimate, 0.0002 + 2.0 * std::sqrt(0.0002 * 0.0001));
}

TEST(AppSupport, FileMapping) {
    TempFolder temp;
    const fs::path file = temp.path / "data.bin";
    // The temporary stream closes at the end of the statement, so all 12 bytes are in the file
    // before it is mapped.
    std::ofstream(file, std::ios::binary) << "mapped bytes";

    DLR::FileMapping mapping;
    EXPECT_FALSE(mapping.isOpen());
    ASSERT_TRUE(mapping.open(file));
    EXPECT_TRUE(mapping.isOpen());
    EXPECT_EQ(mapping.getSize(), 12);
    // The length is passed because mapped bytes have no terminating zero to rely on.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(mapping.getData()), 12), "mapped bytes");
    mapping.close();
    EXPECT_FALSE(mapping.isOpen());
    mapping.close();  // a second close does nothing

    struct Case {
        fs::path path;
        std::string prefix;
    };
    const fs::path empty = temp.path / "empty.bin";
    // Only creates the file. A mapping of length 0 is refused by mmap itself, which is why this
    // case expects a different message from the others.
    std::ofstream(empty, std::ios::binary).flush();
    // A FIFO without a writer and a device are refused at once.
    ASSERT_EQ(mkfifo((temp.path / "pipe.zip").c_str(), 0600), 0);
    // The link has an ordinary name, so the refusal has to come from the type of its target.
    fs::create_symlink("/dev/zero", temp.path / "zero.zip");
    for (const Case &c : {Case{temp.path / "missing.bin", "Can't map " + (temp.path / "missing.bin").string() + ": No such file or directory.\n"},
                          Case{empty, "mmap failed with error "},
                          Case{temp.path / "pipe.zip", "Can't map " + (temp.path / "pipe.zip").string() +
                                                           ": it is not a regular file (a pipe, socket or device).\n"},
                          Case{temp.path / "zero.zip", "Can't map " + (temp.path / "zero.zip").string() +
                                                           ": it is not a regular file (a pipe, socket or device).\n"}}) {
        // Opening a FIFO for reading normally blocks until a writer appears, so the time limit
        // turns a hang into a failure. All cases share one mapping object, which must stay closed
        // after each failed open.
        zrvtest::ends_within(std::chrono::seconds(10), c.path.string(), [&] {
            testing::internal::CaptureStderr();
            EXPECT_FALSE(mapping.open(c.path));
            const std::string errors = testing::internal::GetCapturedStderr();
            EXPECT_EQ(errors.rfind(c.prefix, 0), 0u) << errors;
            EXPECT_FALSE(mapping.isOpen());
        });
    }
}

namespace {

int initCalls = 0;
// Counts its calls, so the test can tell that the pointer it got back really leads here.
void testInit(rhi::RenderInterface *, rhi::RenderDevice *) { initCalls++; }
void testDeinit() {}

}  // namespace

TEST(AppSupport, RenderHooks) {
    EXPECT_EQ(DLR::getRenderHookInit(), nullptr);
    EXPECT_EQ(DLR::getRenderHookDraw(), nullptr);
    // The hooks are independent: a null draw hook is accepted and reads back as null while the
    // other two are set.
    DLR::setRenderHooks(&testInit, nullptr, &testDeinit);
    ASSERT_EQ(DLR::getRenderHookInit(), &testInit);
    EXPECT_EQ(DLR::getRenderHookDraw(), nullptr);
    EXPECT_EQ(DLR::getRenderHookDeinit(), &testDeinit);
    DLR::getRenderHookInit()(nullptr, nullptr);
    EXPECT_EQ(initCalls, 1);
    // The hooks stay registered beyond this test, so they are cleared for whatever runs next.
    DLR::setRenderHooks(nullptr, nullptr, nullptr);
}

// Command line, environment switches, scripted input, frame limiter, audio
// dump and the host's callbacks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "guest_memory_fixture.h"
#include "host/audio_dump.h"
#include "host/audio_output.h"
#include "host/command_line.h"
#include "hooks/env_switches.h"
#include "host/frame_limiter.h"
#include "host/host_callbacks.h"
#include "host/scripted_input.h"
#include "guestmem/guest_memory.h"

namespace {
namespace fs = std::filesystem;

// The size is checked twice, on the table and on the set of names, so a name entered twice fails
// the second check. Adding or removing a switch means changing both numbers.
TEST(EnvSwitches, TableAndValueForms) {
    auto table = hooks::env_switches();
    ASSERT_EQ(table.size(), 26u);
    std::set<std::string> names;
    for (const auto& s : table) {
        EXPECT_EQ(std::string(s.name).rfind("ZRV_", 0), 0u) << s.name;
        names.insert(s.name);
    }
    EXPECT_EQ(names.size(), 26u);

    setenv("ZRV_TRACE", "0", 1);
    EXPECT_TRUE(hooks::env_present("ZRV_TRACE"));  // "0" is on too
    unsetenv("ZRV_TRACE");
    EXPECT_FALSE(hooks::env_present("ZRV_TRACE"));

    // Leading spaces and one sign are accepted, then digits up to the first other character, so
    // "1e3" is 1. Text without digits gives 0, and a value too large for 64 bits stays at the
    // nearer limit.
    const std::pair<const char*, int64_t> ints[] = {
        {"42", 42}, {"  42x", 42}, {"-5", -5}, {"+7", 7}, {"abc", 0}, {"", 0}, {" -", 0}, {"1e3", 1},
        {"99999999999999999999", INT64_MAX}, {"-99999999999999999999", INT64_MIN}};
    for (auto [text, value] : ints) EXPECT_EQ(hooks::parse_lenient_int(text), value) << text;
    // 99999999999 fits in 64 bits but not in 32. It has to stop at the limit; cutting off the
    // upper bits would give 1215752191.
    EXPECT_EQ(hooks::parse_lenient_int32("99999999999"), INT32_MAX);
    EXPECT_DOUBLE_EQ(hooks::parse_lenient_double("29.97fps"), 29.97);
    EXPECT_DOUBLE_EQ(hooks::parse_lenient_double("fast"), 0.0);
}

// Puts a program name in front, since the parser takes its arguments in the form of main(): one
// option here makes a count of 2.
host::CommandLine parse(std::vector<const char*> args) {
    args.insert(args.begin(), "zrv");
    return host::parse_command_line(int(args.size()), args.data());
}

TEST(CommandLine, OptionsInOrder) {
    // An option that lacks its value at the end of the line changes nothing, so a path given
    // earlier survives. Of two bare paths the first counts, but a later --rom replaces it.
    EXPECT_EQ(parse({"--rom"}).rom_path, "");
    EXPECT_EQ(parse({"a.z64", "--rom"}).rom_path, "a.z64");
    EXPECT_EQ(parse({"a.z64", "b.z64"}).rom_path, "a.z64");
    EXPECT_EQ(parse({"a.z64", "--rom", "c.z64"}).rom_path, "c.z64");
    EXPECT_EQ(parse({"--rom", "--headless"}).rom_path, "--headless");  // takes whatever follows
    EXPECT_FALSE(parse({"--rom", "--headless"}).headless);

    // The port after --host is optional. "--delay" isn't taken for one, so the default 7848 stays
    // and the delay is still read as an option of its own.
    host::CommandLine h = parse({"--host", "--delay", "5"});
    EXPECT_TRUE(h.host);
    EXPECT_EQ(h.port, 7848);
    EXPECT_EQ(h.input_delay, 5);
    EXPECT_EQ(parse({"--host", "9000"}).port, 9000);
    EXPECT_TRUE(parse({"--host"}).start_at_once());

    // A time that isn't above zero, or isn't a number, brings one warning and doesn't make the
    // game start at once.
    for (const char* s : {"0", "-5", "abc"}) {
        host::CommandLine c = parse({"--seconds", s});
        EXPECT_LE(c.seconds, 0) << s;
        EXPECT_FALSE(c.start_at_once()) << s;
        EXPECT_EQ(c.warnings.size(), 1u) << s;
    }
    host::CommandLine timed = parse({"--seconds", "2"});
    EXPECT_EQ(timed.seconds, 2);
    EXPECT_TRUE(timed.start_at_once());
    EXPECT_TRUE(timed.warnings.empty());

    // The word after --mp is compared with its case: "JOIN" isn't "join" and ends up as Host. The
    // "host" used up here doesn't stand in for the --host option, which is given separately.
    host::CommandLine mp = parse({"--mp", "host", "--host", "--loopback"});
    EXPECT_EQ(mp.dialogs, host::OnlineDialogs::Host);
    EXPECT_TRUE(mp.host);
    EXPECT_EQ(parse({"--mp", "JOIN"}).dialogs, host::OnlineDialogs::Host);
    EXPECT_EQ(parse({"--mp", "join"}).dialogs, host::OnlineDialogs::Join);

    // The --import after --mp-selftest has no effect, so the order of the arguments matters here.
    host::CommandLine st = parse({"--rom", "x.z64", "--mp-selftest", "--import", "y.z64"});
    EXPECT_TRUE(st.self_test);
    EXPECT_EQ(st.import_path, "");

    // Unlike the self-test, --import lets the options after it take effect. Joining is enough to
    // count as online.
    host::CommandLine imp = parse({"--import", "x.z64", "--headless", "--join", "peer:9"});
    EXPECT_EQ(imp.import_path, "x.z64");
    EXPECT_TRUE(imp.headless);
    EXPECT_EQ(imp.join_address, "peer:9");
    EXPECT_TRUE(imp.online());

    // Unknown options with one dash or two are each warned about, in the order given, and parsing
    // goes on.
    host::CommandLine unknown = parse({"--bogus", "-x"});
    ASSERT_EQ(unknown.warnings.size(), 2u);
    EXPECT_EQ(unknown.warnings[0], "ignoring unknown option --bogus (see --help)");
}

TEST(ScriptedInput, EntriesTokensAndControllers) {
    auto script = host::parse_input_script("100:A");
    uint16_t buttons = 0;
    float x = 0, y = 0;
    // An entry with a single VI is held for six of them: 100:A presses A (0x8000) from 100 to 105
    // and has let go at 106.
    for (uint32_t vi : {99u, 100u, 105u, 106u}) {
        buttons = 0;
        EXPECT_TRUE(host::apply_scripted_input(script, 0, vi, buttons, x, y));
        EXPECT_EQ(buttons, (vi >= 100 && vi <= 105) ? 0x8000 : 0) << vi;
    }

    // Two entries at one VI OR their buttons; the later stick axis wins.
    script = host::parse_input_script("10-20:B+SLEFT+SUP,15-16:CR+SRIGHT,,junk,5:BOGUS+Z+");
    // The starting values show what is kept and what is replaced. VI 15 lies in both entries: B
    // adds 0x4000 to the 0x0001 already there, SRIGHT of the later entry overrides SLEFT, and SUP
    // stands because the later entry doesn't touch that axis.
    buttons = 0x0001;
    x = 0.5f;
    y = 0.25f;
    host::apply_scripted_input(script, 0, 15, buttons, x, y);
    EXPECT_EQ(buttons, 0x4001);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 1.0f);
    ASSERT_EQ(script.size(), 3u);  // the empty piece and "junk" are skipped
    // An unknown token and a trailing plus sign don't cost the entry: Z (0x2000) is kept.
    EXPECT_EQ(script[2].buttons, 0x2000);
    // For an entry without an end, last_vi is the first VI at which it no longer holds: 5 + 6 =
    // 11, so 10 is the last one pressed.
    EXPECT_EQ(script[2].last_vi, 11u);
    // What was left out is named, one line each.
    std::vector<std::string> warnings;
    // The list of warnings is optional. "junk" and "x5:A" lose the whole entry, while BOGUS loses
    // only itself; the empty token after the last plus sign isn't mentioned.
    host::parse_input_script("10-20:B,junk,x5:A,5:BOGUS+Z+", &warnings);
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "ZRV_INPUT_SCRIPT: ignoring \"junk\" (not <from>[-<to>]:<tokens>)",
                            "ZRV_INPUT_SCRIPT: ignoring \"x5:A\" (not <from>[-<to>]:<tokens>)",
                            "ZRV_INPUT_SCRIPT: ignoring the unknown token \"BOGUS\" in \"5:BOGUS+Z+\""}));

    // All entries for P2: controller 1 is named at every VI, controller 0 never.
    script = host::parse_input_script("120-180:A+SRIGHT+P2,200:START+P2");
    // The return value tells whether the script names the controller at all, not whether something
    // is pressed: at VI 5000 both entries are over, yet controller 1 still gets true with no
    // buttons.
    buttons = 0;
    x = y = 0;
    EXPECT_TRUE(host::apply_scripted_input(script, 1, 5000, buttons, x, y));
    EXPECT_EQ(buttons, 0);
    EXPECT_FALSE(host::apply_scripted_input(script, 0, 150, buttons, x, y));
    EXPECT_TRUE(host::apply_scripted_input(script, 1, 179, buttons, x, y));
    EXPECT_EQ(buttons, 0x8000);
    EXPECT_EQ(x, 1.0f);
    // Scripted buttons are added to what is there, so the A from VI 179 has to be cleared before
    // START (0x1000) is looked for.
    buttons = 0;
    host::apply_scripted_input(script, 1, 205, buttons, x, y);
    EXPECT_EQ(buttons, 0x1000);
}

// P3 counts from one, so it is controller 2 here. A query of the headless input earlier in the
// same process would already have fixed the script, and this test's own would come too late.
TEST(ScriptedInput, HeadlessInputCallbacks) {
    // The process's script is read once, at the first query.
    setenv("ZRV_INPUT_SCRIPT", "0-100:B+P3", 1);
    // Starts with all bits and both axes set to show that the callback clears its outputs first,
    // unlike apply_scripted_input, which adds to them.
    uint16_t buttons = 0xFFFF;
    float x = 1, y = 1;
    EXPECT_TRUE(host::headless_get_input(0, &buttons, &x, &y));
    EXPECT_EQ(buttons, 0);
    EXPECT_EQ(x, 0.0f);
    EXPECT_FALSE(host::headless_get_input(1, &buttons, &x, &y));
    EXPECT_TRUE(host::headless_get_input(2, &buttons, &x, &y));
    EXPECT_EQ(buttons, 0x4000);
    // Controller 0 is connected though the script doesn't name it; of the others only the one the
    // script names is. This agrees with the return values above.
    const std::pair<int, uint32_t> connected[] = {{0, 1}, {1, 0}, {2, 1}, {3, 0}};
    for (auto [c, device] : connected) {
        auto info = host::headless_controller_connected(c);
        EXPECT_EQ(info.connected_device, device) << c;
        EXPECT_EQ(info.connected_pak, 0u) << c;
    }
    setenv("ZRV_INPUT_SCRIPT", "0-100:A", 1);  // too late: no effect
    host::headless_get_input(0, &buttons, &x, &y);
    EXPECT_EQ(buttons, 0);
}

// Runs on a made-up clock: reading it moves it forward, and sleeping jumps to the time asked for.
// The schedule can thus be checked to the nanosecond without real waiting.
TEST(FrameLimiter, SpacesFramesAndRestartsAfterAStall) {
    int64_t now = 1'000'000'000;
    int sleeps = 0;
    host::FrameLimiter limiter(
        // Every reading moves the clock 0.1 ms, so the last 1.5 ms before a
        // deadline take 15 readings: each one yields the processor, which
        // on a loaded machine can take milliseconds.
        30.0, [&] { return now += 100'000; },
        [&](int64_t when) {
            ++sleeps;
            now = when;
        });
    // 1,000,000,000 / 30 is 33,333,333.3; the fraction is dropped.
    EXPECT_EQ(limiter.period_ns(), 33'333'333);
    limiter.wait();  // starts the schedule at once
    const int64_t first = limiter.next_deadline();
    std::vector<int64_t> released;
    for (int i = 0; i < 10; ++i) {
        limiter.wait();
        released.push_back(now);
    }
    // Each deadline is the previous one plus a period, not the time of release plus a period, so
    // ten waits move it by exactly ten periods and lateness doesn't add up.
    EXPECT_EQ(limiter.next_deadline(), first + 10 * 33'333'333);
    // One sleep for each of the ten waits and none for the first, which only starts the schedule.
    EXPECT_EQ(sleeps, 10);
    EXPECT_NEAR(double(released.back() - released.front()) / 9.0, 33'333'333.0, 5000.0);

    // Five periods late: a fresh schedule, no burst of instant releases.
    now = limiter.next_deadline() + 5 * 33'333'333;
    // This wait comes five periods after its deadline. It must put the next one in the future, or
    // the following waits would all return at once to catch up.
    limiter.wait();
    EXPECT_GT(limiter.next_deadline(), now);
    int64_t before = now;
    limiter.wait();
    // The wait after the stall lasts about a full period again; 2 ms of slack are allowed.
    EXPECT_GE(now, before + 33'333'333 - 2'000'000);

    EXPECT_EQ(host::FrameLimiter(60.0).period_ns(), 16'666'666);
    // Rates outside 1 to 1000 per second keep to the nearer end; no period
    // overflows (four of them are added to times).
    struct Case {
        double rate;
        int64_t period;
    } cases[] = {{1e-300, 1'000'000'000}, {0.5, 1'000'000'000}, {1e9, 1'000'000},
                 {std::numeric_limits<double>::infinity(), 1'000'000}, {std::nan(""), 0}, {-5, 0}};
    // Half a frame per second gets the period of one, 1,000,000,000 ns, and not twice that. At
    // 1e-300 the unclamped period would be too large even for a double. NaN and negative rates
    // give a period of 0.
    for (const Case& c : cases) {
        EXPECT_EQ(host::FrameLimiter(c.rate).period_ns(), c.period) << c.rate;
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(host::frame_rate_from_switch("abc"), 0.0);
    // The value comes back unchanged with only a warning; holding it to the range is left to
    // FrameLimiter. A valid rate and an unset switch print nothing, so the expected output has
    // just two lines.
    EXPECT_EQ(host::frame_rate_from_switch("0.0001"), 0.0001);
    EXPECT_EQ(host::frame_rate_from_switch("30"), 30.0);
    EXPECT_EQ(host::frame_rate_from_switch(std::nullopt), 0.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[host] ZRV_FPS=\"abc\" is not a number: no frame limit\n"
              "[host] ZRV_FPS=\"0.0001\" is outside 1 to 1000 frames per second: using 1\n");
    // With a rate of 0 the limiter must never sleep: any call of the sleep function fails the
    // test.
    host::FrameLimiter off(0.0, [&] { return now; }, [&](int64_t) { ADD_FAILURE(); });
    off.wait();
    off.wait();
}

// Reads a WAV file's little-endian fields byte by byte, whatever the machine's own byte order. No
// offset is checked, so a test has to confirm the size first.
struct Wav {
    std::string bytes;
    uint32_t u32(size_t at) const {
        uint32_t v = 0;
        // Goes from the highest byte down: 22 56 00 00 in the file gives 0x5622, which is 22050.
        for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(bytes[at + i]);
        return v;
    }
    // The casts to uint8_t matter: a plain char of 0x80 or more can be negative and would spill
    // ones into the upper byte.
    uint16_t u16(size_t at) const { return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8); }
    // Samples follow the 44 bytes of header, two bytes each: sample 3 starts at byte 50.
    int16_t sample(size_t i) const { return int16_t(u16(44 + 2 * i)); }
};

Wav read_wav(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return {ss.str()};
}

// The file is read back while the dump still has it open, so each call must have brought both
// header and data up to date on disk by the time it returns.
TEST(AudioDump, HeaderStaysValidAfterEveryWrite) {
    fs::path path = fs::temp_directory_path() / ("zrv_dump_" + std::to_string(::getpid()) + ".wav");
    {
        host::AudioDump dump;
        ASSERT_TRUE(dump.open(path));
        Wav w = read_wav(path);
        ASSERT_EQ(w.bytes.size(), 44u);
        EXPECT_EQ(w.bytes.substr(0, 4), "RIFF");
        EXPECT_EQ(w.bytes.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(w.bytes.substr(36, 4), "data");
        // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36 when empty, and 58 -
        // 8 = 50 once 14 bytes of samples are in.
        EXPECT_EQ(w.u32(4), 36u);
        EXPECT_EQ(w.u32(16), 16u);
        EXPECT_EQ(w.u16(20), 1);
        EXPECT_EQ(w.u16(22), 2);
        EXPECT_EQ(w.u32(24), 22050u);
        // Bytes per second: two channels of two bytes make 4 per sample frame, the value at offset
        // 32.
        EXPECT_EQ(w.u32(28), 22050u * 4);
        EXPECT_EQ(w.u16(32), 4);
        EXPECT_EQ(w.u16(34), 16);
        EXPECT_EQ(w.u32(40), 0u);

        const int16_t samples[] = {1, 2, -3, 4, 5};
        dump.append(samples, 4);
        dump.append(samples, 3);  // odd: the last sample becomes 0
        // A later change of rate rewrites the header's two rate fields for the whole file; the
        // samples already written stay as they are.
        dump.set_sample_rate(48000);
        w = read_wav(path);
        ASSERT_EQ(w.bytes.size(), 44u + 14);
        EXPECT_EQ(w.u32(40), 14u);
        EXPECT_EQ(w.u32(4), 50u);
        EXPECT_EQ(w.u32(24), 48000u);
        EXPECT_EQ(w.u32(28), 192000u);
        // The two samples of each pair change places: 1, 2, -3, 4 is stored as 2, 1, 4, -3. The
        // second call passes 1, 2, -3, whose unpaired -3 is written as 0.
        const int16_t expect[] = {2, 1, 4, -3, 2, 1, 0};
        for (size_t i = 0; i < 7; ++i) EXPECT_EQ(w.sample(i), expect[i]) << i;
    }
    fs::remove(path);

    // After a failed open, appending and changing the rate must do nothing; the test passes if
    // both calls simply return.
    host::AudioDump nowhere;
    EXPECT_FALSE(nowhere.open("/nonexistent-folder/x.wav"));
    const int16_t s[] = {1, 2};
    nowhere.append(s, 2);
    nowhere.set_sample_rate(44100);
}

TEST(HostCallbacks, RomTextsMicrocodeAndBootWord) {
    using E = zrv::RomValidationError;
    const std::pair<E, std::string> texts[] = {
        {E::FailedToOpen, "The file couldn't be opened."},
        {E::NotARom, "The file isn't an N64 ROM."},
        {E::IncorrectRom, "This isn't Steel Fist Saga (USA) (Rev 2) for the N64 (SHA-1 abc)."},
        {E::IncorrectVersion, "This isn't Steel Fist Saga (USA) (Rev 2) for the N64 (SHA-1 abc)."},
        {E::NotYetSupported, "The ROM couldn't be loaded."},
        {E::OtherError, "The ROM couldn't be loaded."},
    };
    // Only the two texts for a wrong ROM contain the hash; the others take the same argument and
    // ignore it.
    for (const auto& [code, text] : texts) EXPECT_EQ(host::rom_error_text(code, "abc"), text);

    // Being static, the counter can be used in the lambda below without a capture.
    static int ran = 0;
    // Returns a result other than NormalEnd, so the checks below can tell whether this function
    // ran or the one that skips the task.
    host::set_audio_microcode([](uint8_t*, uint32_t) {
        ++ran;
        return zrv::rsp::RspExitReason::UnhandledJumpTarget;
    });
    guestos::OSTask task{};
    for (uint32_t type : {1u, 3u}) {
        task.type = type;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(host::get_rsp_microcode(&task), nullptr);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "[host] no RSP microcode for task type " + std::to_string(type) + "\n");
    }
    // An audio task without data still gets a function, but one that ends normally without calling
    // the microcode, so the counter stays 0. With data_size 0x40 the registered microcode is
    // reached.
    task.type = 2;
    task.data_size = 0;
    auto* skip = host::get_rsp_microcode(&task);
    ASSERT_NE(skip, nullptr);
    EXPECT_EQ(skip(nullptr, 0), zrv::rsp::RspExitReason::NormalEnd);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(host::current_audio_task(), &task);
    task.data_size = 0x40;
    auto* run = host::get_rsp_microcode(&task);
    EXPECT_EQ(run(nullptr, 0), zrv::rsp::RspExitReason::UnhandledJumpTarget);
    EXPECT_EQ(ran, 1);

    zrv::test::GuestMemory mem;
    host::on_game_init(mem.rdram(), nullptr);
    EXPECT_EQ(zrv::mem_w(mem.rdram(), 0x80000310), 6102);
    EXPECT_EQ(host::guest_memory_base(), mem.rdram());

    // The count belongs to the whole process and other tests raise it as well, so only the
    // difference is checked.
    uint32_t before = host::get_vi_count();
    host::count_vi();
    EXPECT_EQ(host::get_vi_count(), before + 1);
    EXPECT_EQ(host::headless_create_window(nullptr), guestos::renderer::WindowHandle{});
}

// Headless, the output plays rate / 60 sample frames of what was queued in
// every retrace period, the period of a queue included; an output that ran
// dry owes nothing to the next queue.
TEST(HostCallbacks, HeadlessOutputPlaysOnTheRetraces) {
    host::headless_set_frequency(6000);  // 100 sample frames per retrace
    // Plays off whatever an earlier test left queued. The limit of 100 retraces keeps a queue that
    // doesn't drain from hanging the test; the assertion then fails instead.
    for (int i = 0; i < 100 && host::headless_audio_frames_remaining() != 0; i++) host::count_vi();
    ASSERT_EQ(host::headless_audio_frames_remaining(), 0u);
    std::vector<int16_t> samples(2 * 2000, 0);
    // The count is in samples, two for each frame. Of these 250 frames 100 belong to the current
    // period, which leaves 150.
    host::headless_queue_samples(samples.data(), 2 * 250);
    EXPECT_EQ(host::headless_audio_frames_remaining(), 150u);
    EXPECT_EQ(host::headless_audio_frames_remaining(), 150u) << "asked again in the same period";
    host::count_vi();
    EXPECT_EQ(host::headless_audio_frames_remaining(), 50u);
    // Five retraces could play 500 frames but only 50 are left. The shortfall isn't held against
    // the next queue, which again shows 250 - 100 = 150.
    for (int i = 0; i < 5; i++) host::count_vi();
    EXPECT_EQ(host::headless_audio_frames_remaining(), 0u);
    host::headless_queue_samples(samples.data(), 2 * 250);
    EXPECT_EQ(host::headless_audio_frames_remaining(), 150u);
    // Empty and oversized buffers are not queued.
    host::headless_queue_samples(samples.data(), 0);
    // The buffer holds only 4000 samples, fewer than the count passed, so the refusal has to come
    // before any sample is read.
    host::headless_queue_samples(samples.data(), host::kMaxQueuedSamples + 2);
    EXPECT_EQ(host::headless_audio_frames_remaining(), 150u);

    // At 22050 Hz a period plays 367.5 frames: the half carries over.
    for (int i = 0; i < 3; i++) host::count_vi();
    host::headless_set_frequency(22050);
    host::headless_queue_samples(samples.data(), samples.size());
    // The first period plays 367 whole frames and keeps the half; the second then plays 368, which
    // makes 735 in all and leaves 1265.
    EXPECT_EQ(host::headless_audio_frames_remaining(), 2000u - 367);
    host::count_vi();
    EXPECT_EQ(host::headless_audio_frames_remaining(), 2000u - 735);
    EXPECT_EQ(host::headless_create_window(nullptr), guestos::renderer::WindowHandle{});
}

}  // namespace

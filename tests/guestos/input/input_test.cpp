// Controller status and read records, the stick's octagonal gate and the
// serial-interface messages.
#include <gtest/gtest.h>

#include <vector>

#include "guest_memory_fixture.h"
#include "own_process.h"
#include "guestos/events.h"
#include "guestos/input.h"
#include "guestos/message_queue.h"
#include "guestos/threads.h"

namespace guestos {
namespace {

constexpr uint32_t kStatus = 0x80100000;
constexpr uint32_t kQueue = 0x80200000;
constexpr uint32_t kQueueBuffer = 0x80200100;
constexpr uint32_t kOut = 0x80200200;

// What the host reports per port.
input::ConnectedDeviceInfo g_devices[4];
input::ConnectedDeviceInfo device_info(int controller) { return g_devices[controller]; }

struct Pad {
    bool answers = false;
    uint16_t buttons = 0;
    float x = 0, y = 0;
};
Pad g_pads[4];
bool get_input(int controller, uint16_t* buttons, float* x, float* y) {
    // The outputs are written even when the pad does not answer, so a test can show that the
    // caller ignores them in that case.
    const Pad& p = g_pads[controller];
    *buttons = p.buttons;
    *x = p.x;
    *y = p.y;
    return p.answers;
}
std::vector<std::string> g_host_calls;
void poll_input() { g_host_calls.push_back("poll"); }

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto& d : g_devices) d = {};
        for (auto& p : g_pads) p = {};
        g_host_calls.clear();
        // The order is poll, input, an unused slot, then device info.
        input::set_callbacks({poll_input, get_input, nullptr, device_info});
        // Every byte of the status array starts as 0xAA, to show what is left alone.
        for (int i = 0; i < 4; i++) zrv::mem_wu(rdram(), kStatus + 4 * i) = 0xAAAAAAAA;
    }
    void TearDown() override { input::set_callbacks({}); }

    struct Entry {
        uint16_t type;
        uint8_t status, error;
        bool operator==(const Entry&) const = default;
    };
    // Decodes one four-byte status record: a 16-bit type at offset 0, the status byte at 2 and the
    // error byte at 3.
    Entry entry(int i) {
        const uint32_t a = kStatus + 4 * i;
        return {zrv::mem_hu(rdram(), a), zrv::mem_bu(rdram(), a + 2), zrv::mem_bu(rdram(), a + 3)};
    }
    uint8_t* rdram() { return memory_.rdram(); }
    zrv::test::GuestMemory memory_;
};

// The count is process state: checked in a process where nothing has
// initialised the controllers yet.
TEST_F(ControllerTest, BeforeInitialisationQueriesAndReadsChangeNothing) {
    zrvtest::in_own_process([this] {
        ASSERT_EQ(get_controller_count(), 0);
        // A connected device and an answering pad are set up on purpose: if the records stay as
        // they were, the cause is the count of zero and not a missing controller.
        g_devices[0] = {1, 0};
        g_pads[0] = {true, 0x8000, 1.0f, 0.0f};
        uint8_t pattern = 0x55;
        get_controller_status(rdram(), &pattern, kStatus);
        // The pattern is the exception: it is cleared even though no record is touched.
        EXPECT_EQ(pattern, 0);
        EXPECT_EQ(entry(0), (Entry{0xAAAA, 0xAA, 0xAA}));
        ControllerReadRecord records[4];
        records[0].error = 0x77;
        get_controller_read_data(records);
        EXPECT_EQ(records[0].error, 0x77);
    });
}

TEST_F(ControllerTest, StatusRecordsAndPatternFromTheConnectedDevices) {
    g_devices[0] = {1, 1};  // controller with an accessory
    g_devices[1] = {1, 0};
    uint8_t pattern = 0xFF;
    EXPECT_EQ(init_controllers(rdram(), &pattern, kStatus), 0);
    EXPECT_EQ(get_controller_count(), 4);
    // One bit per port, lowest first: ports 0 and 1 are connected, so 0b0011 = 0x03.
    EXPECT_EQ(pattern, 0x03);
    EXPECT_EQ(entry(0), (Entry{5, 1, 0}));
    EXPECT_EQ(entry(1), (Entry{5, 0, 0}));
    EXPECT_EQ(entry(2), (Entry{0xAAAA, 0xAA, 8}));  // only the error byte
    EXPECT_EQ(entry(3), (Entry{0xAAAA, 0xAA, 8}));

    // Another kind of device counts as connected, of type 0.
    g_devices[2] = {2, 0};
    get_controller_query(rdram(), kStatus);
    // Type 0 with error 0 differs from an empty port, which keeps its old type and status and gets
    // error 8.
    EXPECT_EQ(entry(2), (Entry{0, 0, 0}));

    // Without the host's callback nothing answers.
    input::set_callbacks({});
    // Earlier calls have written some of these records, so the fill is renewed to show again which
    // bytes are left alone.
    for (int i = 0; i < 4; i++) zrv::mem_wu(rdram(), kStatus + 4 * i) = 0xAAAAAAAA;
    get_controller_status(rdram(), &pattern, kStatus);
    EXPECT_EQ(pattern, 0);
    for (int i = 0; i < 4; i++) EXPECT_EQ(entry(i), (Entry{0xAAAA, 0xAA, 8})) << i;
}

TEST_F(ControllerTest, ReadRecordsFromTheHostsInput) {
    uint8_t pattern;
    init_controllers(rdram(), &pattern, kStatus);
    g_pads[0] = {true, 0x9020, 0.5f, 0.0f};
    g_pads[2] = {true, 0x0001, 0.0f, -1.0f};
    g_pads[1] = {false, 0x1234, 1.0f, 1.0f};
    ControllerReadRecord records[4];
    // Recognisable values in every field, so that port 1, which does not answer, can be checked
    // for leftovers below.
    for (auto& r : records) r = {0xBEEF, 11, 22, 33};
    get_controller_read_data(records);
    EXPECT_EQ(records[0].buttons, 0x9020);
    // Half deflection along an axis is half of the full 82.
    EXPECT_EQ(records[0].stick_x, 41);
    EXPECT_EQ(records[0].stick_y, 0);
    EXPECT_EQ(records[0].error, 0);
    EXPECT_EQ(records[2].buttons, 0x0001);
    EXPECT_EQ(records[2].stick_x, 0);
    EXPECT_EQ(records[2].stick_y, -82);
    EXPECT_EQ(records[2].error, 0);
    EXPECT_EQ(records[3].error, 8);
    // No answer: only the error changes.
    EXPECT_EQ(records[1].buttons, 0xBEEF);
    EXPECT_EQ(records[1].stick_x, 11);
    EXPECT_EQ(records[1].stick_y, 22);
    EXPECT_EQ(records[1].error, 8);

    input::set_callbacks({});
    // Ports 1 and 3 still hold error 8 from the first read; without this reset they would pass
    // even if the second read wrote nothing.
    for (auto& r : records) r.error = 0;
    get_controller_read_data(records);
    for (auto& r : records) EXPECT_EQ(r.error, 8);
}

// Full deflection reaches 82 along an axis but 69 on both axes along a diagonal, a length of about
// 97.6, so the gate is not a circle. Input longer than 1 is shortened first: (2, 0) gives 82, and
// (1, 1) gives the same 69, 69 as (0.7071, 0.7071).
TEST(AnalogStickTest, OctagonalGate) {
    struct Case {
        float x, y;
        int8_t out_x, out_y;
    } cases[] = {
        {1.0f, 0.0f, 82, 0},        {0.0f, -1.0f, 0, -82},     {0.7071f, 0.7071f, 69, 69},
        {2.0f, 0.0f, 82, 0},        {0.5f, 0.0f, 41, 0},       {0.0f, 0.0f, 0, 0},
        {-1.0f, 0.0f, -82, 0},      {0.0f, 1.0f, 0, 82},       {-0.7071f, -0.7071f, -69, -69},
        {1.0f, 1.0f, 69, 69},       // clamped to the unit circle
        {0.7071f, -0.7071f, 69, -69},
        {0.9239f, 0.3827f, 76, 31},  // 22.5 degrees: halfway along an edge, R about 82.6
    };
    for (auto& c : cases) {
        int8_t x, y;
        get_analog_stick(c.x, c.y, &x, &y);
        EXPECT_EQ(x, c.out_x) << c.x << "," << c.y;
        EXPECT_EQ(y, c.out_y) << c.x << "," << c.y;
    }
}

TEST(AddressTest, VirtualToPhysical) {
    // Addresses from 0x80000000 to 0xBFFFFFFF lose their top three bits, so 0x9FC00000 and
    // 0xBFFFFFFF become 0x1FC00000 and 0x1FFFFFFF. Anything outside is returned unchanged;
    // 0x7FFFFFFF and 0xC0000000 are the nearest neighbours on either side.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0x80001000, 0x00001000}, {0xA0000400, 0x00000400}, {0x00400000, 0x00400000}, {0xC0000000, 0xC0000000},
        {0x7FFFFFFF, 0x7FFFFFFF}, {0xBFFFFFFF, 0x1FFFFFFF}, {0x9FC00000, 0x1FC00000}, {0xFFFFFFFF, 0xFFFFFFFF}};
    for (auto& [in, out] : cases) {
        EXPECT_EQ(virtual_to_physical(in), out) << std::hex << in;
    }
}

// The serial-interface message goes out after the poll, to the queue the
// game registered for the event, not to any queue of the call.
TEST_F(ControllerTest, StartCallsPostTheSerialInterfaceMessage) {
    set_game_thread_flag();
    create_message_queue(rdram(), kQueue, kQueueBuffer, 8);
    // The queue must exist before it is registered here, since the start calls take no queue and
    // post to the registered one.
    set_event_message(kEventSi, kQueue, 0x5105);
    auto received = [&] {
        std::vector<uint32_t> out;
        // Goes on for all 100 rounds instead of stopping at the first message, so a second one
        // arriving a little later is collected too and fails the comparison with exactly one. Flag
        // 0 makes each receive return at once when the queue is empty.
        for (int spins = 0; spins < 100; spins++) {
            while (receive_message(rdram(), kQueue, kOut, 0) == 0) out.push_back(zrv::mem_wu(rdram(), kOut));
        }
        return out;
    };
    EXPECT_EQ(start_controller_query(), 0);
    EXPECT_EQ(received(), std::vector<uint32_t>{0x5105});
    // A query posts its message without polling the host; only the read below adds a "poll".
    EXPECT_TRUE(g_host_calls.empty());
    EXPECT_EQ(start_controller_read(), 0);
    EXPECT_EQ(g_host_calls, std::vector<std::string>{"poll"});
    EXPECT_EQ(received(), std::vector<uint32_t>{0x5105});
    input::set_callbacks({});
    EXPECT_EQ(start_controller_read(), 0);  // no poll callback: still posts
    EXPECT_EQ(received(), std::vector<uint32_t>{0x5105});
    // Unregisters the queue, which lives in this fixture's guest memory and goes away with it.
    set_event_message(kEventSi, 0, 0);
}

}  // namespace
}  // namespace guestos

// The headless renderer's walkers over hand-built F3DEX2 display lists in
// guest memory, and the renderer's own slots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "guest_memory_fixture.h"
#include "guestos/os_task.h"
#include "host/geometry_capture.h"
#include "host/null_renderer.h"
#include "guestmem/guest_memory.h"

namespace {
namespace fs = std::filesystem;

constexpr uint32_t kDl = 0x80100000, kVerts = 0x80110000, kMatrix = 0x80120000;

// Writes display lists and data into guest memory.
class Builder {
public:
    explicit Builder(uint8_t* rdram) : rdram_(rdram) {}
    void cmd(uint32_t w0, uint32_t w1) {
        zrv::mem_w(rdram_, pc_) = int32_t(w0);
        zrv::mem_w(rdram_, pc_ + 4) = int32_t(w1);
        pc_ += 8;
    }
    void at(uint32_t address) { pc_ = address; }
    // n vertices ending at slot `last`, from the address.
    void vtx(uint32_t n, uint32_t last, uint32_t from) { cmd(0x01000000 | (n << 12) | (last << 1), from); }
    void tri1(uint32_t a, uint32_t b, uint32_t c) { cmd(0x05000000 | (a * 2 << 16) | (b * 2 << 8) | c * 2, 0); }
    void tri2(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f) {
        cmd(0x06000000 | (a * 2 << 16) | (b * 2 << 8) | c * 2, (d * 2 << 16) | (e * 2 << 8) | f * 2);
    }
    void end() { cmd(0xDF000000, 0); }
    void vertex(uint32_t base, uint32_t i, int16_t x, int16_t y, int16_t z) {
        zrv::mem_hu(rdram_, base + 16 * i) = uint16_t(x);
        zrv::mem_hu(rdram_, base + 16 * i + 2) = uint16_t(y);
        zrv::mem_hu(rdram_, base + 16 * i + 4) = uint16_t(z);
    }
    // A guest 15.16 matrix from floats (row-major).
    void matrix(uint32_t address, const float (&m)[16]) {
        for (uint32_t i = 0; i < 16; ++i) {
            int32_t fixed = int32_t(m[i] * 65536.0f);
            zrv::mem_hu(rdram_, address + 2 * i) = uint16_t(uint32_t(fixed) >> 16);
            zrv::mem_hu(rdram_, address + 32 + 2 * i) = uint16_t(fixed);
        }
    }

private:
    uint8_t* rdram_;
    uint32_t pc_ = kDl;
};

struct Obj {
    std::vector<std::string> v, g, f;
};

Obj load_obj(const fs::path& path) {
    Obj obj;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string kind;
        ls >> kind;
        std::string rest = line.substr(kind.size() + 1);
        if (kind == "v") obj.v.push_back(rest);
        if (kind == "g") obj.g.push_back(rest);
        if (kind == "f") obj.f.push_back(rest);
    }
    return obj;
}

class Headless : public ::testing::Test {
protected:
    zrv::test::GuestMemory mem;
    uint8_t* rdram = mem.rdram();
    Builder b{rdram};
    host::GeometryCapture cap;
    fs::path obj_path = fs::temp_directory_path() / ("zrv_capture_" + std::to_string(::getpid()) + ".obj");
    void SetUp() override { cap.rdram = rdram; }
    void TearDown() override { fs::remove(obj_path); }
    Obj write_and_load() {
        ::testing::internal::CaptureStdout();
        EXPECT_TRUE(cap.write_obj(obj_path));
        last_line = ::testing::internal::GetCapturedStdout();
        return load_obj(obj_path);
    }
    std::string last_line;
};

TEST_F(Headless, CaptureWritesTransformedTrianglesAsObj) {
    // A translation by (10, 20, 30) through the segment table, two
    // triangles sharing an edge, a corner that rounds onto another (0.04
    // apart) and a degenerate triangle.
    const float translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    b.matrix(kMatrix, translate);
    b.vertex(kVerts, 0, 0, 0, 0);
    b.vertex(kVerts, 1, 100, 0, 0);
    b.vertex(kVerts, 2, 0, 100, 0);
    b.vertex(kVerts, 3, 100, 100, 0);
    b.cmd(0xDB060000 | (3 << 2), kMatrix & 0xFFFFFF);  // segment 3
    b.cmd(0xDA380003, 0x03000000);                     // load, push (after the xor), modelview
    b.cmd(0xFD100000, 0x00ABC000);                     // texture image
    b.vtx(4, 4, kVerts);
    b.tri2(0, 1, 2, 1, 3, 2);
    b.tri1(0, 0, 1);  // collapses: dropped
    b.end();

    cap.capture(kDl);
    cap.capture(kDl);  // drawn again in place: nothing new
    Obj obj = write_and_load();
    ASSERT_EQ(obj.v.size(), 4u);
    EXPECT_EQ(obj.v[0], "10.000 20.000 30.000");
    EXPECT_EQ(obj.v[3], "110.000 120.000 30.000");
    ASSERT_EQ(obj.g.size(), 1u);
    EXPECT_EQ(obj.g[0], "tex_ABC000_vtx_110000");
    ASSERT_EQ(obj.f.size(), 2u);
    EXPECT_EQ(obj.f[0], "1 2 3");
    EXPECT_EQ(obj.f[1], "2 4 3");
    EXPECT_EQ(last_line, "[capture] 4 vertices, 2 triangles -> " + obj_path.string() + "\n");
}

TEST_F(Headless, CaptureEdgeCases) {
    // Corners 0.04 apart share a vertex; a projection matrix is ignored; a
    // pop of more matrices than there are keeps the bottom one.
    b.vertex(kVerts, 0, 0, 0, 0);
    b.vertex(kVerts, 1, 50, 0, 0);
    b.vertex(kVerts, 2, 0, 50, 0);
    const float scale[16] = {1.0f / 1024, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    b.matrix(kMatrix, scale);
    b.cmd(0xDA380007, kMatrix);  // projection (bit 2 after the xor): ignored
    b.cmd(0xD8380002, 64 * 5);   // pop five
    b.vtx(3, 3, kVerts);
    b.tri1(0, 1, 2);
    b.cmd(0xDA380003, kMatrix);  // now a model-view load: x shrinks
    b.vtx(3, 6, kVerts);         // slots 3-5
    b.tri1(3, 4, 5);             // (0,0,0) (0.049,0,0) (0,50,0): first two share
    b.cmd(0x05000000 | (128 << 16), 0);  // index 128: ignored
    b.end();
    cap.capture(kDl);
    Obj obj = write_and_load();
    EXPECT_EQ(obj.v.size(), 3u);  // (0,0,0) (50,0,0) (0,50,0)
    EXPECT_EQ(obj.f.size(), 1u);
}

TEST_F(Headless, VertexLoadsStopAtTheLastSlot) {
    for (uint32_t i = 0; i < 40; ++i) b.vertex(kVerts, i, int16_t(i * 10), int16_t(i * i), 0);
    b.vtx(32, 64, kVerts);       // vertices 0-31 into slots 32-63
    b.tri1(32, 33, 63);          // vertices 0, 1, 31
    b.vtx(8, 70, kVerts + 320);  // first slot 62: vertices 20 and 21 into 62 and 63 only
    b.tri1(62, 63, 61);          // vertices 20, 21, 29
    b.end();
    cap.capture(kDl);
    Obj obj = write_and_load();
    ASSERT_EQ(obj.v.size(), 6u);
    EXPECT_EQ(obj.v[2], "310.000 961.000 0.000");  // vertex 31
    EXPECT_EQ(obj.v[3], "200.000 400.000 0.000");  // vertex 20 of the second load
    EXPECT_EQ(obj.v[5], "290.000 841.000 0.000");  // vertex 29, still in slot 61
    ASSERT_EQ(obj.g.size(), 2u);
    EXPECT_EQ(obj.g[1], "tex_000000_vtx_110140");  // grouped by the first corner's load
}

TEST_F(Headless, CaptureFollowsCallsAndStopsAtTheLimit) {
    b.vertex(kVerts, 0, 0, 0, 0);
    b.vertex(kVerts, 1, 1, 0, 0);
    b.vertex(kVerts, 2, 0, 1, 0);
    b.cmd(0xDE000000, 0x80100100);  // call
    b.tri1(0, 1, 2);
    b.end();
    b.at(0x80100100);
    b.vtx(3, 3, kVerts);
    b.end();  // returns
    cap.capture(kDl);
    EXPECT_EQ(cap.triangle_count(), 1u);

    // A branch to itself never ends; the command limit does.
    b.at(0x80100200);
    b.cmd(0xDE010000, 0x00100200);
    cap.capture(0x80100200);
}

// F3D lists: a pushed matrix by 01, vertices by 04, a triangle by BF and
// a quadrangle by B5 (indices ten times the slot), a pop by BD; the game's
// sprites are texture rectangles E4 whose coordinates ride in the B3 and B2
// after them, captured as two triangles at depth 0 in screen pixels.
TEST_F(Headless, CaptureOfAnF3DList) {
    cap.family = host::ListFamily::F3D;
    const float translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    b.matrix(kMatrix, translate);
    b.vertex(kVerts, 0, 0, 0, 0);
    b.vertex(kVerts, 1, 100, 0, 0);
    b.vertex(kVerts, 2, 0, 100, 0);
    b.vertex(kVerts, 3, 100, 100, 0);
    b.cmd(0xBC000C06, kMatrix & 0xFFFFFF);  // segment 3
    b.cmd(0x01060040, 0x03000000);          // model-view load, push
    b.cmd(0x01010040, 0x03000000);          // projection: ignored
    b.cmd(0x04300040, kVerts);              // four vertices into slots 0-3
    b.cmd(0xFD100000, 0x00ABC000);
    b.cmd(0xBF000000, (0 << 16) | (10 << 8) | 20);  // 0 1 2
    b.cmd(0xB5000000, (10u << 24) | (30 << 16) | (20 << 8) | 0);  // 1 3 2 and 1 2 0
    b.cmd(0xBD000000, 0);  // pop: the translation goes
    b.cmd(0x04050010, kVerts + 16);  // vertex 1 into slot 5, untranslated
    b.cmd(0xBF000000, (50 << 16) | (10 << 8) | 20);
    // A sprite band: 48 x 18 at (100, 40); its B3/B2 are not commands.
    b.cmd(0xFD480000, 0x00DEF000);
    b.cmd(0xE4000000 | ((148 * 4) << 12) | (58 * 4), ((100 * 4) << 12) | (40 * 4));
    b.cmd(0xB3000000, 0xBF000000);
    b.cmd(0xB2000000, 0x04000400);
    b.cmd(0xB8000000, 0);
    b.cmd(0xBF000000, 0);  // past the end
    cap.capture(kDl);
    Obj obj = write_and_load();
    ASSERT_EQ(obj.v.size(), 9u);
    EXPECT_EQ(obj.v[0], "10.000 20.000 30.000");
    EXPECT_EQ(obj.v[3], "110.000 120.000 30.000");
    EXPECT_EQ(obj.v[4], "100.000 0.000 0.000");
    EXPECT_EQ(obj.v[5], "100.000 40.000 0.000");
    EXPECT_EQ(obj.v[7], "148.000 58.000 0.000");
    ASSERT_EQ(obj.g.size(), 3u);
    EXPECT_EQ(obj.g[0], "tex_ABC000_vtx_110000");
    EXPECT_EQ(obj.g[1], "tex_ABC000_vtx_110010");  // slot 5's load
    EXPECT_EQ(obj.g[2], "tex_DEF000_vtx_000000");  // the rectangle: no vertex load
    ASSERT_EQ(obj.f.size(), 6u);
    EXPECT_EQ(obj.f[4], "6 7 8");
    EXPECT_EQ(obj.f[5], "6 8 9");
}

TEST_F(Headless, StatisticsOfADisplayList) {
    b.end();
    EXPECT_EQ(host::display_list_stats(rdram, kDl),
              "[dlstats] 0 commands\n[dlstats]   op DF x 1\n[dlstats] 0 render targets:\n"
              "[dlstats] 0 distinct texture images\n");

    b.at(kDl);
    b.cmd(0xDB060004, 0x00200000);  // segment 1
    b.cmd(0xFF000000, 0x01000000);  // colour image via segment 1
    b.cmd(0xFF000000, 0x01000000);
    b.cmd(0xDE000000, 0x80100100);
    b.cmd(0xDD000000, 0);  // does not end the statistics walk
    b.end();
    b.at(0x80100100);
    b.cmd(0xFD000000, 0x00300000);
    b.end();
    EXPECT_EQ(host::display_list_stats(rdram, kDl),
              "[dlstats] 7 commands\n[dlstats]   op DB x 1\n[dlstats]   op DD x 1\n[dlstats]   op DE x 1\n"
              "[dlstats]   op DF x 2\n[dlstats]   op FD x 1\n[dlstats]   op FF x 2\n"
              "[dlstats] 1 render targets: 200000(x2)\n[dlstats] 1 distinct texture images\n");
}

// The game's lists are F3D: segments by BC, calls and branches by 06, the
// end by B8; the walk stops there instead of running on into memory. A list
// that calls itself stops at the renderer's call depth.
TEST_F(Headless, StatisticsOfAnF3DDisplayList) {
    const auto f3d = host::ListFamily::F3D;
    b.cmd(0xBC000406, 0x00200000);  // segment 1
    b.cmd(0xFF10013F, 0x01000000);  // colour image via segment 1
    b.cmd(0x06000000, 0x80100100);  // call
    b.cmd(0xDF000000, 0);           // no end in this family
    b.cmd(0xB8000000, 0);
    b.at(0x80100100);
    b.cmd(0xFD100000, 0x01000040);
    b.cmd(0x06010000, 0x80100200);  // branch: its end returns from the call
    b.at(0x80100200);
    b.cmd(0xB8000000, 0);
    EXPECT_EQ(host::display_list_stats(rdram, kDl, f3d),
              "[dlstats] 7 commands\n[dlstats]   op 06 x 2\n[dlstats]   op B8 x 2\n[dlstats]   op BC x 1\n"
              "[dlstats]   op DF x 1\n[dlstats]   op FD x 1\n[dlstats]   op FF x 1\n"
              "[dlstats] 1 render targets: 200000(x1)\n[dlstats] 1 distinct texture images\n");

    b.at(0x80100300);
    b.cmd(0x06000000, 0x80100300);
    EXPECT_EQ(host::display_list_stats(rdram, 0x80100300, f3d),
              "[dlstats] 1024 commands\n[dlstats]   op 06 x 1025\n[dlstats] 0 render targets:\n"
              "[dlstats] 0 distinct texture images\n");
}

TEST(NullRenderer, SlotsCountersAndProgressLines) {
    for (uint32_t n : {1u, 2u, 3u, 120u, 240u, 1200u}) EXPECT_TRUE(host::is_progress_display_list(n)) << n;
    for (uint32_t n : {0u, 4u, 119u, 121u, 239u}) EXPECT_FALSE(host::is_progress_display_list(n)) << n;

    zrv::test::GuestMemory mem;
    zrv::mem_w(mem.rdram(), 0x80100000) = int32_t(0xDF000000);
    unsetenv("ZRV_CAPTURE_OBJ");
    auto r = host::create_null_renderer(mem.rdram(), {}, true);
    EXPECT_TRUE(r->valid());
    EXPECT_EQ(r->get_setup_result(), guestos::renderer::SetupResult::Success);
    EXPECT_EQ(r->get_chosen_api(), guestos::renderer::GraphicsApi::Auto);
    EXPECT_TRUE(r->update_config({}, {}));
    EXPECT_EQ(r->get_display_framerate(), 60);
    EXPECT_EQ(r->get_resolution_scale(), 1.0f);
    guestos::OSTask task{};
    task.type = 1;
    task.ucode = 0x80001234;
    task.data_ptr = 0x80100000;
    task.data_size = 8;
    ::testing::internal::CaptureStdout();
    for (int i = 0; i < 4; ++i) r->send_dl(&task);
    r->update_screen();
    r->shutdown();
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "[null renderer] display list #1: ucode=0x80001234 data_ptr=0x80100000 size=0x8\n"
              "[null renderer] display list #2: ucode=0x80001234 data_ptr=0x80100000 size=0x8\n"
              "[null renderer] display list #3: ucode=0x80001234 data_ptr=0x80100000 size=0x8\n"
              "[null renderer] shutdown after 4 display lists, 1 screen updates\n");
}

}  // namespace

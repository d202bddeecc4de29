// The boot program's frames in the headless renderer's geometry capture:
// the game's sprites are texture rectangles in its F3D lists, and the
// capture holds them as pairs of triangles in screen pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "boot_report.h"
#include "child_program.h"
#include "game_image.h"

namespace {

struct Obj {
    std::vector<std::array<float, 3>> v;
    size_t faces = 0;
};

Obj load_obj(const std::filesystem::path& path) {
    Obj obj;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string kind;
        ls >> kind;
        if (kind == "v") {
            std::array<float, 3> p{};
            ls >> p[0] >> p[1] >> p[2];
            obj.v.push_back(p);
        } else if (kind == "f") {
            ++obj.faces;
        }
    }
    return obj;
}

// The demonstration after the title screens shows both fighters (48 wide,
// 64 high, drawn in bands of 18 rows) at the script's 100 and 220 pixels
// from the screen's left edge; the capture holds their rectangles. The run
// ends once the report has shown the ranking screen that follows.
TEST(BootFrames, TheCaptureOfAHeadlessRunHoldsTheFightersSprites) {
    child_program::Folder folder("zrv_boot_frames", BOOT_GAME_PATH, game_image::make_rom());
    ASSERT_EQ(folder.run({"--import", folder.rom_path().string(), "--headless"}).status, 0);
    const std::filesystem::path obj_path = folder.dir() / "capture.obj";
    const child_program::RunResult r = boot_report::run_until(
        folder, 600, {"ZRV_INPUT_SCRIPT=120:P1+A", "ZRV_CAPTURE_OBJ=" + obj_path.string()},
        [](const std::string& out) {
            const std::vector<boot_report::Second> s = boot_report::seconds(out);
            return std::any_of(s.begin(), s.end(), [](const boot_report::Second& x) { return x.arena == 33; }) ||
                   boot_report::past_retrace(out, 3 * 16 * 60);
        });
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    unsigned vertices = 0, triangles = 0;
    const size_t at = r.out.find("[capture] ");
    ASSERT_NE(at, std::string::npos) << r.out;
    ASSERT_EQ(std::sscanf(r.out.c_str() + at, "[capture] %u vertices, %u triangles", &vertices, &triangles), 2);
    EXPECT_GT(triangles, 0u);

    const Obj obj = load_obj(obj_path);
    EXPECT_EQ(obj.faces, triangles);
    std::set<std::pair<int, int>> corners;
    for (const auto& p : obj.v) corners.insert({int(p[0]), int(p[1])});
    // Each fighter's left edge on the screen: its x from the screen's left
    // edge and the drawing origin's 2; the fighters stand at y 0, their
    // frames hang below it.
    for (int x : {100 + 2, 220 + 2}) {
        for (int y : {0, 18, 36, 54, 64}) {
            EXPECT_TRUE(corners.count({x, y}) && corners.count({x + 48, y})) << "no band edge at " << x << ", " << y;
        }
    }
}

}  // namespace

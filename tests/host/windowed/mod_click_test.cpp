// A click on a mod of the mod menu selects it, wherever on its entry it
// lands: the name, the description, the thumbnail or the empty part of the
// row; the details panel then shows that mod's thumbnail, and its switch
// turns that mod off, as mods.json says once written. The program's window
// under Xvfb, the pointer through the X server's test extension, two mods
// from packages the test writes.
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>

#include "shot_boxes.h"
#include "windowed_fixture.h"
#include "zip_fixture.h"

namespace {
using namespace windowed_test;

struct Rgb {
    int r, g, b;
};
constexpr Rgb kBeta{110, 230, 0}, kAlpha{230, 0, 200};

bool near(const uint8_t* p, Rgb c) {
    return std::abs(p[0] - c.r) <= 12 && std::abs(p[1] - c.g) <= 12 && std::abs(p[2] - c.b) <= 12;
}
bool lit(const uint8_t* p) { return *std::max_element(p, p + 3) >= 100; }
// The theme's primary blue, as a switch that is on draws its outline.
bool primary(const uint8_t* p) { return p[2] >= 150 && p[2] - p[0] >= 100; }

// What the mod menu shows: each mod's thumbnail in the list (the window's
// left 30 %), the selected one's in the details panel right of it.
struct ModMenuSeen {
    Box beta, alpha, details;
    bool details_alpha = false;
};
ModMenuSeen look(const rhi_test::Screenshot& s) {
    ModMenuSeen seen;
    auto is = [](Rgb c) { return [c](const uint8_t* p) { return near(p, c); }; };
    const uint32_t list = s.width * 3 / 10;
    seen.beta = find_pixels(s, 0, 0, list, s.height, is(kBeta));
    seen.alpha = find_pixels(s, 0, 0, list, s.height, is(kAlpha));
    const Box beta = find_pixels(s, list, 0, s.width, s.height, is(kBeta));
    const Box alpha = find_pixels(s, list, 0, s.width, s.height, is(kAlpha));
    seen.details = beta.count > alpha.count ? beta : alpha;
    seen.details_alpha = alpha.count > beta.count;
    return seen;
}

// The ids in mods.json's list of enabled mods.
std::string enabled_mods(const std::string& json) {
    const size_t key = json.find("\"enabled_mods\"");
    if (key == std::string::npos) return "";
    const size_t open = json.find('[', key), close = json.find(']', key);
    if (open == std::string::npos || close == std::string::npos) return "";
    std::string ids;
    for (char c : json.substr(open + 1, close - open - 1))
        if (c != ' ' && c != '\n' && c != '"') ids += c;
    return ids;
}

class ModClick : public ShotProgram {
protected:
    void SetUp() override {
        ShotProgram::SetUp();
        if (HasFatalFailure()) return;
        link_assets();
        fs::create_directories(data() / "mods");
        write_mod("a.zrm", "alpha_mod", "Alpha", kAlpha);
        write_mod("b.zrm", "beta_mod", "Beta", kBeta);
        std::ofstream(data() / "mods.json") << R"({"enabled_mods": ["beta_mod", "alpha_mod"], )"
                                               R"("mod_order": ["beta_mod", "alpha_mod"]})";
    }
    void write_mod(const std::string& file, const std::string& id, const std::string& name, Rgb thumbnail) {
        struct Zip : zrv::mods::test::PackageFolder {
            using PackageFolder::write_zip;
        };
        std::vector<uint8_t> pixels;
        for (int i = 0; i < 16 * 16; i++)
            pixels.insert(pixels.end(), {uint8_t(thumbnail.r), uint8_t(thumbnail.g), uint8_t(thumbnail.b)});
        const fs::path png = dir_ / (id + ".png");
        stbi_write_png(png.c_str(), 16, 16, 3, pixels.data(), 16 * 3);
        Zip::write_zip(data() / "mods" / file,
                       {{"mod.json", R"({"game_id": "synth", "id": ")" + id + R"(", "display_name": ")" + name +
                                         R"(", "short_description": "Short words", "version": "1.0.0", )"
                                         R"("authors": ["me"], "minimum_zrv_version": "0.1.0"})"},
                        {"thumb.png", read_text(png)}});
    }

    // A press and release of the left button at the point, the pointer
    // left there.
    void click(int px, int py) { x_->click(w_, px, py); }
    void wait_details(const std::string& what, bool alpha) {
        ASSERT_NO_FATAL_FAILURE(wait_for_shot(
            what,
            [&](const rhi_test::Screenshot& s) -> std::string {
                const ModMenuSeen seen = look(s);
                if (seen.details.count < 500) return "no thumbnail in the details";
                return seen.details_alpha == alpha ? "" : std::string("the details show ") + (alpha ? "Beta" : "Alpha");
            }));
    }

    Window w_ = 0;
};

TEST_F(ModClick, EveryPartOfAnEntrySelectsItsModAndTheSwitchActsOnIt) {
    XServer x(dir_, "1280x800x24");
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    ASSERT_NO_FATAL_FAILURE(start_without_rom(x));
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("launcher", launcher_entries_fault));
    w_ = x.find(title_);

    // Down three times and Return on "Mods": Beta first and selected.
    for (KeySym k : {XK_Down, XK_Down, XK_Down, XK_Return}) {
        x.key(w_, k);
        std::this_thread::sleep_for(100ms);
    }
    ModMenuSeen menu;
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("mod menu", [&](const rhi_test::Screenshot& s) -> std::string {
        menu = look(s);
        if (menu.beta.count < 1000 || menu.alpha.count < 1000) return "the list shows no thumbnails";
        if (menu.beta.y0 > menu.alpha.y0) return "Beta is not first";
        return menu.details.count > 500 && !menu.details_alpha ? "" : "Beta is not selected";
    }));
    // Beta's switch is on: its blue outline below the details.
    const Box toggle = find_pixels(shot, menu.details.x0 - 20, menu.details.y1, shot.width, shot.height * 85 / 100, primary);
    ASSERT_GT(toggle.count, 100u) << "no switch";

    // Each mod's entry: its name and description are the two lines of
    // text right of its thumbnail, the row's empty part lies between them
    // and the details panel.
    struct Entry {
        Box name, description, thumbnail, empty;
    };
    auto entry = [&](const Box& thumbnail) {
        Entry e;
        e.thumbnail = thumbnail;
        const uint32_t right = uint32_t(menu.details.x0) - 40;
        const Box text = find_pixels(shot, thumbnail.x1 + 4, thumbnail.y0, right, thumbnail.y1, lit);
        // The rows of text, in the two bands they form.
        std::vector<std::pair<uint32_t, uint32_t>> bands;
        for (uint32_t y = text.y0; y <= text.y1; y++) {
            if (find_pixels(shot, text.x0, y, text.x1 + 1, y + 1, lit).count == 0) continue;
            if (bands.empty() || y > bands.back().second + 2) bands.push_back({y, y});
            bands.back().second = y;
        }
        if (bands.size() >= 2) {
            e.name = find_pixels(shot, text.x0, bands[0].first, text.x1 + 1, bands[0].second + 1, lit);
            e.description = find_pixels(shot, text.x0, bands[1].first, text.x1 + 1, bands[1].second + 1, lit);
        }
        e.empty.add((std::max(text.x1, thumbnail.x1) + right) / 2, uint32_t(thumbnail.mid_y()));
        return e;
    };
    const Entry alpha = entry(menu.alpha), beta = entry(menu.beta);
    ASSERT_GT(alpha.description.count, 0u) << "no name and description beside Alpha's thumbnail";
    ASSERT_GT(beta.description.count, 0u) << "no name and description beside Beta's thumbnail";
    ASSERT_LT(alpha.empty.x0, uint32_t(menu.details.x0));

    struct Part {
        const char* name;
        Box Entry::*box;
    };
    const Part parts[] = {{"name", &Entry::name},
                          {"description", &Entry::description},
                          {"thumbnail", &Entry::thumbnail},
                          {"empty row", &Entry::empty}};
    for (const Part& part : parts) {
        SCOPED_TRACE(part.name);
        click((alpha.*part.box).mid_x(), (alpha.*part.box).mid_y());
        ASSERT_NO_FATAL_FAILURE(wait_details(std::string("alpha ") + part.name, true));
        click((beta.*part.box).mid_x(), (beta.*part.box).mid_y());
        ASSERT_NO_FATAL_FAILURE(wait_details(std::string("beta ") + part.name, false));
    }

    // Alpha clicked, then its switch: Alpha is off, Beta stays on.
    click(alpha.name.mid_x(), alpha.name.mid_y());
    ASSERT_NO_FATAL_FAILURE(wait_details("alpha for the switch", true));
    click(toggle.mid_x(), toggle.mid_y());
    std::string written;
    for (auto deadline = std::chrono::steady_clock::now() + 15s;
         std::chrono::steady_clock::now() < deadline && written != "beta_mod"; std::this_thread::sleep_for(100ms))
        written = enabled_mods(read_text(data() / "mods.json"));
    EXPECT_EQ(written, "beta_mod");

    x.request_close(w_);
    EXPECT_EQ(wait_for_exit(), 0) << read_text(dir_ / "stderr.txt");
}

}  // namespace

// Glyph atlases: shelves of glyphs in 512 x 512 RGBA pages, a page per
// face and size until it is full.
#include "glyph_atlas.h"

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

namespace Rml::fonts {

namespace {

constexpr int page_size = 512;
constexpr int padding = 1;  // empty pixels between glyphs, so linear filtering does not bleed

// Glyphs fill a shelf from left to right, and the next shelf starts below the tallest of them.
// version starts at 1 and an Uploaded entry at 0, so the first request for a texture always
// uploads.
struct Page {
    std::vector<byte> pixels = std::vector<byte>(size_t(page_size) * page_size * 4, 0);
    int shelf_y = 0, shelf_height = 0, cursor_x = 0;
    uint64_t version = 1;
    struct Uploaded {
        TextureHandle handle = 0;
        uint64_t version = 0;
    };
    std::map<RenderInterfaceCompatibility*, Uploaded> textures;

    // A free spot for w x h pixels, or false when the page is full.
    bool place(int w, int h, int& x, int& y) {
        if (w + padding > page_size || h + padding > page_size) return false;
        // The first 10 x 12 glyph lands at (1, 1) and the second at (12, 1). The shelf is then 13
        // high, so the next shelf's glyphs start at y = 14.
        if (cursor_x + w + padding > page_size) {
            shelf_y += shelf_height;
            shelf_height = 0;
            cursor_x = 0;
        }
        if (shelf_y + h + padding > page_size) return false;
        x = cursor_x + padding;
        y = shelf_y + padding;
        cursor_x += w + padding;
        shelf_height = std::max(shelf_height, h + padding);
        return true;
    }
};

// Glyphs and open_page name a page by its index, because the vector moves its pages when it grows.
struct Atlases {
    std::mutex mutex;
    std::vector<Page> pages;
    // Face and size (in 1/64 px) to the page being filled.
    std::map<std::pair<FaceRecord*, long>, int> open_page;
    std::map<std::tuple<FaceRecord*, long, uint32_t>, AtlasGlyph> glyphs;
    // Textures of pages that changed after being drawn: draws of the frame
    // may still use them, so they go at the start of the next frame.
    std::vector<std::pair<RenderInterfaceCompatibility*, TextureHandle>> retired;
};

Atlases& atlases() {
    static Atlases* a = new Atlases;
    return *a;
}

}  // namespace

// Looks the glyph up, renders it on a miss and packs it into the open page of its face and size.
// Sizes that round to the same 1/64 px share an entry.
AtlasGlyph atlas_glyph(FaceRecord* face, uint32_t index, float size_px) {
    Atlases& a = atlases();
    long size_key = std::lround(size_px * 64);
    {
        // The lock covers only the lookup. Rendering takes the font engine's lock, and the two are
        // never held together here.
        std::lock_guard lock(a.mutex);
        auto it = a.glyphs.find({face, size_key, index});
        if (it != a.glyphs.end()) return it->second;
    }
    GlyphImage image;
    AtlasGlyph glyph;
    bool rendered = render_glyph(face, index, size_px, image) && image.width > 0 && image.height > 0;
    std::lock_guard lock(a.mutex);
    if (rendered) {
        auto [open, fresh] = a.open_page.try_emplace({face, size_key}, -1);
        int x = 0, y = 0;
        // A full page stays for the glyphs it holds, and a fresh one becomes the open page. A
        // glyph too large even for an empty page sets the index back to -1 and gets no place.
        if (open->second < 0 || !a.pages[open->second].place(image.width, image.height, x, y)) {
            a.pages.emplace_back();
            open->second = static_cast<int>(a.pages.size()) - 1;
            if (!a.pages.back().place(image.width, image.height, x, y)) open->second = -1;
        }
        if (open->second >= 0) {
            Page& page = a.pages[open->second];
            for (int row = 0; row < image.height; ++row)
                std::memcpy(&page.pixels[(size_t(y + row) * page_size + x) * 4], &image.rgba[size_t(row) * image.width * 4],
                            size_t(image.width) * 4);
            // The higher version makes atlas_texture upload the page again for each render
            // interface that asks.
            ++page.version;
            float inv = 1.0f / page_size;
            glyph = {open->second, x * inv, y * inv, (x + image.width) * inv, (y + image.height) * inv,
                     image.left, image.top, image.width, image.height, image.colour};
        }
    }
    // Glyphs that are empty or failed are stored too, with page -1, so they are not rendered again
    // at each use.
    a.glyphs[{face, size_key, index}] = glyph;
    return glyph;
}

TextureHandle atlas_texture(int page_index, RenderInterfaceCompatibility& target) {
    Atlases& a = atlases();
    std::lock_guard lock(a.mutex);
    if (page_index < 0 || page_index >= static_cast<int>(a.pages.size())) return 0;
    Page& page = a.pages[page_index];
    Page::Uploaded& uploaded = page.textures[&target];
    if (uploaded.version != page.version) {
        if (uploaded.handle) a.retired.emplace_back(&target, uploaded.handle);
        uploaded.handle = 0;
        TextureHandle handle = 0;
        if (target.GenerateTexture(handle, page.pixels.data(), {page_size, page_size})) uploaded.handle = handle;
        // The version is noted even when no texture could be made, so the upload is tried again
        // only after the page changes.
        uploaded.version = page.version;
    }
    return uploaded.handle;
}

void release_retired(RenderInterfaceCompatibility& target) {
    Atlases& a = atlases();
    std::lock_guard lock(a.mutex);
    std::erase_if(a.retired, [&](const auto& entry) {
        // Textures of other render interfaces stay in the list until their own frame starts.
        if (entry.first != &target) return false;
        target.ReleaseTexture(entry.second);
        return true;
    });
}

// Retired textures go first, then the pages' own; the erased entries make a later draw upload
// again. Forgetting the pages ends the use of every AtlasGlyph handed out before, as its page
// index no longer stands for anything.
void release_atlases(RenderInterfaceCompatibility* target, bool forget_pages) {
    Atlases& a = atlases();
    std::lock_guard lock(a.mutex);
    std::erase_if(a.retired, [&](const auto& entry) {
        if (target && entry.first != target) return false;
        entry.first->ReleaseTexture(entry.second);
        return true;
    });
    for (Page& page : a.pages) {
        for (auto it = page.textures.begin(); it != page.textures.end();) {
            if (target && it->first != target) {
                ++it;
                continue;
            }
            if (it->second.handle) it->first->ReleaseTexture(it->second.handle);
            it = page.textures.erase(it);
        }
    }
    if (forget_pages) {
        a.pages.clear();
        a.open_page.clear();
        a.glyphs.clear();
    }
}

}  // namespace Rml::fonts

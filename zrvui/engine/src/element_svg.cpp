// SVG icons through librsvg and cairo.
#include "rml/element_svg.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "owned_texture.h"
#include "rml/element_document.h"
#include "rml/system_interface.h"

namespace Rml {

// Keeps the parsed file and its last raster between frames. The raster is valid for one size and
// one text colour, which are stored beside it.
struct ElementSvg::State {
    String loaded_path;  // the file the handle was read from
    RsvgHandle* handle = nullptr;
    // Remembers that loaded_path gave no handle, so a bad file is not read and logged again on
    // each frame.
    bool failed = false;
    OwnedTexture texture;
    Vector2i raster_size;
    Colourb raster_colour;
    int raster_count = 0;

    // The texture goes too, since it shows the file being dropped. The raster count carries on.
    void drop_handle() {
        if (handle) g_object_unref(handle);
        handle = nullptr;
        failed = false;
        loaded_path.clear();
        texture.Release();
    }
    ~State() { drop_handle(); }
};

namespace {

String resolved_source(const Element& e) {
    String src = e.GetAttribute<String>("src", "");
    ElementDocument* document = e.GetOwnerDocument();
    // An empty source stays empty, so load can recognise it instead of receiving a resolved
    // folder.
    return document && !src.empty() ? document->ResolvePath(src) : src;
}

}  // namespace

ElementSvg::ElementSvg(const String& tag) : Element(tag), state(std::make_unique<State>()) {}
// Defined here, where State is complete, because the unique_ptr has to destroy it.
ElementSvg::~ElementSvg() = default;

int ElementSvg::GetRasterCount() const { return state->raster_count; }

namespace {

RsvgHandle* load(ElementSvg::State& s, const String& path) {
    // A path already tried is answered from memory, whether it worked or failed. A fresh State has
    // neither handle nor failure, so even an empty path goes through once and is marked failed.
    if (path == s.loaded_path && (s.handle || s.failed)) return s.handle;
    s.drop_handle();
    s.loaded_path = path;
    if (path.empty()) {
        s.failed = true;
        return nullptr;
    }
    GError* error = nullptr;
    s.handle = rsvg_handle_new_from_file(path.c_str(), &error);
    if (!s.handle) {
        s.failed = true;
        Log::Message(Log::LT_WARNING, "SVG '%s' could not be read: %s", path.c_str(),
                     error ? error->message : "unknown error");
        if (error) g_error_free(error);
    }
    return s.handle;
}

}  // namespace

bool ElementSvg::GetIntrinsicDimensions(Vector2f& dimensions, float& ratio) {
    RsvgHandle* handle = load(*state, resolved_source(*this));
    if (!handle) return false;
    double w = 0, h = 0;
    // Fails when the width and height cannot be turned into pixels, such as percentages. The
    // viewBox then stands in: one of 24 by 24 gives that size and a ratio of 1.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h)) {
        gboolean has_width, has_height, has_viewbox;
        RsvgLength lw, lh;
        RsvgRectangle viewbox;
        rsvg_handle_get_intrinsic_dimensions(handle, &has_width, &lw, &has_height, &lh, &has_viewbox, &viewbox);
        if (!has_viewbox || viewbox.width <= 0 || viewbox.height <= 0) return false;
        w = viewbox.width, h = viewbox.height;
    }
    if (w <= 0 || h <= 0) return false;
    dimensions = {static_cast<float>(w), static_cast<float>(h)};
    ratio = dimensions.x / dimensions.y;
    return true;
}

void ElementSvg::Draw(DrawContext& draw) {
    RsvgHandle* handle = load(*state, resolved_source(*this));
    if (!handle) return;
    Vector2f content = GetBox().GetSize(BoxArea::Content);
    // Rounds up so the icon is not cut off, but forgives tiny layout errors: 24.005 gives 24,
    // while 24.3 gives 25.
    Vector2i size{static_cast<int>(std::ceil(content.x - 0.01f)), static_cast<int>(std::ceil(content.y - 0.01f))};
    if (size.x <= 0 || size.y <= 0 || size.x > 8192 || size.y > 8192) return;
    const Property* colour_property = GetProperty(PropertyId::Color);
    Colourb colour = colour_property ? colour_property->Get<Colourb>() : Colourb{255, 255, 255, 255};
    RenderInterfaceCompatibility& target = draw.Target();
    // Rasterising is costly, so it happens only when this target has no texture or the size or
    // colour differs from the stored raster.
    if (!state->texture.Get(target) || size != state->raster_size || colour != state->raster_colour) {
        state->texture.Release();
        state->raster_size = size;
        state->raster_colour = colour;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.x, size.y);
        cairo_t* cr = cairo_create(surface);
        char css[96];
        // Sets the root colour so shapes painted with currentColor follow the element's text
        // colour. An alpha of 128 is written as 0.5020.
        std::snprintf(css, sizeof css, "svg { color: rgba(%d, %d, %d, %.4f); }", colour.red, colour.green,
                      colour.blue, colour.alpha / 255.0);
        rsvg_handle_set_stylesheet(handle, reinterpret_cast<const guint8*>(css), std::strlen(css), nullptr);
        RsvgRectangle viewport{0, 0, static_cast<double>(size.x), static_cast<double>(size.y)};
        bool drawn = rsvg_handle_render_document(handle, cr, &viewport, nullptr);
        cairo_destroy(cr);
        // Cairo needs the flush before its pixels are read directly.
        cairo_surface_flush(surface);
        if (drawn) {
            // Cairo's native-endian premultiplied ARGB to straight RGBA.
            const unsigned char* data = cairo_image_surface_get_data(surface);
            // Rows may be padded, so the step between them comes from cairo and not from the
            // width.
            int stride = cairo_image_surface_get_stride(surface);
            std::vector<byte> rgba(size_t(size.x) * size.y * 4);
            for (int y = 0; y < size.y; ++y)
                for (int x = 0; x < size.x; ++x) {
                    uint32_t p;
                    // Read as one native integer, so the shifts below find the channels on either
                    // byte order.
                    std::memcpy(&p, data + ptrdiff_t(y) * stride + x * 4, 4);
                    unsigned a = p >> 24;
                    // Divides the alpha back out, rounded to nearest: c = 64 with a = 128 gives
                    // (16320 + 64) / 128 = 128. Alpha 0 gives 0 and avoids the division; the
                    // minimum keeps the result within a byte.
                    auto straight = [a](unsigned c) { return static_cast<byte>(a ? std::min(255u, (c * 255 + a / 2) / a) : 0); };
                    byte* o = &rgba[(size_t(y) * size.x + x) * 4];
                    o[0] = straight((p >> 16) & 0xFF), o[1] = straight((p >> 8) & 0xFF), o[2] = straight(p & 0xFF);
                    o[3] = static_cast<byte>(a);
                }
            state->texture.Generate(target, rgba.data(), size);
            // Counts finished rasters only, so a caller of GetRasterCount can tell whether the
            // cached one was reused.
            ++state->raster_count;
        }
        cairo_surface_destroy(surface);
    }
    TextureHandle texture = state->texture.Get(target);
    // Still empty if rendering failed above; nothing is drawn then.
    if (!texture) return;
    const Property* tint = GetProperty(PropertyId::ImageColor);
    Colourb tint_colour = draw.Fade(tint ? tint->Get<Colourb>() : Colourb{255, 255, 255, 255});
    // Uses the raster's whole-pixel size rather than the content size, so the texture is not
    // rescaled: content 23.4 wide is drawn 24 wide.
    draw.Quad(GetAbsoluteOffset(BoxArea::Content), {static_cast<float>(size.x), static_cast<float>(size.y)},
              tint_colour, texture);
}

void ElementSvg::OnAttributeChange(const ElementAttributes& changed_attributes) {
    Element::OnAttributeChange(changed_attributes);
    if (changed_attributes.count("src")) {
        // Forgetting the path as well means the file is read afresh at the next layout or draw.
        state->drop_handle();
        DirtyLayout();
    }
}

}  // namespace Rml

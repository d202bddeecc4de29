/*
 * Builds text elements whose typography comes from a label style or directly from a theme preset.
 * The constructors with text delegate to those without, then set the text.
 */
#include "zrvui/label.h"

namespace zrvui {

namespace {

struct LabelPreset {
    LabelStyle style;
    theme::TypographyPreset preset;
};
constexpr LabelPreset label_presets[] = {
    {LabelStyle::Small, theme::TypographyPreset::BodySmall},
    {LabelStyle::Normal, theme::TypographyPreset::Body},
    {LabelStyle::Large, theme::TypographyPreset::LabelMedium},
    {LabelStyle::Title, theme::TypographyPreset::Header3},
};

}  // namespace

Label::Label(ResourceId id, Element* parent, LabelStyle style) : Element(id, parent, 0, "div", true) {
    // A style without a row in the table leaves the typography unset.
    for (const LabelPreset& p : label_presets)
        if (p.style == style) set_typography(p.preset);
}

// A preset past the theme's table sets no typography rather than read
// beyond it.
Label::Label(ResourceId id, Element* parent, theme::TypographyPreset preset) : Element(id, parent, 0, "div", true) {
    // Body is the highest value accepted. The unsigned cast makes a negative value huge, so it
    // fails the same test.
    if (static_cast<uint32_t>(preset) <= static_cast<uint32_t>(theme::TypographyPreset::Body)) set_typography(preset);
}

Label::Label(ResourceId id, Element* parent, std::string_view text, LabelStyle style) : Label(id, parent, style) {
    set_text(text);
}

Label::Label(ResourceId id, Element* parent, std::string_view text, theme::TypographyPreset preset)
    : Label(id, parent, preset) {
    set_text(text);
}

Label::~Label() = default;

}  // namespace zrvui

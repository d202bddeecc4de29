/*
 * Lays out a document as a tree of boxes: each box gets its width, then its content is placed by
 * block and inline flow or along one flex line, and then its height follows. A box settles its own
 * size, and the container that laid it out sets its origin relative to the parent. Absolute boxes
 * wait in a frame of their nearest positioned container until that container's size is known. Flex
 * items and shrink-to-fit widths need trial layouts, so results are kept on the elements under
 * keys of what they depend on, valid for one pass. An engine object is one such pass; its open
 * frames and measuring counters are shared by all its methods and must be raised and lowered in
 * pairs.
 */
#include "layout_engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "rml/context.h"
#include "rml/drawable.h"
#include "rml/factory.h"
#include "subtree_reach.h"

namespace Rml {

namespace {

// Stands for no limit, as the width of a max-content measurement and as a missing maximum width or
// height. layout_flex takes a size this large as indefinite.
constexpr float huge_width = 1.0e6f;
// Indices into the edge arrays, in the order of the property tables in resolve_edges. In
// Box::edges the first index is 0 for margins, 1 for borders and 2 for paddings.
constexpr int T = 0, R = 1, B = 2, L = 3;

// What a kept result was worked out for, beside the sizes of its key.
constexpr unsigned shrink_flag = 1;
// These bits end up in Key::flags, so two results for the same sizes stay apart when they were
// worked out under different conditions.
constexpr unsigned probe_flag = 2;       // inside a max-content measurement
constexpr unsigned collapse_flag = 4;    // scroll containers count at their minimum
constexpr unsigned flow_child_flag = 8;  // a block of a block flow: its margins may collapse through it
constexpr unsigned content_width_flag = 16;
constexpr unsigned min_content_flag = 32;
constexpr unsigned automatic_row_flag = 64;
constexpr unsigned automatic_column_flag = 128;

// What a box's own layout reads of its room, found once a pass.
constexpr unsigned facts_known = 1;
constexpr unsigned percent_edges = 2;    // margins, borders or paddings in %
constexpr unsigned percent_widths = 4;   // width, min-width or max-width in %
constexpr unsigned percent_heights = 8;  // height, min-height, max-height, top or bottom in %
constexpr unsigned auto_width = 16;
constexpr unsigned drawn = 32;           // may have a size of its own
constexpr unsigned block_box = 64;       // block flow whose margins may collapse with its children's
constexpr unsigned scroller_known = 128;
constexpr unsigned holds_scroller = 256;  // a scroll container (or its bars) in the subtree
constexpr unsigned heights_inside = 512;  // % heights in the subtree
constexpr unsigned edges_inside = 1024;   // % edges or drawn boxes in the subtree
constexpr unsigned bars_inside = 2048;    // a box that may show scroll bars in the subtree
constexpr unsigned ratio_inside = 4096;   // a drawn box whose width may follow its height

// Each engine takes the next number. Whatever an element keeps under another number counts as
// absent, so nothing has to be cleared when a pass starts.
std::atomic<uint64_t> passes{0};

// Callers read a negative answer as not set and use their default.
int keyword(const Element& e, PropertyId id) { return e.GetPropertyKeyword(id); }

// Drawn elements (images, icons, fields) are atomic inline boxes, as
// replaced elements are.
Style::Display display_of(const Element& e) {
    int k = keyword(e, PropertyId::Display);
    auto d = k < 0 ? Style::Display::Inline : static_cast<Style::Display>(k);
    if (d == Style::Display::Inline && dynamic_cast<const Drawable*>(&e)) return Style::Display::InlineBlock;
    return d;
}

Style::Position position_of(const Element& e) {
    int k = keyword(e, PropertyId::Position);
    return k < 0 ? Style::Position::Static : static_cast<Style::Position>(k);
}

// Any keyword counts as auto, and so does a missing property. A false answer therefore also
// promises that p is not null, which callers rely on when they read its unit.
bool is_auto(const Property* p) { return !p || p->unit == Unit::KEYWORD; }

// Overflow auto or scroll, or bars there already: a box whose content may
// be laid out again beside a bar. One that only clips (overflow hidden)
// lays its content out as a box that does not scroll.
bool may_show_bars(const Element& e) {
    return keyword(e, PropertyId::OverflowX) >= 2 || keyword(e, PropertyId::OverflowY) >= 2 ||
           e.GetNumChildren(true) != e.GetNumChildren();
}

// Fixed boxes are treated like absolute ones: both wait for the nearest positioned container.
bool is_absolute(const Element& e) {
    Style::Position p = position_of(e);
    return p == Style::Position::Absolute || p == Style::Position::Fixed;
}

// Goes by display_of, so a drawn element with display inline counts as an inline-block here too.
bool is_inline_level(const Element& e) {
    switch (display_of(e)) {
    case Style::Display::Inline:
    case Style::Display::InlineBlock:
    case Style::Display::InlineFlex:
    case Style::Display::InlineTable:
        return true;
    default:
        return false;
    }
}

// Scroll bars are placed apart from the flow; the engine's other own
// children (those of form controls) are laid out like document children.
bool is_scrollbar(const Element& e) {
    return e.IsNonDomElement() && (e.GetTagName() == "scrollbarvertical" || e.GetTagName() == "scrollbarhorizontal");
}

// A plain number multiplies the font size: 1.5 at 20 px gives 30, as 150% does. Unset or a keyword
// gives 1.2 times the size, here 24.
float line_height_of(const Element& e, float font_size) {
    const Property* p = e.GetProperty(PropertyId::LineHeight);
    if (!p) return font_size * 1.2f;
    switch (p->unit) {
    case Unit::NUMBER: return p->Get<float>() * font_size;
    case Unit::PERCENT: return p->Get<float>() * font_size / 100.0f;
    default: return LayoutEngine::ResolveLength(e, PropertyId::LineHeight, font_size, font_size * 1.2f);
    }
}

// Changes ASCII letters only, so the bytes of longer UTF-8 characters pass through untouched.
// word_start goes in and comes out: it carries from one call to the next whether the next
// character opens a word.
String transform_text(String text, Style::TextTransform mode, bool& word_start) {
    for (char& c : text) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (mode == Style::TextTransform::Uppercase || (mode == Style::TextTransform::Capitalize && word_start && letter)) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        } else if (mode == Style::TextTransform::Lowercase) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        word_start = c == ' ' || c == '\t' || c == '\n';
    }
    return text;
}

// Collapsing margins: the largest positive and the most negative of them.
struct MarginRun {
    // Kept apart until the run ends, because more margins may still join it: 20 and 12 make 20, 20
    // and -5 make 15, -5 and -8 make -8. A single collapsed number could not take in a further
    // margin correctly.
    float positive = 0, negative = 0;
    void add(float margin) {
        if (margin > 0) positive = std::max(positive, margin);
        else negative = std::min(negative, margin);
    }
    void add(Vector2f pair) {
        add(pair.x);
        add(pair.y);
    }
    float size() const { return positive + negative; }
    // The form in which a box hands its collapsed margins to its parent, which adds both parts to
    // its own run.
    Vector2f pair() const { return {positive, negative}; }
};

// The text style of an element, for the text elements inside it.
struct TextStyle {
    fonts::FontChoice font;
    float line_height = 0;
    float ascent = 0;
    float letter_spacing = 0;
    Style::WhiteSpace white_space = Style::WhiteSpace::Normal;
    Style::TextTransform transform = Style::TextTransform::None;
};

// Gathers what text inside e needs. Choosing the face and reading its metrics takes the font
// engine's lock, so callers keep the result for the pass where they can.
TextStyle text_style(const Element& e) {
    TextStyle s;
    float size = LayoutEngine::FontSize(e);
    const Property* family = e.GetProperty(PropertyId::FontFamily);
    int style = keyword(e, PropertyId::FontStyle);
    const Property* weight_property = e.GetProperty(PropertyId::FontWeight);
    int weight = weight_property ? weight_property->Get<int>() : 400;
    if (weight <= 0) weight = 400;
    s.font = fonts::choose(family ? family->Get<String>() : String(),
                           style == 1 ? Style::FontStyle::Italic : Style::FontStyle::Normal, weight, size);
    FontMetrics m = fonts::metrics(s.font);
    s.line_height = line_height_of(e, size);
    // The room the line height leaves beyond ascent and descent is split above and below the text:
    // ascent 15, descent 5 and line height 30 put the baseline at 15 + 10 / 2 = 20. Without a face
    // it is taken at 0.8 of the line height.
    s.ascent = m.found ? m.ascent + (s.line_height - m.ascent - m.descent) / 2 : s.line_height * 0.8f;
    const Property* spacing = e.GetProperty(PropertyId::LetterSpacing);
    s.letter_spacing = spacing && spacing->unit != Unit::KEYWORD
                           ? LayoutEngine::ResolveLength(e, PropertyId::LetterSpacing, size, 0)
                           : 0;
    int ws = keyword(e, PropertyId::WhiteSpace);
    s.white_space = ws < 0 ? Style::WhiteSpace::Normal : static_cast<Style::WhiteSpace>(ws);
    int tt = keyword(e, PropertyId::TextTransform);
    s.transform = tt < 0 ? Style::TextTransform::None : static_cast<Style::TextTransform>(tt);
    return s;
}

bool collapses_spaces(Style::WhiteSpace ws) {
    return ws == Style::WhiteSpace::Normal || ws == Style::WhiteSpace::Nowrap || ws == Style::WhiteSpace::Preline;
}
// Normal and nowrap turn a newline into a space. Pre-line keeps newlines although it collapses
// spaces, so the two questions need separate answers.
bool keeps_newlines(Style::WhiteSpace ws) { return !collapses_spaces(ws) || ws == Style::WhiteSpace::Preline; }
bool wraps(Style::WhiteSpace ws) { return ws != Style::WhiteSpace::Nowrap && ws != Style::WhiteSpace::Pre; }

}  // namespace

// Text style and word widths of one element, kept by the engine for a pass. Lines lay the same
// text out several times at different widths, and the words are then found again instead of
// measured. A container's entry holds only its style, for the strut.
struct LayoutEngine::MeasuredText {
    TextStyle style;
    float space = 0;
    std::vector<std::pair<String, float>> words;  // shown text and width, in the order measured
};

namespace {

// Items of one block container's inline content, placed into line boxes.
class LineBuilder {
public:
    struct Item {
        Element* element;  // a text element (one word) or an inline-level box
        String text;
        float width = 0;
        // Held apart from the width so that a space at the end of a line takes no part in aligning
        // the line.
        float space_after = 0;  // width of the collapsible space that follows a word
        float height = 0;
        float ascent = 0;
        // Distance from the start of the line, before alignment shifts it.
        float x = 0;
        bool is_text = false;
    };

    // The origin is the corner of the content box in the container's border-box coordinates, so
    // placed items come out in those coordinates too. texts must outlive the builder, which keeps
    // a reference to it.
    LineBuilder(Element& container, float available, float origin_x, float origin_y,
                LayoutEngine::MeasuredTexts& texts)
        : container(container), available(available), origin_x(origin_x), cursor_y(origin_y), texts(texts) {
        int align = container.GetPropertyKeyword(PropertyId::TextAlign);
        text_align = align < 0 ? Style::TextAlign::Left : static_cast<Style::TextAlign>(align);
    }

    // Cuts the text into words and places them one by one, going by the white-space mode of the
    // parent element. It can be called for several texts in turn, which then share lines.
    void add_text(Element& text_element, const String& raw) {
        std::unique_ptr<LayoutEngine::MeasuredText>& kept = texts[&text_element];
        if (!kept) {
            kept = std::make_unique<LayoutEngine::MeasuredText>();
            // The style is that of the parent element. It is looked up once per pass, and later
            // layouts of the same text reuse it.
            kept->style = text_style(*text_element.GetParentNode());
            kept->space = fonts::measure(kept->style.font, " ", kept->style.letter_spacing);
        }
        const TextStyle& s = kept->style;
        bool collapse = collapses_spaces(s.white_space);
        bool newlines = keeps_newlines(s.white_space);
        bool wrap = wraps(s.white_space);
        float space = kept->space;
        String word;
        size_t measured = 0;
        // Compares the word with the one measured at the same position last time. A text laid out
        // again yields the same words in the same order, whatever the width, so the match is
        // usually direct; a word that differs is measured and replaces the old entry.
        auto width_of = [&](const String& shown) {
            std::vector<std::pair<String, float>>& words = kept->words;
            if (measured < words.size() && words[measured].first == shown) return words[measured++].second;
            float width = fonts::measure(s.font, shown, s.letter_spacing);
            if (measured < words.size()) words[measured] = {shown, width};
            else words.emplace_back(shown, width);
            ++measured;
            return width;
        };
        auto flush_word = [&](bool space_follows) {
            if (word.empty() && !space_follows) return;
            // A collapsible space disappears at the start of a line and after an item that has its
            // space already, so two spaces between words count as one. After an inline box it
            // stays, as an item without text.
            if (word.empty() && collapse && (items.empty() || pending_space())) return;
            String shown = transform_text(word, s.transform, capitalize_start);
            Item item{&text_element, shown, width_of(shown), 0, s.line_height, s.ascent};
            item.is_text = true;
            if (space_follows) {
                if (collapse || wrap) item.space_after = space;
                else item.width += space, item.text += ' ';
            }
            // The tolerance of 0.01 keeps rounding from wrapping a word that just fits. A word
            // wider than the line stays alone on its line and sticks out; at a width of 0 each
            // word gets a line of its own, which is how min-content widths are found.
            if (wrap && !line_empty() && line_width + item.width > available + 0.01f) break_line();
            item.x = line_width;
            line_width += item.width + item.space_after;
            items.push_back(std::move(item));
            word.clear();
        };
        for (char c : raw) {
            if (c == '\n' && newlines) {
                flush_word(false);
                force_break(s.line_height, s.ascent);
            } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                // Where spaces are kept and lines do not wrap, a space is part of the word, so the
                // whole line stays one item. A tab becomes a single space.
                if (!collapse && !wrap) {
                    word += ' ';
                    continue;
                }
                flush_word(true);
            } else {
                word += c;
            }
        }
        // The last word ends with the text, not with a space, so a following element's text joins
        // on without a gap.
        flush_word(false);
    }

    // A box whose baseline lies ascent below its margin-box top.
    void add_box(Element& box, float outer_width, float outer_height, float ascent) {
        if (!line_empty() && line_width + outer_width > available + 0.01f) break_line();
        Item item{&box, {}, outer_width, 0, outer_height, ascent};
        item.x = line_width;
        line_width += outer_width;
        items.push_back(std::move(item));
        capitalize_start = false;
    }

    void line_break(const Element& br) {
        // The style comes from the br element itself, so an empty line made by it is as high as
        // its own line height.
        TextStyle s = text_style(br);
        force_break(s.line_height, s.ascent);
    }

    // Closes the open line and goes on at y (below a block box).
    void move_to(float y) {
        finish();
        cursor_y = y;
        capitalize_start = true;
    }

    // Closes the open line and answers the y below the last line.
    float finish() {
        // With no open line nothing happens and the same y comes back, so callers may ask as often
        // as they like.
        if (!line_empty()) break_line();
        return cursor_y;
    }

    // Where each item ended up, in the container's border-box coordinates.
    struct Placed {
        Element* element;
        String text;
        // baseline is measured down from y, the top of the item, not from the top of the line.
        float x, y, width, height, baseline;
        bool is_text;
    };
    std::vector<Placed> placed;
    float last_baseline = -1;  // of the last line with items

private:
    bool line_empty() const { return items.empty(); }
    bool pending_space() const { return !items.empty() && items.back().space_after > 0; }

    void force_break(float line_height, float ascent) {
        // An empty line has no item to give it a height, so it takes the height of the text that
        // broke it; two newlines in a row leave a blank line of that height.
        if (line_empty()) {
            min_height = std::max(min_height, line_height);
            min_ascent = std::max(min_ascent, ascent);
        }
        break_line(true);
    }

    // Lines the items up on a common baseline, shifts them by the text alignment, records their
    // places and moves the cursor below the line. A break that is not forced takes no height when
    // the line is empty.
    void break_line(bool forced = false) {
        float height = min_height;
        float ascent = min_ascent;
        float descent = 0;
        if (!items.empty()) {
            // Every line with content holds the container's strut: its
            // font's ascent and descent at its line height.
            if (!strut) {
                // Found at the first line with content and then reused. The style is also kept in
                // texts under the container, so that later builders for the same container need
                // not look it up.
                std::unique_ptr<LayoutEngine::MeasuredText>& kept = texts[&container];
                if (!kept) {
                    kept = std::make_unique<LayoutEngine::MeasuredText>();
                    kept->style = text_style(container);
                }
                strut = kept->style;
            }
            ascent = std::max(ascent, strut->ascent);
            descent = strut->line_height - strut->ascent;
        }
        for (const Item& item : items) {
            // The greatest ascent and the greatest descent may come from different items, so the
            // line can be higher than any of them. Text 20 high with its baseline at 15 beside a
            // box 40 high standing on the baseline gives 40 + 5 = 45, and the text starts 25 below
            // the top of the line.
            ascent = std::max(ascent, item.ascent);
            height = std::max(height, item.height);
        }
        for (const Item& item : items) descent = std::max(descent, item.height - item.ascent);
        height = std::max(height, ascent + descent);
        // The last item's space_after is left out, so trailing space does not push right-aligned
        // text inwards. An overfull line has no extra room and starts at the left.
        float used = items.empty() ? 0 : items.back().x + items.back().width;
        float extra = std::max(0.0f, available - used);
        float shift = 0, gap = 0;
        // With 20 px to spare, centring shifts the line by 10 and right alignment by 20.
        // Justifying leaves the start alone and puts a gap of 10 between each two of three items.
        if (text_align == Style::TextAlign::Center) shift = extra / 2;
        else if (text_align == Style::TextAlign::Right) shift = extra;
        else if (text_align == Style::TextAlign::Justify && !forced && items.size() > 1) gap = extra / (items.size() - 1);
        for (size_t i = 0; i < items.size(); ++i) {
            const Item& item = items[i];
            float x = origin_x + item.x + shift + gap * i;
            float y = cursor_y + ascent - item.ascent;
            placed.push_back({item.element, item.text, x, y, item.width, item.height, item.ascent, item.is_text});
        }
        // Answers the baseline of the box as a whole: an inline-block stands on its last line.
        if (!items.empty()) last_baseline = cursor_y + ascent;
        cursor_y += items.empty() && !forced ? 0 : height;
        items.clear();
        line_width = 0;
        min_height = min_ascent = 0;
    }

    Element& container;
    float available;
    float origin_x;
    float cursor_y;
    Style::TextAlign text_align;
    std::vector<Item> items;
    float line_width = 0;
    float min_height = 0, min_ascent = 0;
    bool capitalize_start = true;
    std::optional<TextStyle> strut;
    LayoutEngine::MeasuredTexts& texts;
};

}  // namespace

// Adds the edges from the padding outwards up to the area asked for. Content 100 wide with 5 of
// padding and 1 of border on each side gives 112 for the border area; the content area adds
// nothing.
Vector2f Box::GetSize(BoxArea area) const {
    Vector2f size = content;
    for (int a = static_cast<int>(BoxArea::Padding); a >= static_cast<int>(area); --a) {
        size.x += edges[a][L] + edges[a][R];
        size.y += edges[a][T] + edges[a][B];
    }
    return size;
}

// Measured from the corner of the border box, which is the point that layout origins refer to. The
// margin corner is therefore negative, and the padding corner lies one border width inside.
Vector2f Box::GetPosition(BoxArea area) const {
    Vector2f p;
    if (area == BoxArea::Margin) return {-edges[0][L], -edges[0][T]};
    for (int a = static_cast<int>(BoxArea::Border); a < static_cast<int>(area); ++a) {
        p.x += edges[a][L];
        p.y += edges[a][T];
    }
    return p;
}

LayoutEngine::LayoutEngine(ElementDocument& document) : document(document), pass(++passes) {}

LayoutEngine::~LayoutEngine() = default;

// Collects the style facts that key_of and lay_out_box ask for over and over, so that the
// properties are read once a pass for each element.
unsigned LayoutEngine::facts(Element& e) const {
    unsigned& known = kept(e).kept_facts;
    if (known & facts_known) return known;
    auto percent = [&](PropertyId id) {
        const Property* p = e.GetProperty(id);
        return p && p->unit == Unit::PERCENT;
    };
    static const PropertyId edges[] = {
        PropertyId::MarginTop,      PropertyId::MarginRight,      PropertyId::MarginBottom,
        PropertyId::MarginLeft,     PropertyId::BorderTopWidth,   PropertyId::BorderRightWidth,
        PropertyId::BorderBottomWidth, PropertyId::BorderLeftWidth, PropertyId::PaddingTop,
        PropertyId::PaddingRight,   PropertyId::PaddingBottom,    PropertyId::PaddingLeft};
    known |= facts_known;
    for (PropertyId id : edges)
        if (percent(id)) known |= percent_edges;
    if (percent(PropertyId::Width) || percent(PropertyId::MinWidth) || percent(PropertyId::MaxWidth))
        known |= percent_widths;
    if (percent(PropertyId::Height) || percent(PropertyId::MinHeight) || percent(PropertyId::MaxHeight) ||
        percent(PropertyId::Top) || percent(PropertyId::Bottom))
        known |= percent_heights;
    if (is_auto(e.GetProperty(PropertyId::Width))) known |= auto_width;
    if (dynamic_cast<const Drawable*>(&e)) known |= drawn;
    if (display_of(e) == Style::Display::Block) known |= block_box;
    return known;
}

// Adds what holds for the whole subtree to the box's own facts. The walk is done once a pass and
// marked with scroller_known.
unsigned LayoutEngine::subtree_facts(Element& e) const {
    const unsigned own = facts(e);
    if (own & scroller_known) return own;
    unsigned found = 0;
    // The second test finds boxes with children of the engine's own, such as scroll bars that
    // exist already.
    if (IsScrollContainer(e) || e.GetNumChildren(true) != e.GetNumChildren()) found |= holds_scroller;
    if (may_show_bars(e)) found |= bars_inside;
    if ((own & drawn) && (own & (auto_width | percent_widths))) found |= ratio_inside;
    // A drawn box reads the room's height only through % heights.
    if (own & percent_heights) found |= heights_inside;
    if (own & (percent_edges | drawn)) found |= edges_inside;
    // The mask lets only the subtree's bits rise. Without it a child's own facts, such as a %
    // width, would pass for the parent's.
    for (int i = 0; i < e.GetNumChildren(); ++i)
        found |= subtree_facts(*e.GetChild(i)) &
                 (holds_scroller | bars_inside | ratio_inside | heights_inside | edges_inside);
    // Stored in the element's kept state, so a parent that asks later finds the answer without
    // walking down again.
    kept(e).kept_facts |= scroller_known | found;
    return own | scroller_known | found;
}

bool LayoutEngine::scrolls_inside(Element& e) const { return subtree_facts(e) & holds_scroller; }

// The key leaves out what the box's layout does not read: a result kept
// for one room stands for every room that differs only there.
LayoutEngine::Key LayoutEngine::key_of(Element& e, float cb_width, float cb_height, float forced_width,
                                       float forced_height, unsigned flags) const {
    const unsigned f = facts(e);
    const bool drawable = f & drawn;
    const bool width_from_room = forced_width < 0 && (f & (auto_width | percent_widths));
    // Shrinking to fit concerns only an automatic width that nobody forces; a drawn box keeps the
    // flag regardless.
    if (!(forced_width < 0 && (f & auto_width)) && !drawable) flags &= ~shrink_flag;
    // A box 200 px wide without % edges lays out the same in a room of 300 as in one of 500. With
    // the width set to 0 in the key, both share one result.
    if (!drawable && !(f & percent_edges) && !width_from_room) cb_width = 0;
    // A shrink-to-fit width measures the content with the room's height.
    const bool height_read = (forced_height < 0 && (f & percent_heights)) ||
                             ((flags & shrink_flag) && (subtree_facts(e) & heights_inside));
    // The height stays in the key only where something reads it. Whoever makes a layout read more
    // of its room has to extend these conditions, or a result kept for another room would be taken
    // for this one.
    if (!drawable && !height_read) cb_height = 0;
    // Measuring tells layouts apart only by the scroll bars inside.
    if (probe_depth > 0 && (subtree_facts(e) & bars_inside)) flags |= probe_flag;
    if (scrollers_collapse > 0 && scrolls_inside(e)) flags |= collapse_flag;
    // A block's margins may collapse only as a direct child of a block flow, so such a layout
    // differs from the same box measured on its own.
    if (block_flow_child == &e && (f & block_box)) flags |= flow_child_flag;
    return {cb_width, cb_height, forced_width, forced_height, flags};
}

// The key for single sizes, as against whole boxes: content widths and automatic minimums. No size
// is forced in them, and the flags tell the kinds apart.
LayoutEngine::Key LayoutEngine::size_key(Element& e, float cb_width, float cb_height, unsigned flags) const {
    // The content's widths read the room only through % edges, % heights
    // and drawn boxes.
    const unsigned inside = subtree_facts(e);
    const bool widths = (flags & (content_width_flag | min_content_flag)) != 0;
    // Applies to content widths only. An automatic minimum keeps the line's width in its key,
    // since a column item's height depends on it.
    if (widths) {
        if (!(inside & edges_inside)) cb_width = 0;
        if (!(inside & heights_inside)) cb_height = 0;
    }
    // Collapsed scroll containers change heights only: the content's widths
    // follow them only through drawn boxes sized by their ratio.
    if (scrollers_collapse > 0 && scrolls_inside(e) && (!widths || (inside & ratio_inside))) flags |= collapse_flag;
    if (block_flow_child == &e && (facts(e) & block_box)) flags |= flow_child_flag;
    return {cb_width, cb_height, 0, 0, flags};
}

// What the box keeps from this pass; what an earlier pass kept is dropped.
Element::LayoutState& LayoutEngine::kept(Element& e) const {
    // Every access to kept results goes through here, so an element last touched in an earlier
    // pass is reset the first time it is met. Styles may have changed since, which is why the
    // facts go too.
    Element::LayoutState& state = e.layout;
    if (state.kept_pass != pass) {
        state.kept_pass = pass;
        state.measured.clear();
        state.sized.clear();
        state.laid_valid = false;
        state.kept_facts = 0;
        state.edges_kept = false;
    }
    return state;
}

// Laying out inside a box leaves it and every box around it without a
// whole layout of their own.
void LayoutEngine::touch(Element& e) const {
    // A container measured at a trial width has moved its children, so neither it nor its
    // ancestors still hold the layout their key names. Siblings keep theirs. layout_box sets the
    // mark again once a box is complete.
    for (Element* p = &e; p; p = p->GetParentNode()) p->layout.laid_valid = false;
}

template <typename Make>
float LayoutEngine::kept_size(Element& e, const Key& key, Make make) {
    // Answers a kept size or works it out through make. Callers need an open absolute frame, which
    // Run provides for the document.
    Element::LayoutState& state = kept(e);
    for (const Element::LayoutState::Sized& s : state.sized)
        if (s.key == key) return s.size;
    // An absolute box placed by a container outside would be left out the
    // next time: such a size is worked out every time.
    const size_t frame = absolute_frames.size() - 1;
    // A count that has grown after make shows that the content handed an absolute box to a
    // container outside.
    const size_t placed = absolute_frames[frame].children.size();
    const float size = make();
    if (absolute_frames[frame].children.size() == placed) kept(e).sized.push_back({key, size});
    return size;
}

// An element outside a context counts at a ratio of 1.
float LayoutEngine::DpRatio(const Element& element) {
    Context* context = element.GetContext();
    return context ? context->GetDensityIndependentPixelRatio() : 1.0f;
}

// Kept in the element: the walk up to the first kept ancestor is done once
// per cascade, not for every length.
float LayoutEngine::FontSize(const Element& element) {
    const Property* p = element.GetProperty(PropertyId::FontSize);  // brings the cascade up to date first
    const float dp = DpRatio(element);
    // A negative size stands for none kept, and one kept at another density is worked out again.
    if (element.font_size >= 0 && element.font_size_dp == dp) return element.font_size;
    const Element* parent = element.GetParentNode();
    // The root of the tree takes 12 px as its parent's size.
    float parent_size = parent ? FontSize(*parent) : 12.0f;
    float size = parent_size;
    if (p) {
        float v = p->Get<float>();
        switch (p->unit) {
        case Unit::DP: size = v * dp; break;
        // 150% inside a 20 px parent gives 30, the same as 1.5em.
        case Unit::PERCENT: size = v * parent_size / 100.0f; break;
        case Unit::EM: size = v * parent_size; break;
        case Unit::REM: {
            const Element* document = element.GetOwnerDocument();
            // The document cannot take its own size as the base of a rem, as that would recurse
            // without end, so it falls back to 12 px.
            size = v * (document && document != &element ? FontSize(*document) : 12.0f);
            break;
        }
        default: size = v;
        }
    }
    element.font_size = size;
    element.font_size_dp = dp;
    return size;
}

// Turns a property into pixels. A missing property and a keyword answer the fallback, and so does
// a percentage of a negative base, which stands for an indefinite size: 50% of 300 is 150, but 50%
// of -1 is the fallback.
float LayoutEngine::ResolveLength(const Element& element, PropertyId id, float percent_base, float fallback) {
    const Property* p = element.GetProperty(id);
    if (!p) return fallback;
    float v = p->Get<float>();
    switch (p->unit) {
    case Unit::PX:
    case Unit::NUMBER: return v;
    case Unit::DP: return v * DpRatio(element);
    case Unit::PERCENT: return percent_base < 0 ? fallback : v * percent_base / 100.0f;
    case Unit::EM: return v * FontSize(element);
    case Unit::REM: {
        const Element* document = element.GetOwnerDocument();
        return v * (document ? FontSize(*document) : 12.0f);
    }
    default: return fallback;
    }
}

bool LayoutEngine::IsScrollContainer(const Element& element) {
    // Anything above the first keyword counts on either axis, so a box that merely clips is a
    // scroll container as well; may_show_bars tells the two apart.
    return keyword(element, PropertyId::OverflowX) > 0 || keyword(element, PropertyId::OverflowY) > 0;
}

bool LayoutEngine::IsText(const Element& element) { return dynamic_cast<const ElementText*>(&element) != nullptr; }

fonts::FontChoice LayoutEngine::TextFont(const Element& element, float& letter_spacing) {
    TextStyle s = text_style(element);
    letter_spacing = s.letter_spacing;
    return s.font;
}

float LayoutEngine::LineHeight(const Element& element) { return text_style(element).line_height; }

namespace {

// The intrinsic content size of a drawn element, fitted to a given width
// or height through its ratio; false when it has none.
bool intrinsic_size(Element& e, Vector2f& size, float& ratio) {
    auto* drawable = dynamic_cast<Drawable*>(&e);
    // Cleared first, so callers can test ratio > 0 even when the answer is false.
    ratio = 0;
    return drawable && drawable->GetIntrinsicDimensions(size, ratio);
}

}  // namespace

LayoutEngine::Edges LayoutEngine::resolve_edges(const Element& e, float cb_width) const {
    // Works out margins, borders and paddings and keeps them for one width at a time. The
    // const_cast is for this keeping only. Percentages refer to the width on all four sides: a top
    // padding of 10% in a room 300 wide is 30.
    Element::LayoutState& held = kept(const_cast<Element&>(e));
    if (held.edges_kept && held.edges_width == cb_width) {
        Edges out{};
        for (int i = 0; i < 4; ++i) {
            out.margin[i] = held.edges[i];
            out.border[i] = held.edges[4 + i];
            out.padding[i] = held.edges[8 + i];
            out.margin_auto[i] = held.margins_auto & (1u << i);
        }
        return out;
    }
    Edges out{};
    static const PropertyId margins[4] = {PropertyId::MarginTop, PropertyId::MarginRight, PropertyId::MarginBottom,
                                          PropertyId::MarginLeft};
    static const PropertyId borders[4] = {PropertyId::BorderTopWidth, PropertyId::BorderRightWidth,
                                          PropertyId::BorderBottomWidth, PropertyId::BorderLeftWidth};
    static const PropertyId paddings[4] = {PropertyId::PaddingTop, PropertyId::PaddingRight,
                                           PropertyId::PaddingBottom, PropertyId::PaddingLeft};
    for (int i = 0; i < 4; ++i) {
        out.margin_auto[i] = is_auto(e.GetProperty(margins[i]));
        // An automatic margin counts as 0 here and is noted in margin_auto, so that layout_flow
        // can give it the free room later.
        out.margin[i] = ResolveLength(e, margins[i], cb_width, 0);
        // Borders and paddings are held at 0 or above, while margins may be negative.
        out.border[i] = std::max(0.0f, ResolveLength(e, borders[i], cb_width, 0));
        out.padding[i] = std::max(0.0f, ResolveLength(e, paddings[i], cb_width, 0));
    }
    held.edges_kept = true;
    held.edges_width = cb_width;
    held.margins_auto = 0;
    for (int i = 0; i < 4; ++i) {
        held.edges[i] = out.margin[i];
        held.edges[4 + i] = out.border[i];
        held.edges[8 + i] = out.padding[i];
        if (out.margin_auto[i]) held.margins_auto |= 1u << i;
    }
    return out;
}

// Empties the boxes of a hidden element and of everything in it, the engine's own children
// included, so that places from an earlier layout do not linger.
void LayoutEngine::hide_subtree(Element& e) {
    e.layout.laid_valid = false;
    e.layout.box = Box();
    e.layout.origin = {};
    e.layout.fragments.clear();
    for (int i = 0; i < e.GetNumChildren(true); ++i) hide_subtree(*e.GetChild(i));
}

namespace {

void collect_scrolled(Element& e, std::vector<std::pair<Element*, Vector2f>>& out) {
    if (e.layout.scroll.x != 0 || e.layout.scroll.y != 0) out.push_back({&e, e.layout.scroll});
    for (int i = 0; i < e.GetNumChildren(true); ++i) collect_scrolled(*e.GetChild(i), out);
}

}  // namespace

// Lays out the document to the context's size, then its waiting absolute boxes, and settles scroll
// bars and scroll positions last, when no further trial layout can change them.
void LayoutEngine::Run() {
    Context* context = document.GetContext();
    Vector2i size = context ? context->GetDimensions() : Vector2i{0, 0};
    // Measuring passes lay scroll containers out at sizes they do not keep,
    // clamping their scroll there: each one's scroll is clamped again to
    // its final range once the layout is done.
    std::vector<std::pair<Element*, Vector2f>> scrolled;
    collect_scrolled(document, scrolled);
    // The document's frame lies at the bottom of the stack and takes every absolute box that no
    // positioned element contains.
    absolute_frames.push_back({&document, {}});
    layout_box(document, static_cast<float>(size.x), static_cast<float>(size.y), -1, -1, false);
    document.layout.origin = {};
    // Comes after the document's own layout, because insets such as right and bottom need its
    // final size.
    layout_absolute(0);
    absolute_frames.clear();
    for (Element* e : unwanted_bars)
        for (int i = e->GetNumChildren(true) - 1; i >= e->GetNumChildren(); --i) {
            // The walk goes from the last child down, so a removal does not shift the ones still
            // to be visited. An element listed more than once finds its bar gone the second time.
            Element& bar = *e->GetChild(i);
            if ((bar.GetTagName() == "scrollbarvertical" && !e->layout.scroll_y) ||
                (bar.GetTagName() == "scrollbarhorizontal" && !e->layout.scroll_x))
                e->RemoveChild(&bar);
        }
    unwanted_bars.clear();
    for (auto [e, scroll] : scrolled) {
        if (!IsScrollContainer(*e)) continue;
        Vector2f range{std::max(0.0f, e->layout.scroll_size.x - e->layout.client_size.x),
                       std::max(0.0f, e->layout.scroll_size.y - e->layout.client_size.y)};
        // The scroll is the one from before the pass: 900 in content of 1000 shown through 300
        // becomes 700, the end of the range. The bars are placed again, as the slider follows the
        // scroll.
        e->layout.scroll = {std::clamp(scroll.x, 0.0f, range.x), std::clamp(scroll.y, 0.0f, range.y)};
        PlaceScrollbars(*e);
    }
}

// Lays out e and its subtree for a containing block of cb_width x cb_height
// (-1: indefinite); forced sizes are border-box sizes given by a flex line.
// A subtree that holds the layout for the same room already is kept.
void LayoutEngine::layout_box(Element& e, float cb_width, float cb_height, float forced_width, float forced_height,
                              bool shrink_to_fit) {
    const Key key = key_of(e, cb_width, cb_height, forced_width, forced_height, shrink_to_fit ? shrink_flag : 0);
    Element::LayoutState& state = kept(e);
    // The subtree still stands as this key left it, so there is nothing to do. This is stricter
    // than the list in measured, which says only how large the box would be.
    if (state.laid_valid && state.laid == key) return;
    const size_t frame = absolute_frames.size() - 1;
    const size_t placed = absolute_frames[frame].children.size();
    Element::LayoutState::Room room;
    // room comes back filled with the resolved sizes, for the comparison at the next call.
    if (lay_out_box(e, cb_width, cb_height, forced_width, forced_height, shrink_to_fit, key.flags & ~shrink_flag, room))
        ++box_layouts;
    // Absolute boxes inside placed by a container outside: laid out again
    // every time, as that container places what this layout finds.
    if (absolute_frames[frame].children.size() != placed) return;
    // lay_out_box has cleared the mark through touch, so it is set only here, after the whole
    // subtree is in place.
    state.laid = key;
    state.laid_room = room;
    state.laid_valid = true;
    // The box is stored once per key, as a copy, since e.layout.box changes with the next layout.
    for (const Element::LayoutState::Measured& m : state.measured)
        if (m.key == key) return;
    state.measured.push_back({key, e.layout.box});
}

// Answers the size alone. When it comes from the kept list, the subtree may still be arranged for
// another room, so a caller that needs the positions inside must call layout_box afterwards.
Box LayoutEngine::measure_box(Element& e, float cb_width, float cb_height, float forced_width, float forced_height,
                              bool shrink_to_fit) {
    const Key key = key_of(e, cb_width, cb_height, forced_width, forced_height, shrink_to_fit ? shrink_flag : 0);
    for (const Element::LayoutState::Measured& m : kept(e).measured)
        if (m.key == key) return m.box;
    layout_box(e, cb_width, cb_height, forced_width, forced_height, shrink_to_fit);
    return e.layout.box;
}

// Works through a fixed order: width, definite height, children, final height, scroll bars,
// absolute boxes. Each step reads what the one before has settled. Answers false when the subtree
// could be kept and only the box itself was brought up to date.
bool LayoutEngine::lay_out_box(Element& e, float cb_width, float cb_height, float forced_width, float forced_height,
                               bool shrink_to_fit, unsigned flags, Element::LayoutState::Room& room) {
    Edges edges = resolve_edges(e, cb_width);
    bool border_box = keyword(e, PropertyId::BoxSizing) == static_cast<int>(Style::BoxSizing::BorderBox);
    float frame_x = edges.border[L] + edges.border[R] + edges.padding[L] + edges.padding[R];
    float frame_y = edges.border[T] + edges.border[B] + edges.padding[T] + edges.padding[B];
    // With box-sizing border-box a width of 200 with 30 of border and padding leaves 170 for the
    // content; otherwise the 200 are the content.
    auto to_content = [&](float specified, float frame) { return border_box ? specified - frame : specified; };

    // Width.
    Vector2f intrinsic;
    float ratio = 0;
    float content_width;
    const Property* width = e.GetProperty(PropertyId::Width);
    if (forced_width >= 0) {
        // Forced sizes are border-box sizes, whatever box-sizing says.
        content_width = forced_width - frame_x;
    } else if (!is_auto(width) && !(width->unit == Unit::PERCENT && cb_width < 0)) {
        // A percentage of an indefinite width does not come here but counts as automatic.
        content_width = to_content(ResolveLength(e, PropertyId::Width, cb_width, 0), frame_x);
    } else if (intrinsic_size(e, intrinsic, ratio) && (intrinsic.x >= 0 || ratio > 0)) {
        const Property* h = e.GetProperty(PropertyId::Height);
        bool height_set = forced_height >= 0 || (!is_auto(h) && !(h->unit == Unit::PERCENT && cb_height < 0));
        float given_height = forced_height >= 0 ? forced_height - frame_y
                                                : to_content(ResolveLength(e, PropertyId::Height, cb_height, 0), frame_y);
        // A drawn box with a set height follows its ratio: 50 high at a ratio of 2 is 100 wide.
        // Otherwise its natural width serves.
        content_width = height_set && ratio > 0 ? given_height * ratio : std::max(0.0f, intrinsic.x);
    } else {
        // An automatic width fills the room that margins, borders and paddings leave.
        float available = cb_width - edges.margin[L] - edges.margin[R] - frame_x;
        if (shrink_to_fit) {
            float preferred = max_content_width(e, cb_width, cb_height);
            // Shrinking to fit takes the content's widest line as far as there is room: content of
            // 120 in 300 gives 120, content of 500 gives 300.
            content_width = std::min(preferred, std::max(0.0f, available));
        } else {
            content_width = available;
        }
    }
    // A forced width was settled by the caller and passes without the minimum and maximum.
    if (forced_width < 0) {
        float min_w = to_content(ResolveLength(e, PropertyId::MinWidth, cb_width, 0), frame_x);
        float max_w = keyword(e, PropertyId::MaxWidth) == 0
                          ? huge_width
                          : to_content(ResolveLength(e, PropertyId::MaxWidth, cb_width, huge_width), frame_x);
        // The minimum is applied last and so wins over a smaller maximum.
        content_width = std::max(min_w, std::min(content_width, max_w));
    }
    content_width = std::max(0.0f, content_width);

    // Height, when definite.
    float content_height = -1;
    const Property* height = e.GetProperty(PropertyId::Height);
    if (forced_height >= 0) content_height = forced_height - frame_y;
    else if (!is_auto(height) && !(height->unit == Unit::PERCENT && cb_height < 0))
        content_height = std::max(0.0f, to_content(ResolveLength(e, PropertyId::Height, cb_height, 0), frame_y));
    // Against an indefinite room a % minimum falls back to 0 and a % maximum to no limit.
    float min_h = to_content(ResolveLength(e, PropertyId::MinHeight, cb_height, 0), frame_y);
    float max_h = keyword(e, PropertyId::MaxHeight) == 0
                      ? huge_width
                      : to_content(ResolveLength(e, PropertyId::MaxHeight, cb_height, huge_width), frame_y);
    if (content_height >= 0 && forced_height < 0) content_height = std::max(min_h, std::min(content_height, max_h));

    // What follows reads only these: a subtree laid out for the same is kept.
    room = {content_width, content_height, min_h, max_h, {}, flags};
    // The edges are part of the comparison because the children's places start from them.
    for (int i = 0; i < 4; ++i) {
        room.edges[i] = edges.margin[i];
        room.edges[4 + i] = edges.border[i];
        room.edges[8 + i] = edges.padding[i];
    }
    // A block's children read its height only through % heights inside
    // (and through the bars it may show).
    bool positioned = position_of(e) != Style::Position::Static && &e != &document;
    const bool scroller = IsScrollContainer(e);
    // The flow-child test is there because a definite height keeps the bottom margin from
    // collapsing, and positioned boxes are left out because their absolute boxes read the height.
    const bool height_unread = (facts(e) & block_box) && !(flags & flow_child_flag) && !positioned &&
                               !(scroller && may_show_bars(e)) && !(subtree_facts(e) & heights_inside);
    // Makes rooms that differ only in height compare equal: a block forced to 40 and then to 60
    // keeps its children as they are.
    if (height_unread) room.height = -1;
    // What a scroll container holds scrolls: it does not hold up the
    // automatic minimum of the flex items around it, which lay out nothing
    // inside it.
    const bool collapsed = scrollers_collapse > 0 && scroller;
    // A box that only clips places its content as it does outside a measurement.
    const bool scrolls_here = scroller && !collapsed && (probe_depth == 0 || !may_show_bars(e));
    Box& box = e.layout.box;
    // The key may differ while the resolved sizes are the same, so the subtree can be kept more
    // often than the check in layout_box alone allows.
    if (e.layout.laid_valid && e.layout.laid_room == room) {
        if (height_unread) {
            // laid_used is the content height that the kept layout came to, so the automatic
            // height can be clamped anew without visiting the children. A collapsed container
            // counts as having none.
            float used = collapsed && content_height < 0 ? 0 : e.layout.laid_used;
            box.content.y = std::max(0.0f, content_height >= 0 ? content_height : std::max(min_h, std::min(used, max_h)));
            if (scrolls_here) {
                float bar_w = 0, bar_h = 0;
                layout_scrollbars(e, content_width, box.content.y, bar_w, bar_h);
            } else {
                e.layout.client_size = e.layout.scroll_size = box.GetSize(BoxArea::Padding);
            }
        }
        return false;
    }

    // Written before the children are laid out, because the flows read the content corner from
    // these edges.
    for (int i = 0; i < 4; ++i) {
        box.edges[0][i] = edges.margin[i];
        box.edges[1][i] = edges.border[i];
        box.edges[2][i] = edges.padding[i];
    }
    // Opened before the children, so that absolute boxes anywhere below, up to the next positioned
    // box, are entered here.
    if (positioned) absolute_frames.push_back({&e, {}});

    float used_height = 0;
    // Nothing inside is laid out, so the old arrangement must not pass for a valid one.
    if (collapsed) touch(e);
    else used_height = layout_children(e, content_width, content_height);
    // Remembered for the branch above that keeps the subtree and needs this height again.
    e.layout.laid_used = used_height;
    if (content_height < 0 && intrinsic_size(e, intrinsic, ratio)) {
        // An image with a width of 100 and a ratio of 2 gets at least 50. Without a given width
        // its natural height is used.
        used_height = std::max(used_height, ratio > 0 && !is_auto(width) ? content_width / ratio : intrinsic.y);
    }
    // A definite height was clamped further up. An automatic one is clamped here: content of 500
    // under a maximum of 300 gives 300, and the rest can only scroll or stick out.
    float final_height = content_height >= 0 ? content_height : std::max(min_h, std::min(used_height, max_h));
    box.content = {content_width, std::max(0.0f, final_height)};

    // Scroll containers: bars take room from the content; lay out again once.
    if (scrolls_here) {
        float bar_w = 0, bar_h = 0;
        // Judges the need for bars from the content as laid out over the full width.
        layout_scrollbars(e, content_width, final_height, bar_w, bar_h);
        if (bar_w > 0 || bar_h > 0) {
            float inner_height = content_height >= 0 ? content_height - bar_h : -1;
            // A bar 16 wide in a box of 300 leaves 284, where text wraps differently and may
            // become higher.
            used_height = layout_children(e, std::max(0.0f, content_width - bar_w), inner_height);
            // With an automatic height the horizontal bar is added to the content's, so that it
            // does not cover the last line.
            if (content_height < 0) box.content.y = std::max(min_h, std::min(used_height + bar_h, max_h));
            float again_w = 0, again_h = 0;
            // Brings the scroll range up to date with the second layout. The room it answers is
            // not used, so the bars cannot set off a third one.
            layout_scrollbars(e, content_width, box.content.y, again_w, again_h);
        }
    } else {
        // Measuring or not: a box without scrolling lays out the same.
        scrollbar(e, true, false);
        scrollbar(e, false, false);
        e.layout.scroll_x = e.layout.scroll_y = false;
        e.layout.scroll = {};
        Vector2f padding = box.GetSize(BoxArea::Padding);
        // Equal client and scroll sizes leave a scroll range of 0.
        e.layout.client_size = padding;
        e.layout.scroll_size = padding;
    }

    if (positioned) {
        // The frame stays open: absolute boxes inside absolute boxes join it.
        layout_absolute(absolute_frames.size() - 1);
        // Taken off only after the absolute boxes are placed, since those may hold further
        // absolute boxes that join this frame.
        absolute_frames.pop_back();
    }
    return true;
}

// Lays out the content in a room of the given size; a height of -1 means indefinite. It does not
// change the box's own size, so it can run several times for one box, and the last call decides
// where the children stay.
float LayoutEngine::layout_children(Element& e, float content_width, float content_height) {
    touch(e);
    Style::Display d = display_of(e);
    if (d == Style::Display::Flex || d == Style::Display::InlineFlex) {
        float used_width = content_width;
        return layout_flex(e, content_width, content_height, used_width);
    }
    return layout_flow(e, content_width, content_height);
}

// Block and inline flow; answers the content height used.
float LayoutEngine::layout_flow(Element& e, float content_width, float content_height) {
    const Box& box = e.layout.box;
    // Children's origins count from the corner of the border box, so the content starts after the
    // border and the padding.
    float left = box.edges[1][L] + box.edges[2][L];
    float top = box.edges[1][T] + box.edges[2][T];
    float cursor = 0;
    // One builder serves the whole box: blocks between the texts close its line and move it down,
    // and the results of all lines are read at the end.
    LineBuilder lines(e, content_width, left, top, measured_texts);
    // Inline elements and texts, whose boxes come from what they hold.
    std::vector<Element*> inline_elements;

    // Flattens nested inline elements into one sequence of words and boxes, so that lines can
    // break anywhere inside them. It gets itself as an argument because a lambda cannot name
    // itself. Elements enter inline_elements before what they hold, an order the placing below
    // depends on.
    auto visit_inline = [&](auto& self, Element& child) -> void {
        if (display_of(child) == Style::Display::None) {
            hide_subtree(child);
            return;
        }
        if (IsText(child)) {
            child.layout.fragments.clear();
            inline_elements.push_back(&child);
            lines.add_text(child, static_cast<ElementText&>(child).GetText());
            return;
        }
        if (is_absolute(child)) {
            // Notes where the box would have stood in the flow, for an axis on which no inset is
            // given.
            absolute_frames.back().children.push_back({&child, {left, top + cursor}});
            return;
        }
        if (child.GetTagName() == "br") {
            child.layout.box = Box();
            inline_elements.push_back(&child);
            lines.line_break(child);
            return;
        }
        if (display_of(child) == Style::Display::Inline) {
            // An inline element adds no item of its own; its rectangle is put together later from
            // its children's pieces.
            inline_elements.push_back(&child);
            Edges edges = resolve_edges(child, content_width);
            child.layout.box = Box();
            for (int i = 0; i < 4; ++i) {
                child.layout.box.edges[0][i] = edges.margin[i];
                child.layout.box.edges[1][i] = edges.border[i];
                child.layout.box.edges[2][i] = edges.padding[i];
            }
            for (int i = 0; i < child.GetNumChildren(); ++i) self(self, *child.GetChild(i));
            return;
        }
        // inline-block and inline-flex
        layout_box(child, content_width, content_height, -1, -1, true);
        // The line reserves the margin box, while the origin set later refers to the border box.
        Vector2f outer = child.layout.box.GetSize(BoxArea::Margin);
        inline_elements.push_back(&child);
        // On the baseline of its last line; without one (or when it scrolls) its bottom margin edge.
        float ascent = outer.y;
        if (child.layout.baseline >= 0 && !IsScrollContainer(child))
            ascent = child.layout.box.edges[0][T] + child.layout.baseline;
        // The baseline of the box is counted from its border box, so its top margin was added
        // above to fit the line's margin-box height.
        lines.add_box(child, outer.x, outer.y, ascent);
    };

    // Vertical margins of adjacent blocks collapse, and so do those of the
    // first and last child with this box's own when nothing (border,
    // padding, inline content, a formatting context of its own) parts them.
    bool may_collapse = block_flow_child == &e && display_of(e) == Style::Display::Block && &e != &document &&
                        !IsScrollContainer(e);
    // Cleared at once: layouts further down would otherwise take the mark for their own.
    block_flow_child = nullptr;
    bool collapse_top = may_collapse && box.edges[1][T] == 0 && box.edges[2][T] == 0;
    // A definite height holds the last child's margin inside, so the collapse at the bottom needs
    // an automatic height, besides no border or padding there.
    bool collapse_bottom = may_collapse && content_height < 0 && box.edges[1][B] == 0 && box.edges[2][B] == 0;
    // Reset at the start of each layout, because the parent adds these to its own margins and must
    // not find values from an earlier one.
    e.layout.collapsed_top = e.layout.collapsed_bottom = {};
    e.layout.baseline = -1;
    MarginRun pending;  // bottom margins waiting below the last block
    bool started = false;   // anything in flow placed yet
    float line_start = top;  // where the open lines begin
    size_t placed_count = 0;
    // Closes the open line and tells whether anything came of it, be it an item or just a blank
    // line that moved the y. Margins of the blocks on both sides collapse only when nothing did.
    auto inline_since_block = [&] {
        float y = lines.finish();
        return lines.placed.size() != placed_count || y != line_start;
    };

    for (int i = 0; i < e.GetNumChildren(true); ++i) {
        Element& child = *e.GetChild(i);
        // Bars are the box's own children but are placed by PlaceScrollbars.
        if (is_scrollbar(child)) continue;
        if (display_of(child) == Style::Display::None) {
            hide_subtree(child);
            continue;
        }
        if (IsText(child) || is_inline_level(child) || child.GetTagName() == "br") {
            visit_inline(visit_inline, child);
            continue;
        }
        if (is_absolute(child)) {
            absolute_frames.back().children.push_back({&child, {left, top + cursor + pending.size()}});
            continue;
        }
        if (inline_since_block()) {
            // finish answers in border-box coordinates, while the cursor counts from the content's
            // top.
            cursor = lines.finish() - top;
            if (lines.last_baseline >= 0) e.layout.baseline = lines.last_baseline;
            // The waiting margin went into line_start when the lines began, so it must not count a
            // second time.
            pending = {};
            started = true;
        }
        // Marks the child for key_of and for its own layout_flow, which may then let margins
        // through. The mark holds for this one call.
        block_flow_child = &child;
        layout_box(child, content_width, content_height, -1, -1, false);
        block_flow_child = nullptr;
        Box& cb = child.layout.box;
        float outer_width = cb.GetSize(BoxArea::Margin).x;
        float margin_left = cb.edges[0][L];
        Edges edges = resolve_edges(child, content_width);
        // A block with an automatic width and no maximum fills the room already, so automatic
        // margins have nothing to share.
        if (!is_auto(child.GetProperty(PropertyId::Width)) || keyword(child, PropertyId::MaxWidth) != 0) {
            float free = content_width - outer_width;
            // A block 100 wide in a room of 300 has 200 free: two automatic margins put 100 on its
            // left, a left one alone moves it to the right edge.
            if (edges.margin_auto[L] && edges.margin_auto[R]) margin_left += free / 2;
            else if (edges.margin_auto[L]) margin_left += free;
        }
        // Joins the bottom margin above, this block's top margin and what its first children let
        // through: 20, 12 and 30 leave a single gap of 30.
        MarginRun run = pending;
        run.add(cb.edges[0][T]);
        run.add(child.layout.collapsed_top);
        if (!started && collapse_top) {
            // The first block's margin moves outside this box: it is reported to the parent, and
            // the block itself starts at the top edge.
            e.layout.collapsed_top = run.pair();
            run = {};
        }
        float y = cursor + run.size();
        child.layout.origin = {left + margin_left, top + y};
        // Shifts only the origin. The cursor goes on from the unshifted place, so the blocks below
        // do not move along.
        apply_relative(child, content_width, content_height);
        if (child.layout.baseline >= 0) e.layout.baseline = y + top + child.layout.baseline;
        cursor = y + cb.GetSize(BoxArea::Border).y;
        pending = {};
        pending.add(cb.edges[0][B]);
        // Margins let through at the child's bottom wait together with its own for the next block.
        pending.add(child.layout.collapsed_bottom);
        started = true;
        // Inline content after this block would start below the waiting margin, so the lines begin
        // there; line_start is kept to see later whether they moved.
        line_start = top + cursor + pending.size();
        lines.move_to(line_start);
        placed_count = lines.placed.size();
    }
    float end;
    // An empty box also comes this way: finish answers its top, so the height used is 0.
    if (inline_since_block() || !started) {
        end = lines.finish();
        if (lines.last_baseline >= 0) e.layout.baseline = lines.last_baseline;
    } else if (collapse_bottom) {
        // The last margin is left out of the height and handed to the parent instead. In the other
        // case it counts as part of the content.
        end = top + cursor;
        e.layout.collapsed_bottom = pending.pair();
    } else {
        end = top + cursor + pending.size();
    }

    // Place the inline content: texts get fragments, boxes an origin, and
    // inline elements the union of what they hold.
    std::unordered_map<Element*, Rect> rects;
    for (const auto& p : lines.placed) {
        Rect piece{p.x, p.y, p.width, p.height};
        if (p.is_text) {
            TextFragment fragment{p.text, {p.x, p.y}, p.width, p.baseline};
            p.element->layout.fragments.push_back(std::move(fragment));
        } else {
            Box& b = p.element->layout.box;
            // The line placed the margin box; stepping in by the margins gives the border box.
            piece = {p.x + b.edges[0][L], p.y + b.edges[0][T], b.GetSize(BoxArea::Border).x,
                     b.GetSize(BoxArea::Border).y};
        }
        // A text broken over three lines has three pieces, and its rectangle grows to enclose them
        // all.
        auto [it, fresh] = rects.try_emplace(p.element, piece);
        if (!fresh) {
            Rect& r = it->second;
            float x1 = std::max(r.x + r.w, piece.x + piece.w), y1 = std::max(r.y + r.h, piece.y + piece.h);
            r.x = std::min(r.x, piece.x);
            r.y = std::min(r.y, piece.y);
            r.w = x1 - r.x;
            r.h = y1 - r.y;
        }
    }
    // Inline elements: union of their children, innermost first.
    for (auto it = inline_elements.rbegin(); it != inline_elements.rend(); ++it) {
        Element* el = *it;
        if (IsText(*el) || rects.count(el) || display_of(*el) != Style::Display::Inline) continue;
        bool any = false;
        Rect r;
        for (int i = 0; i < el->GetNumChildren(); ++i) {
            auto found = rects.find(el->GetChild(i));
            if (found == rects.end()) continue;
            const Rect& c = found->second;
            if (!any) r = c;
            else {
                float x1 = std::max(r.x + r.w, c.x + c.w), y1 = std::max(r.y + r.h, c.y + c.h);
                r.x = std::min(r.x, c.x), r.y = std::min(r.y, c.y), r.w = x1 - r.x, r.h = y1 - r.y;
            }
            any = true;
        }
        // An element with nothing placed in it gets an empty rectangle, so that lookups for its
        // children find an entry.
        rects[el] = r;
    }
    for (Element* el : inline_elements) {
        // An element without a piece, such as an empty text, gets an empty place at the end of the
        // content.
        Rect r = rects.count(el) ? rects[el] : Rect{left, end, 0, 0};
        Element* parent = el->GetParentNode();
        // A child of a nested inline element is placed relative to that element's rectangle, and a
        // direct child relative to the container's border box.
        Vector2f base = parent == &e ? Vector2f{0, 0} : Vector2f{rects[parent].x, rects[parent].y};
        if (IsText(*el) || display_of(*el) == Style::Display::Inline || el->GetTagName() == "br") {
            el->layout.box = Box();
            el->layout.box.content = {r.w, r.h};
        }
        el->layout.origin = {r.x - base.x, r.y - base.y};
        // Fragments were placed in the container's coordinates and now become relative to their
        // text, so a text can be moved by its origin alone.
        for (TextFragment& f : el->layout.fragments) {
            f.position.x -= r.x;
            f.position.y -= r.y;
        }
        if (!IsText(*el) && display_of(*el) != Style::Display::Inline) apply_relative(*el, content_width, content_height);
    }
    return end - top;
}

// One flex line; answers the content height used.
float LayoutEngine::layout_flex(Element& e, float content_width, float content_height, float& used_width) {
    const Box& box = e.layout.box;
    float left = box.edges[1][L] + box.edges[2][L];
    float top = box.edges[1][T] + box.edges[2][T];
    // 1 and 3 are the reversed directions, and everything up to 1, unset included, is a row.
    int dir = keyword(e, PropertyId::FlexDirection);
    bool row = dir <= 1;
    bool reverse = dir == 1 || dir == 3;
    // The main size is the one along the line. Either may be -1 for indefinite; in a column this
    // is usual for the main size.
    float main_size = row ? content_width : content_height;
    float cross_size = row ? content_height : content_width;
    // Laid out at the probe's huge width for its max-content width: that
    // width is no space to fill, so nothing grows, is justified or is
    // aligned into it, and the items keep their own sizes.
    if (main_size >= huge_width) main_size = -1;
    const bool fit_cross = cross_size >= huge_width;
    if (fit_cross) cross_size = -1;
    // % gaps refer to the main size and count as 0 while it is indefinite.
    float gap = ResolveLength(e, row ? PropertyId::ColumnGap : PropertyId::RowGap, std::max(0.0f, main_size), 0);
    e.layout.baseline = -1;

    struct Item {
        Element* element;
        // base, size, min and max are border-box sizes along the line, with the margins held apart
        // in margins because they neither grow nor shrink.
        float base = 0, size = 0, min = 0, max = huge_width, margins = 0, grow = 0, shrink = 1;
        // Margin-box size across the line.
        float cross = 0;
        bool frozen = false;
        bool min_known = true;  // false: the automatic minimum, found only when shrinking
        bool content_sized = false;  // the base is the content's size, not a basis or a size given
        Box box = {};  // at its main size, before any stretch
    };
    std::vector<Item> items;
    // Lays a text item out at a width; answers the size of its lines.
    auto lay_text = [&](Element& text, float width) {
        text.layout.fragments.clear();
        // Starts at 0, 0, so the fragments are relative to the text itself and need no shifting
        // later. The style of wrapping and alignment is that of the flex container.
        LineBuilder lines(e, width, 0, 0, measured_texts);
        lines.add_text(text, static_cast<ElementText&>(text).GetText());
        float h = lines.finish();
        float w = 0;
        for (const auto& p : lines.placed) {
            w = std::max(w, p.x + p.width);
            text.layout.fragments.push_back({p.text, {p.x, p.y}, p.width, p.baseline});
        }
        text.layout.box = Box();
        text.layout.box.content = {w, h};
        text.layout.baseline = lines.last_baseline;
        return Vector2f{w, h};
    };
    for (int i = 0; i < e.GetNumChildren(true); ++i) {
        Element& child = *e.GetChild(i);
        if (is_scrollbar(child)) continue;
        if (display_of(child) == Style::Display::None) {
            hide_subtree(child);
            continue;
        }
        if (is_absolute(child)) {
            // A flex container's absolute children have the content corner as their place in the
            // flow.
            absolute_frames.back().children.push_back({&child, {left, top}});
            continue;
        }
        if (IsText(child)) {
            // Text straight inside a flex container is an anonymous item
            // that wraps: max-content wide, never narrower than its longest word.
            Vector2f widest = lay_text(child, huge_width);
            // At a width of 0 every word stands alone, so the widest line is the longest word.
            Vector2f narrowest = lay_text(child, 0);
            // In a column this call comes last, so the fragments it leaves are the final ones. In
            // a row the text is laid out once more at its settled width further down.
            Vector2f own = row ? widest : lay_text(child, cross_size >= 0 ? cross_size : huge_width);
            float base = row ? own.x : own.y;
            items.push_back({&child, base, base, row ? narrowest.x : own.y, huge_width, 0, 0, 1, row ? own.y : own.x});
            items.back().min_known = true;
            continue;
        }
        Item item{&child};
        Edges edges = resolve_edges(child, content_width);
        item.margins = row ? edges.margin[L] + edges.margin[R] : edges.margin[T] + edges.margin[B];
        const Property* grow = child.GetProperty(PropertyId::FlexGrow);
        const Property* shrink = child.GetProperty(PropertyId::FlexShrink);
        item.grow = grow ? grow->Get<float>() : 0;
        item.shrink = shrink ? shrink->Get<float>() : 1;
        const Property* basis = child.GetProperty(PropertyId::FlexBasis);
        const Property* main_property = child.GetProperty(row ? PropertyId::Width : PropertyId::Height);
        bool border_box = keyword(child, PropertyId::BoxSizing) == static_cast<int>(Style::BoxSizing::BorderBox);
        float frame = row ? edges.border[L] + edges.border[R] + edges.padding[L] + edges.padding[R]
                          : edges.border[T] + edges.border[B] + edges.padding[T] + edges.padding[B];
        // Brings a given size to the border box: 100 with 20 of border and padding is 120, unless
        // box-sizing already includes them.
        auto to_border = [&](float v) { return border_box ? v : v + frame; };
        // The starting size comes from flex-basis, else from the width or height given, else from
        // the content. A percentage of an indefinite line counts as not given.
        if (!is_auto(basis) && !(basis->unit == Unit::PERCENT && main_size < 0)) {
            item.base = to_border(ResolveLength(child, PropertyId::FlexBasis, main_size, 0));
        } else if (!is_auto(main_property) && !(main_property->unit == Unit::PERCENT && main_size < 0)) {
            item.base = to_border(ResolveLength(child, row ? PropertyId::Width : PropertyId::Height, main_size, 0));
        } else if (row) {
            // Shrunk to fit, so an item wider than the line is cut to the line's room here;
            // content_sized remembers this for the automatic minimum.
            item.base = measure_box(child, content_width, content_height, -1, -1, true).GetSize(BoxArea::Border).x;
            item.content_sized = true;
        } else {
            // The item's height is asked for with no height to refer to, at the full width of the
            // column.
            item.base = measure_box(child, content_width, -1, -1, -1, false).GetSize(BoxArea::Border).y;
            item.content_sized = true;
        }
        PropertyId min_id = row ? PropertyId::MinWidth : PropertyId::MinHeight;
        PropertyId max_id = row ? PropertyId::MaxWidth : PropertyId::MaxHeight;
        item.min = to_border(ResolveLength(child, min_id, main_size, 0));
        if (item.min <= frame && !border_box) item.min = frame;
        // min-width / min-height auto: the content's size, unless the item scrolls.
        item.min_known = !is_auto(child.GetProperty(min_id)) || IsScrollContainer(child);
        item.max = keyword(child, max_id) == 0 ? huge_width : to_border(ResolveLength(child, max_id, main_size, huge_width));
        // Clamped before anything is shared out, so the free room is reckoned from sizes the items
        // may really have.
        item.size = std::max(item.min, std::min(item.base, item.max));
        items.push_back(item);
    }

    // Grow or shrink to the line.
    float used = gap * (items.empty() ? 0 : static_cast<float>(items.size() - 1));
    for (const Item& item : items) used += item.size + item.margins;
    if (main_size >= 0) {
        // The automatic minimum takes a layout of its own, so it is worked out only when the items
        // do not fit. While they fit it cannot matter, as nothing shrinks.
        if (used > main_size + 0.01f)
            for (Item& item : items)
                if (!item.min_known) {
                    // A basis or a size given caps the content's minimum; a
                    // base the line's room cut short does not, or the item
                    // would shrink below its content, over its neighbours.
                    item.min = automatic_minimum(*item.element, row, content_width);
                    // An item given 100 px with content of 150 may be pressed no further than 100,
                    // not 150.
                    if (!item.content_sized) item.min = std::min(item.min, item.base);
                    item.min = std::min(item.min, item.max);
                    // An item whose base was cut short is raised to its minimum again, and the
                    // others then have to give up more.
                    item.size = std::max(item.size, item.min);
                    item.min_known = true;
                }
        // Shares the free room in rounds. Growing by the factors 1 and 3, two items of 100 in a
        // line of 300 become 125 and 175. Shrinking goes by factor times base: 200 and 100 in a
        // line of 240 give up 40 and 20.
        for (int round = 0; round < 4; ++round) {
            float free = main_size - gap * (items.empty() ? 0 : static_cast<float>(items.size() - 1));
            for (const Item& item : items) free -= item.size + item.margins;
            if (std::abs(free) < 0.01f) break;
            float weights = 0;
            for (const Item& item : items)
                if (!item.frozen) weights += free > 0 ? item.grow : item.shrink * item.base;
            // Nobody can take a share, so the room stays free or the line stays overfull.
            if (weights <= 0) break;
            bool clamped = false;
            for (Item& item : items) {
                if (item.frozen) continue;
                float weight = free > 0 ? item.grow : item.shrink * item.base;
                float target = item.size + free * weight / weights;
                float limited = std::max(item.min, std::min(target, item.max));
                // An item stopped by its limit leaves the sharing. What it could not take shows up
                // as free room in the next round and goes to the others.
                if (limited != target) item.frozen = clamped = true;
                item.size = std::max(0.0f, limited);
            }
            if (!clamped) break;
        }
        // Counted again from the final sizes, as justify-content works with what is left.
        used = gap * (items.empty() ? 0 : static_cast<float>(items.size() - 1));
        for (const Item& item : items) used += item.size + item.margins;
    }

    // Lay the items out at their main size; stretch decides the cross size.
    // An item that stretches is only measured here: its layout comes next.
    int align = keyword(e, PropertyId::AlignItems);
    const bool stretch = align == static_cast<int>(Style::AlignItems::Stretch);
    // Only an automatic cross size can stretch. Text items keep the size of their lines.
    auto stretches = [&](const Element& child) {
        return stretch && !IsText(child) && is_auto(child.GetProperty(row ? PropertyId::Height : PropertyId::Width));
    };
    float line_cross = 0;
    for (Item& item : items) {
        Element& child = *item.element;
        if (IsText(child)) {
            // The width may have changed since the first measurement, and with it the number of
            // lines.
            if (row) item.cross = lay_text(child, item.size).y;
            line_cross = std::max(line_cross, item.cross);
            continue;
        }
        // The main size is forced, the cross size left to the item, to learn how much it needs.
        const float forced_width = row ? item.size : -1, forced_height = row ? -1 : item.size;
        // A column whose width is only being probed has no width to fill, so its items take their
        // content's.
        const bool shrink = !row && fit_cross;
        if (stretches(child)) {
            item.box = measure_box(child, content_width, content_height, forced_width, forced_height, shrink);
        } else {
            layout_box(child, content_width, content_height, forced_width, forced_height, shrink);
            item.box = child.layout.box;
        }
        item.cross = row ? item.box.GetSize(BoxArea::Margin).y : item.box.GetSize(BoxArea::Margin).x;
        line_cross = std::max(line_cross, item.cross);
    }
    // A definite cross size stands in place of the largest item, which may then stick out.
    if (cross_size >= 0) line_cross = cross_size;
    if (stretch) {
        for (Item& item : items) {
            Element& child = *item.element;
            if (!stretches(child)) continue;
            const Box& b = item.box;
            float margins = row ? b.edges[0][T] + b.edges[0][B] : b.edges[0][L] + b.edges[0][R];
            float stretched = std::max(0.0f, line_cross - margins);
            if (row) layout_box(child, content_width, content_height, item.size, stretched, false);
            else layout_box(child, content_width, content_height, stretched, item.size, false);
            item.cross = line_cross;
        }
    }

    // Main-axis positions by justify-content, then the cross position.
    float free = main_size >= 0 ? main_size - used : 0;
    int justify = keyword(e, PropertyId::JustifyContent);
    float start = 0, between = gap;
    size_t n = items.size();
    // Nothing is shared out when the items overflow; they then begin at the start of the line.
    if (free > 0 && n > 0) {
        // With 60 px free and three items, space-between adds 30 to each gap, space-around starts
        // at 10 and adds 20, and space-evenly starts at 15 and adds 15.
        switch (static_cast<Style::JustifyContent>(justify)) {
        case Style::JustifyContent::FlexEnd: start = free; break;
        case Style::JustifyContent::Center: start = free / 2; break;
        case Style::JustifyContent::SpaceBetween: between += n > 1 ? free / (n - 1) : 0; break;
        case Style::JustifyContent::SpaceAround: start = free / n / 2, between += free / n; break;
        case Style::JustifyContent::SpaceEvenly: start = free / (n + 1), between += free / (n + 1); break;
        default: break;
        }
    }
    float line_main = main_size >= 0 ? main_size : used;
    float pos = start;
    for (Item& item : items) {
        Element& child = *item.element;
        const Box& b = child.layout.box;
        float margin_before = row ? b.edges[0][L] : b.edges[0][T];
        float border_main = row ? b.GetSize(BoxArea::Border).x : b.GetSize(BoxArea::Border).y;
        float main_offset = pos + margin_before;
        // Mirrors the place along the line: an item 100 long at offset 0 of a 300 line goes to
        // 200. The order of the walk stays the same.
        if (reverse) main_offset = line_main - main_offset - border_main;
        float cross_outer = row ? b.GetSize(BoxArea::Margin).y : b.GetSize(BoxArea::Margin).x;
        float cross_offset = 0;
        if (align == static_cast<int>(Style::AlignItems::FlexEnd)) cross_offset = line_cross - cross_outer;
        else if (align == static_cast<int>(Style::AlignItems::Center)) cross_offset = (line_cross - cross_outer) / 2;
        cross_offset += row ? b.edges[0][T] : b.edges[0][L];
        child.layout.origin = row ? Vector2f{left + main_offset, top + cross_offset}
                                  : Vector2f{left + cross_offset, top + main_offset};
        // Works on the origin just set, so it has to come after it and only once per layout.
        if (!IsText(child)) apply_relative(child, content_width, content_height);
        // The container takes the baseline of its first item that has one.
        if (e.layout.baseline < 0 && child.layout.baseline >= 0)
            e.layout.baseline = child.layout.origin.y + child.layout.baseline;
        // Goes by the settled size and not by the shifted origin, so a relative offset does not
        // move the items behind.
        pos += item.size + item.margins + between;
    }
    used_width = row ? used : line_cross;
    // In a column the height used is the definite height if there is one, else the sum of items,
    // margins and gaps.
    return row ? line_cross : line_main;
}

// Answers the width the content would take without any wrapping, or with every possible break for
// the minimum, from the kept sizes where possible.
float LayoutEngine::max_content_width(Element& e, float cb_width, float cb_height, bool minimum) {
    // A measurement inside another is the same.
    const Key key = size_key(e, cb_width, cb_height, minimum ? min_content_flag : content_width_flag);
    return kept_size(e, key, [&] { return work_out_content_width(e, cb_width, cb_height, minimum); });
}

float LayoutEngine::work_out_content_width(Element& e, float cb_width, float cb_height, bool minimum) {
    // Lay out at a huge width (no width for the min-content width: every
    // break taken) and take the widest line or child.
    Vector2f intrinsic;
    float ratio = 0;
    // A drawn element with a natural width needs no trial layout.
    if (intrinsic_size(e, intrinsic, ratio) && intrinsic.x >= 0) return intrinsic.x;
    // While this is above 0, boxes that may show bars do not decide on them, because the trial
    // sizes would call for bars that the final layout may not need.
    ++probe_depth;
    Box saved = e.layout.box;
    // A positioned box contains its absolute boxes: the probe's go to a
    // frame of its own that is dropped, not to an outer container.
    const bool positioned = position_of(e) != Style::Position::Static && &e != &document;
    if (positioned) absolute_frames.push_back({&e, {}});
    // This leaves the children arranged for the trial width. touch has marked the box as not laid
    // out, so the real layout has to follow before the places are read.
    layout_children(e, minimum ? 0.0f : huge_width, cb_height);
    if (positioned) absolute_frames.pop_back();
    float widest = 0;
    const Box& box = e.layout.box;
    // The trial layout put the same offset in front of the children, so subtracting it cancels out
    // whatever edges the box holds at this moment.
    float left = box.edges[1][L] + box.edges[2][L];
    for (int i = 0; i < e.GetNumChildren(true); ++i) {
        Element& child = *e.GetChild(i);
        if (is_scrollbar(child)) continue;
        if (display_of(child) == Style::Display::None || is_absolute(child)) continue;
        float right;
        if (IsText(child)) {
            right = child.layout.origin.x;
            // A fragment's width leaves out the space behind its last word, so trailing space does
            // not widen the box.
            for (const TextFragment& f : child.layout.fragments)
                right = std::max(right, child.layout.origin.x + f.position.x + f.width);
        } else if (is_inline_level(child) || display_of(e) == Style::Display::Flex ||
                   display_of(e) == Style::Display::InlineFlex) {
            // These were laid out at their own width, so their right margin edge can be read off.
            right = child.layout.origin.x + child.layout.box.GetSize(BoxArea::Border).x + child.layout.box.edges[0][R];
        } else {
            // A block child: its own preferred width.
            Edges edges = resolve_edges(child, cb_width);
            float frame = edges.border[L] + edges.border[R] + edges.padding[L] + edges.padding[R];
            const Property* width = child.GetProperty(PropertyId::Width);
            // A block in a huge room has filled it, so its box says nothing about its content. Its
            // given width counts, or else its own content width is asked for; a % width is treated
            // as automatic, since there is no real room to refer to.
            float inner = !is_auto(width) && width->unit != Unit::PERCENT
                              ? ResolveLength(child, PropertyId::Width, cb_width, 0) -
                                    (keyword(child, PropertyId::BoxSizing) == 1 ? frame : 0)
                              : max_content_width(child, cb_width, cb_height, minimum);
            right = left + edges.margin[L] + frame + inner + edges.margin[R];
        }
        widest = std::max(widest, right - left);
    }
    // The caller may be in the middle of laying this box out and still needs its old box.
    e.layout.box = saved;
    --probe_depth;
    return widest;
}

// The automatic minimum main size of a flex item (border box): its
// min-content width in a row, its content height in a column, where scroll
// containers inside it count at their own minimum (their content scrolls).
float LayoutEngine::automatic_minimum(Element& item, bool row, float line_width) {
    // The rooms's height is entered as 0, since neither way of working it out reads one.
    const Key key = size_key(item, line_width, 0, row ? automatic_row_flag : automatic_column_flag);
    return kept_size(item, key, [&] { return work_out_automatic_minimum(item, row, line_width); });
}

float LayoutEngine::work_out_automatic_minimum(Element& item, bool row, float line_width) {
    Edges edges = resolve_edges(item, line_width);
    if (!row) {
        ++probe_depth;
        // Makes scroll containers inside the item lay out nothing and count at their own minimum
        // height. Every path to the return must lower both counters again.
        ++scrollers_collapse;
        layout_box(item, line_width, -1, -1, -1, false);
        float used = item.layout.box.GetSize(BoxArea::Border).y;
        // The first layout has used the given height, so the content is laid out once more with an
        // indefinite one, at the same width, and the frame is added by hand.
        if (!is_auto(item.GetProperty(PropertyId::Height))) {
            // Content height, not the specified one.
            used = layout_children(item, item.layout.box.content.x, -1) + edges.border[T] + edges.border[B] +
                   edges.padding[T] + edges.padding[B];
        }
        --scrollers_collapse;
        --probe_depth;
        return used;
    }
    Box saved = item.layout.box;
    // The item may not have been laid out yet, so its edges are entered for the measurement and
    // the old box is put back after it.
    for (int i = 0; i < 4; ++i) {
        item.layout.box.edges[0][i] = edges.margin[i];
        item.layout.box.edges[1][i] = edges.border[i];
        item.layout.box.edges[2][i] = edges.padding[i];
    }
    float inner = max_content_width(item, line_width, -1, true);
    item.layout.box = saved;
    // Adds border and padding, as flex sizes are border-box sizes; margins are counted separately
    // on the line.
    return inner + edges.border[L] + edges.border[R] + edges.padding[L] + edges.padding[R];
}

// Shifts an origin that the caller has just set. Left wins over right and top over bottom when
// both are given, and the shift adds up if it is called twice for the same origin.
void LayoutEngine::apply_relative(Element& e, float cb_width, float cb_height) {
    if (position_of(e) != Style::Position::Relative) return;
    const Property* l = e.GetProperty(PropertyId::Left);
    const Property* t = e.GetProperty(PropertyId::Top);
    if (!is_auto(l)) e.layout.origin.x += ResolveLength(e, PropertyId::Left, cb_width, 0);
    else if (!is_auto(e.GetProperty(PropertyId::Right))) e.layout.origin.x -= ResolveLength(e, PropertyId::Right, cb_width, 0);
    if (!is_auto(t)) e.layout.origin.y += ResolveLength(e, PropertyId::Top, cb_height, 0);
    else if (!is_auto(e.GetProperty(PropertyId::Bottom))) e.layout.origin.y -= ResolveLength(e, PropertyId::Bottom, cb_height, 0);
}

// Absolutely positioned boxes against their container's padding box; %
// insets refer to that box.
void LayoutEngine::layout_absolute(size_t frame_index) {
    Element& container = *absolute_frames[frame_index].container;
    // The container's size must be final here, because right and bottom insets count from the far
    // edges of its padding box.
    Vector2f padding = container.layout.box.GetSize(BoxArea::Padding);
    Vector2f padding_corner = container.layout.box.GetPosition(BoxArea::Padding);
    // By index: laying a box out may add further boxes to this frame.
    for (size_t i = 0; i < absolute_frames[frame_index].children.size(); ++i) {
        // Copied out of the list, because the layout below may add boxes to it and move its
        // entries.
        auto [child_ptr, static_position] = absolute_frames[frame_index].children[i];
        Element& child = *child_ptr;
        float cb_w = padding.x, cb_h = padding.y;
        const Property* l = child.GetProperty(PropertyId::Left);
        const Property* r = child.GetProperty(PropertyId::Right);
        const Property* t = child.GetProperty(PropertyId::Top);
        const Property* b = child.GetProperty(PropertyId::Bottom);
        Edges edges = resolve_edges(child, cb_w);
        float forced_w = -1, forced_h = -1;
        // With both insets given and an automatic width the box spans the room between them: left
        // 10 and right 20 in 400 leave 370. The height follows the same rule.
        if (!is_auto(l) && !is_auto(r) && is_auto(child.GetProperty(PropertyId::Width)))
            forced_w = cb_w - ResolveLength(child, PropertyId::Left, cb_w, 0) -
                       ResolveLength(child, PropertyId::Right, cb_w, 0) - edges.margin[L] - edges.margin[R];
        if (!is_auto(t) && !is_auto(b) && is_auto(child.GetProperty(PropertyId::Height)))
            forced_h = cb_h - ResolveLength(child, PropertyId::Top, cb_h, 0) -
                       ResolveLength(child, PropertyId::Bottom, cb_h, 0) - edges.margin[T] - edges.margin[B];
        // Negative room is passed on as -1, which means not forced, and such a width then shrinks
        // to fit.
        layout_box(child, cb_w, cb_h, std::max(-1.0f, forced_w), std::max(-1.0f, forced_h), forced_w < 0);
        Vector2f outer = child.layout.box.GetSize(BoxArea::Border);
        // The origin is kept relative to the child's parent: the offset of
        // that parent in the container's border-box space.
        Vector2f parent_offset;
        for (Element* p = child.GetParentNode(); p && p != &container; p = p->GetParentNode())
            parent_offset = {parent_offset.x + p->layout.origin.x, parent_offset.y + p->layout.origin.y};
        Vector2f pos;  // border-box corner in the container's border-box space
        // Left goes before right, and without either the box keeps its place in the flow. The
        // right edge needs the finished width: 100 wide with right 20 in 400 stands at 280 from
        // the padding corner.
        if (!is_auto(l)) pos.x = padding_corner.x + ResolveLength(child, PropertyId::Left, cb_w, 0) + edges.margin[L];
        else if (!is_auto(r))
            pos.x = padding_corner.x + cb_w - ResolveLength(child, PropertyId::Right, cb_w, 0) - edges.margin[R] - outer.x;
        else pos.x = parent_offset.x + static_position.x + edges.margin[L];
        if (!is_auto(t)) pos.y = padding_corner.y + ResolveLength(child, PropertyId::Top, cb_h, 0) + edges.margin[T];
        else if (!is_auto(b))
            pos.y = padding_corner.y + cb_h - ResolveLength(child, PropertyId::Bottom, cb_h, 0) - edges.margin[B] - outer.y;
        else pos.y = parent_offset.y + static_position.y + edges.margin[T];
        // Takes the parents' offset off again, since an origin is relative to the element's parent
        // and not to the container.
        child.layout.origin = {pos.x - parent_offset.x, pos.y - parent_offset.y};
    }
}

// Finds the bar of one direction among the engine's own children, which follow the document
// children, and creates it when wanted and missing. Null means that there is no bar to make room
// for.
Element* LayoutEngine::scrollbar(Element& e, bool vertical, bool wanted) {
    const char* tag = vertical ? "scrollbarvertical" : "scrollbarhorizontal";
    for (int i = e.GetNumChildren(); i < e.GetNumChildren(true); ++i)
        if (e.GetChild(i)->GetTagName() == tag) {
            if (wanted) return e.GetChild(i);
            // Measuring layouts of a box ask at sizes it does not keep: the
            // bar goes only if its box's last layout of the pass has none.
            unwanted_bars.push_back(&e);
            return nullptr;
        }
    if (!wanted) return nullptr;
    Element* bar = e.AppendChild(Factory::InstanceElement(&e, tag, tag, {}), false);
    // PlaceScrollbars recognises the parts by these tags.
    for (const char* part : {"slidertrack", "sliderbar", "sliderarrowdec", "sliderarrowinc"})
        bar->AppendChild(Factory::InstanceElement(bar, part, part, {}));
    return bar;
}

// Decides the scroll bars of a scroll container from its content and sizes
// them; bar_width and bar_height are the room they take.
void LayoutEngine::layout_scrollbars(Element& e, float content_width, float content_height, float& bar_width,
                                     float& bar_height) {
    // The box's size must be set before this is called, as bars are judged against its padding
    // box.
    Box& box = e.layout.box;
    Vector2f corner = box.GetPosition(BoxArea::Padding);
    Vector2f padding = box.GetSize(BoxArea::Padding);
    // Scrollable overflow: the children's margin boxes plus the padding.
    Vector2f extent = padding;
    // Only document children count, so the bars themselves never add to what can be scrolled.
    for (int i = 0; i < e.GetNumChildren(); ++i) {
        const Element& child = *e.GetChild(i);
        Vector2f size = child.layout.box.GetSize(BoxArea::Border);
        if (IsText(child))
            for (const TextFragment& f : child.layout.fragments)
                size = {std::max(size.x, f.position.x + f.width), size.y};
        // Measured from the padding corner to the child's right margin edge, plus the padding
        // behind it. The extent starts out at the padding box and can only grow.
        extent.x = std::max(extent.x, child.layout.origin.x - corner.x + size.x + child.layout.box.edges[0][R] +
                                          box.edges[2][R]);
        extent.y = std::max(extent.y, child.layout.origin.y - corner.y + size.y + child.layout.box.edges[0][B] +
                                          box.edges[2][B]);
    }
    int ox = keyword(e, PropertyId::OverflowX), oy = keyword(e, PropertyId::OverflowY);
    // 3 shows the bar in any case, 2 only when the content is larger than the box; half a pixel of
    // overflow is put down to rounding.
    bool want_y = oy == 3 || (oy == 2 && extent.y > padding.y + 0.5f);
    bool want_x = ox == 3 || (ox == 2 && extent.x > padding.x + 0.5f);
    Element* vertical = scrollbar(e, true, want_y);
    Element* horizontal = scrollbar(e, false, want_x);
    // The bar's style decides the room it takes, with 16 px when it says nothing.
    bar_width = vertical ? ResolveLength(*vertical, PropertyId::Width, padding.x, 16.0f) : 0;
    bar_height = horizontal ? ResolveLength(*horizontal, PropertyId::Height, padding.y, 16.0f) : 0;
    e.layout.scroll_x = want_x;
    e.layout.scroll_y = want_y;
    e.layout.client_size = {std::max(0.0f, padding.x - bar_width), std::max(0.0f, padding.y - bar_height)};
    // Never smaller than the visible part, which keeps the upper bounds of the two clamps below at
    // 0 or more.
    e.layout.scroll_size = {std::max(extent.x, e.layout.client_size.x), std::max(extent.y, e.layout.client_size.y)};
    e.layout.scroll.x = std::clamp(e.layout.scroll.x, 0.0f, e.layout.scroll_size.x - e.layout.client_size.x);
    e.layout.scroll.y = std::clamp(e.layout.scroll.y, 0.0f, e.layout.scroll_size.y - e.layout.client_size.y);
    (void)content_width;
    (void)content_height;
    PlaceScrollbars(e);
}

// Places the bars and their parts from the sizes and the scroll position already stored in the
// element. It decides nothing about whether bars are shown, so Run can call it again after
// changing the scroll.
void LayoutEngine::PlaceScrollbars(Element& e) {
    Vector2f corner = e.layout.box.GetPosition(BoxArea::Padding);
    Vector2f client = e.layout.client_size;
    for (int i = e.GetNumChildren(); i < e.GetNumChildren(true); ++i) {
        Element& bar = *e.GetChild(i);
        bool vertical = bar.GetTagName() == "scrollbarvertical";
        if (!vertical && bar.GetTagName() != "scrollbarhorizontal") continue;
        // The bar is as thick as the strip left between the padding box and the visible part.
        float thickness = vertical ? e.layout.box.GetSize(BoxArea::Padding).x - client.x
                                   : e.layout.box.GetSize(BoxArea::Padding).y - client.y;
        float length = vertical ? client.y : client.x;
        bar.layout.box = Box();
        bar.layout.box.content = vertical ? Vector2f{thickness, length} : Vector2f{length, thickness};
        bar.layout.origin = vertical ? Vector2f{corner.x + client.x, corner.y} : Vector2f{corner.x, corner.y + client.y};
        float scroll = vertical ? e.layout.scroll.y : e.layout.scroll.x;
        float range = vertical ? e.layout.scroll_size.y - client.y : e.layout.scroll_size.x - client.x;
        float total = vertical ? e.layout.scroll_size.y : e.layout.scroll_size.x;
        // The arrows are sized in a first walk, because the track and the slider lie between them
        // and their order among the children is not relied on.
        float arrows[2] = {0, 0};
        for (int k = 0; k < bar.GetNumChildren(); ++k) {
            Element& part = *bar.GetChild(k);
            const String& tag = part.GetTagName();
            PropertyId along = vertical ? PropertyId::Height : PropertyId::Width;
            PropertyId across = vertical ? PropertyId::Width : PropertyId::Height;
            float part_across = ResolveLength(part, across, thickness, thickness);
            if (tag == "sliderarrowdec" || tag == "sliderarrowinc") {
                float part_along = ResolveLength(part, along, length, thickness);
                // The comparison serves as the index: 0 for the arrow at the start, 1 for the one
                // at the end.
                arrows[tag == "sliderarrowinc"] = part_along;
                part.layout.box = Box();
                part.layout.box.content = vertical ? Vector2f{part_across, part_along} : Vector2f{part_along, part_across};
            }
        }
        // Arrows longer than the bar leave a track of 0, not a negative one.
        float track_start = arrows[0], track_length = std::max(0.0f, length - arrows[0] - arrows[1]);
        for (int k = 0; k < bar.GetNumChildren(); ++k) {
            Element& part = *bar.GetChild(k);
            const String& tag = part.GetTagName();
            PropertyId across = vertical ? PropertyId::Width : PropertyId::Height;
            float part_across = ResolveLength(part, across, thickness, thickness);
            Vector2f origin;
            Vector2f size;
            if (tag == "sliderarrowdec") {
                origin = {};
                size = part.layout.box.content;
            } else if (tag == "sliderarrowinc") {
                size = part.layout.box.content;
                origin = vertical ? Vector2f{0, length - arrows[1]} : Vector2f{length - arrows[1], 0};
            } else if (tag == "slidertrack") {
                size = vertical ? Vector2f{part_across, track_length} : Vector2f{track_length, part_across};
                origin = vertical ? Vector2f{0, track_start} : Vector2f{track_start, 0};
            } else if (tag == "sliderbar") {
                // The slider is to the track as the visible part is to the whole: a track of 168
                // with 200 of 800 visible gives 42. It is kept at least as long as the bar is
                // thick, so that it can still be grabbed.
                float bar_length = total > 0 ? std::max(std::min(track_length, thickness), track_length * length / total) : 0;
                bar_length = std::min(bar_length, track_length);
                // Halfway through the range, behind an arrow of 16, the slider of 42 in a track of
                // 168 starts at 16 + 126 / 2 = 79. A range of 0 leaves it at the start of the
                // track.
                float at = track_start + (range > 0 ? (track_length - bar_length) * scroll / range : 0);
                size = vertical ? Vector2f{part_across, bar_length} : Vector2f{bar_length, part_across};
                origin = vertical ? Vector2f{0, at} : Vector2f{at, 0};
            } else {
                continue;
            }
            part.layout.box = Box();
            part.layout.box.content = size;
            part.layout.origin = origin;
            subtree_reach::forget(part);
        }
        subtree_reach::forget(bar);
    }
}

}  // namespace Rml

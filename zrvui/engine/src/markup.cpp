// The markup reader: elements, attributes, text and entities, read
// leniently so that broken markup keeps its text.
#include <algorithm>

#include "engine_state.h"
#include "platform/utf8.h"
#include "rml/factory.h"
#include "rml/string_utilities.h"

namespace Rml {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool is_name_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_name_char(char c) {
    return is_name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == ':' || c == '.';
}

// Expects a lower-case tag, which opening_tag supplies. These elements never go on the stack, so
// whatever follows a br becomes its sibling, not its child.
bool is_void_tag(const String& tag) {
    static const char* const tags[] = {"br", "img", "input", "hr", "link", "meta", "col"};
    return std::any_of(std::begin(tags), std::end(tags), [&](const char* t) { return tag == t; });
}

// Decodes the entity at text[pos] ('&') into out and answers how many bytes
// it took; an unknown or unterminated entity takes only the '&'.
size_t decode_entity(const String& text, size_t pos, String& out) {
    size_t semicolon = text.find(';', pos);
    // The part between '&' and ';' may have at most nine characters, enough for #x10FFFF; a
    // semicolon further on is taken as ordinary text.
    if (semicolon == String::npos || semicolon - pos > 10) {
        out += '&';
        return 1;
    }
    String name = text.substr(pos + 1, semicolon - pos - 1);
    static const std::pair<const char*, const char*> named[] = {
        {"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", "\xC2\xA0"},
    };
    for (const auto& [entity, replacement] : named) {
        if (name == entity) {
            out += replacement;
            return semicolon - pos + 1;
        }
    }
    if (name.size() > 1 && name[0] == '#') {
        bool hex = name[1] == 'x' || name[1] == 'X';
        String digits = name.substr(hex ? 2 : 1);
        uint32_t cp = 0;
        bool ok = !digits.empty();
        for (char c : digits) {
            int v = (c >= '0' && c <= '9') ? c - '0'
                    : hex && (c >= 'a' && c <= 'f') ? c - 'a' + 10
                    : hex && (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                   : -1;
            // Testing the total before each multiplication keeps it within 32 bits: it is at most
            // 0x10FFFF here, so times 16 plus 15 still fits. The entity body #x41 gives 4 * 16 + 1
            // = 65, the letter A.
            if (v < 0 || cp > 0x10FFFF) {
                ok = false;
                break;
            }
            cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(v);
        }
        // The last digit may have pushed the total past the limit after the loop's own test, so it
        // is tested again. Refusing zero and surrogates keeps NUL bytes and invalid UTF-8 out of
        // the text.
        if (ok && cp > 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
            platform::append_utf8(out, cp);
            return semicolon - pos + 1;
        }
    }
    out += '&';
    return 1;
}

String decode_text(const String& text) {
    String out;
    out.reserve(text.size());
    // decode_entity answers at least 1, so every round advances. Decoded output is not scanned
    // again, so an escaped ampersand cannot start another entity.
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '&') i += decode_entity(text, i, out);
        else out += text[i++];
    }
    return out;
}

// A single-use reader that walks the text once. Text collects in pending_text and becomes a node
// when markup is accepted or the input ends; stack holds the open elements, innermost last. Only a
// reference to the input is kept, so the string must outlive the reader.
class MarkupReader {
public:
    explicit MarkupReader(const String& text) : text(text) {}

    std::vector<MarkupNode> read() {
        std::vector<MarkupNode> roots;
        // The bottom entry stands for the list of roots. closing_tag never tests or removes it, so
        // stack.back() is valid throughout.
        stack.push_back({&roots, String()});
        while (pos < text.size()) {
            if (text[pos] == '<' && try_tag()) continue;
            // Searching from pos itself would find a '<' that try_tag has just refused, and the
            // loop would not advance.
            size_t next = text.find('<', pos + 1);
            if (next == String::npos) next = text.size();
            add_text(text.substr(pos, next - pos));
            pos = next;
        }
        flush_text();
        return roots;
    }

private:
    struct Open {
        // Points into a node stored in its parent's vector. It stays valid because nodes are added
        // only to the innermost open element's list, so a vector holding an open element does not
        // grow until that element closes.
        std::vector<MarkupNode>* children;
        String tag;
    };

    void add_text(const String& raw) { pending_text += raw; }

    void flush_text() {
        if (pending_text.empty()) return;
        // Decoding waits until the pieces are joined: the refused '<' in "a < b" splits it in two,
        // yet one text node results.
        String decoded = decode_text(pending_text);
        pending_text.clear();
        // White space that only lays out the markup (it holds a line break) is dropped.
        bool blank = std::all_of(decoded.begin(), decoded.end(), is_space);
        // Blank text without a line break is kept, such as the space between two inline elements.
        // A non-breaking space does not count as blank.
        if (blank && decoded.find('\n') != String::npos) return;
        auto& siblings = *stack.back().children;
        // An empty tag marks a text node. Text on both sides of a comment or a stray closing tag
        // is joined here into one node.
        if (!siblings.empty() && siblings.back().tag.empty()) {
            siblings.back().text += decoded;
            return;
        }
        MarkupNode node;
        node.text = std::move(decoded);
        siblings.push_back(std::move(node));
    }

    // Reads a comment, a closing tag or an opening tag at pos; false leaves
    // the '<' to be read as text.
    bool try_tag() {
        // Every branch must leave pos and the pending text untouched when it answers false,
        // because read() then takes the same '<' as text. closing_tag and opening_tag therefore
        // advance a local p and commit only at the end.
        if (text.compare(pos, 4, "<!--") == 0) {
            size_t end = text.find("-->", pos + 4);
            flush_text();
            // An unclosed comment swallows the rest of the input, while an unclosed declaration
            // below is refused and stays as text.
            pos = end == String::npos ? text.size() : end + 3;
            return true;
        }
        if (pos + 1 < text.size() && text[pos + 1] == '/') return closing_tag();
        if (pos + 1 < text.size() && (text[pos + 1] == '!' || text[pos + 1] == '?')) {
            size_t end = text.find('>', pos);
            if (end == String::npos) return false;
            flush_text();
            pos = end + 1;
            return true;
        }
        if (pos + 1 >= text.size() || !is_name_start(text[pos + 1])) return false;
        return opening_tag();
    }

    bool closing_tag() {
        size_t p = pos + 2;
        size_t start = p;
        while (p < text.size() && is_name_char(text[p])) ++p;
        if (p == start) return false;
        String tag = StringUtilities::ToLower(text.substr(start, p - start));
        while (p < text.size() && is_space(text[p])) ++p;
        if (p >= text.size() || text[p] != '>') return false;
        flush_text();
        pos = p + 1;
        // Close up to the matching open tag; a stray closing tag is ignored.
        for (size_t i = stack.size(); i-- > 1;) {
            if (stack[i].tag == tag) {
                // Elements opened inside the match close with it: with div and b open at 1 and 2,
                // a closing div shrinks the stack to the root entry.
                stack.resize(i);
                break;
            }
        }
        return true;
    }

    bool opening_tag() {
        size_t p = pos + 1;
        size_t start = p;
        while (p < text.size() && is_name_char(text[p])) ++p;
        MarkupNode node;
        node.tag = StringUtilities::ToLower(text.substr(start, p - start));
        bool self_closing = false;
        for (;;) {
            while (p < text.size() && is_space(text[p])) ++p;
            if (p >= text.size()) return false;
            if (text[p] == '>') {
                ++p;
                break;
            }
            if (text[p] == '/' && p + 1 < text.size() && text[p + 1] == '>') {
                self_closing = true;
                p += 2;
                break;
            }
            size_t name_start = p;
            while (p < text.size() && !is_space(text[p]) && text[p] != '=' && text[p] != '>' && text[p] != '/' &&
                   text[p] != '<')
                ++p;
            // A character that cannot begin a name, such as '<' or a lone '/', would leave p in
            // place and repeat the loop forever.
            if (p == name_start) return false;
            String name = StringUtilities::ToLower(text.substr(name_start, p - name_start));
            while (p < text.size() && is_space(text[p])) ++p;
            if (p < text.size() && text[p] == '=') {
                ++p;
                while (p < text.size() && is_space(text[p])) ++p;
                if (p >= text.size()) return false;
                String value;
                if (text[p] == '"' || text[p] == '\'') {
                    // The value runs to the same kind of quote, so it may hold '>' and the other
                    // kind.
                    size_t end = text.find(text[p], p + 1);
                    if (end == String::npos) return false;
                    value = text.substr(p + 1, end - p - 1);
                    p = end + 1;
                } else {
                    size_t value_start = p;
                    while (p < text.size() && !is_space(text[p]) && text[p] != '>') ++p;
                    value = text.substr(value_start, p - value_start);
                    // An unquoted value stops only at white space or '>', so it has swallowed the
                    // slash of a self-closing tag. Stepping p back lets the next round see "/>". A
                    // value that is just a slash is kept.
                    if (value.size() > 1 && value.back() == '/' && p < text.size() && text[p] == '>') {
                        value.pop_back();
                        --p;
                    }
                }
                // When an attribute is repeated, the last one wins.
                node.attributes[name] = decode_text(value);
            } else {
                node.attributes[name] = String();
            }
        }
        // Nothing can fail from here on. Earlier text has to be flushed before the element is
        // added, or it would land behind it.
        flush_text();
        pos = p;
        auto& siblings = *stack.back().children;
        siblings.push_back(std::move(node));
        MarkupNode& added = siblings.back();
        if (self_closing || is_void_tag(added.tag)) return true;
        if (added.tag == "style" || added.tag == "script") {
            // Raw text up to the closing tag.
            size_t end = text.find("</" + added.tag, pos);
            size_t stop = end == String::npos ? text.size() : end;
            if (stop > pos) {
                MarkupNode raw;
                // Kept as written: entities are not decoded and blank text is not dropped.
                raw.text = text.substr(pos, stop - pos);
                added.children.push_back(std::move(raw));
            }
            size_t close = end == String::npos ? String::npos : text.find('>', end);
            pos = close == String::npos ? text.size() : close + 1;
            return true;
        }
        // Deeper nesting is flattened, so that hostile markup cannot exhaust the stack.
        if (stack.size() < max_depth) stack.push_back({&added.children, added.tag});
        return true;
    }

    // Counts the root entry, so at most 127 elements are open at once. One opened beyond that has
    // its content added beside it.
    static constexpr size_t max_depth = 128;
    const String& text;
    size_t pos = 0;
    std::vector<Open> stack;
    String pending_text;
};

}  // namespace

std::vector<MarkupNode> parse_markup(const String& markup) { return MarkupReader(markup).read(); }

// Attaches each element before building its children. The recursion is as deep as the node tree,
// which max_depth bounds for trees from parse_markup.
void build_markup(Element* parent, const std::vector<MarkupNode>& nodes) {
    for (const MarkupNode& node : nodes) {
        if (node.tag.empty()) {
            ElementPtr text = Factory::InstanceElement(parent, "#text", "#text", {});
            if (auto* text_element = dynamic_cast<ElementText*>(text.get())) text_element->SetText(node.text);
            parent->AppendChild(std::move(text));
            continue;
        }
        ElementPtr element = Factory::InstanceElement(parent, node.tag, node.tag, node.attributes);
        // An element that cannot be made is skipped together with its children.
        if (!element) continue;
        if (Element* added = parent->AppendChild(std::move(element))) build_markup(added, node.children);
    }
}

}  // namespace Rml

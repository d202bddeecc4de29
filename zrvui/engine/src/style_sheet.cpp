// The style sheet language: rules of selector lists and declarations,
// selector matching, and containers that merge and combine.
#include <algorithm>

#include "rml/element.h"
#include "rml/string_utilities.h"
#include "rml/style_sheet.h"
#include "rml/system_interface.h"

namespace Rml {

namespace {

bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Reads selectors from a text; every failure returns false and the caller
// drops the whole rule, as the sheet language does.
class SelectorReader {
public:
    explicit SelectorReader(const String& text) : text(text) {}

    bool list(std::vector<ComplexSelector>& out) {
        for (;;) {
            ComplexSelector selector;
            if (!complex(selector)) return false;
            out.push_back(std::move(selector));
            skip_space();
            if (at_end()) return true;
            if (text[pos] != ',') return false;
            ++pos;
        }
    }

private:
    bool at_end() const { return pos >= text.size(); }
    void skip_space() {
        while (!at_end() && is_space(text[pos])) ++pos;
    }
    String name() {
        size_t start = pos;
        while (!at_end() && is_name_char(text[pos])) ++pos;
        return text.substr(start, pos - start);
    }

    bool complex(ComplexSelector& out) {
        skip_space();
        bool child = false;
        for (;;) {
            ComplexSelector::Step step;
            step.child = child;
            if (!compound(step.compound)) return false;
            out.steps.push_back(std::move(step));
            size_t before = pos;
            skip_space();
            if (at_end() || text[pos] == ',' || text[pos] == ')') break;
            child = false;
            if (text[pos] == '>') {
                child = true;
                ++pos;
                skip_space();
            } else if (pos == before) {
                return false;  // two compounds with nothing between them
            }
        }
        out.specificity = 0;
        for (const auto& step : out.steps) out.specificity += specificity(step.compound);
        return true;
    }

    static int specificity(const CompoundSelector& c) {
        int value = (c.tag.empty() ? 0 : 1) + 1000 * static_cast<int>(c.classes.size() + c.pseudo_classes.size()) +
                    (c.id.empty() ? 0 : 1000000);
        for (const auto& negation : c.negations) {
            int best = 0;
            for (const auto& inner : negation) best = std::max(best, specificity(inner));
            value += best;
        }
        return value;
    }

    bool compound(CompoundSelector& out) {
        bool any = false;
        if (!at_end() && text[pos] == '*') {
            ++pos;
            any = true;
        } else if (!at_end() && is_name_char(text[pos])) {
            out.tag = StringUtilities::ToLower(name());
            any = true;
        }
        while (!at_end()) {
            char c = text[pos];
            if (c == '.' || c == '#') {
                ++pos;
                String n = name();
                if (n.empty()) return false;
                if (c == '.') out.classes.push_back(n);
                else out.id = n;
            } else if (c == ':') {
                ++pos;
                if (!at_end() && text[pos] == ':') ++pos;
                String n = StringUtilities::ToLower(name());
                if (n.empty()) return false;
                if (n == "before" || n == "after") {
                    out.pseudo_element = true;
                } else if (n == "not") {
                    if (at_end() || text[pos] != '(') return false;
                    ++pos;
                    std::vector<CompoundSelector> inner;
                    for (;;) {
                        skip_space();
                        CompoundSelector one;
                        if (!compound(one)) return false;
                        inner.push_back(std::move(one));
                        skip_space();
                        if (at_end()) return false;
                        if (text[pos] == ')') break;
                        if (text[pos] != ',') return false;
                        ++pos;
                    }
                    ++pos;
                    out.negations.push_back(std::move(inner));
                } else {
                    out.pseudo_classes.push_back(n);
                }
            } else {
                break;
            }
            any = true;
        }
        return any;
    }

    const String& text;
    size_t pos = 0;
};

bool matches_compound(const CompoundSelector& c, const Element& e) {
    if (c.pseudo_element) return false;
    if (!c.tag.empty() && c.tag != e.GetTagName()) return false;
    if (!c.id.empty() && c.id != e.GetId()) return false;
    for (const String& name : c.classes)
        if (!e.IsClassSet(name)) return false;
    for (const String& name : c.pseudo_classes)
        if (!e.IsPseudoClassSet(name)) return false;
    for (const auto& negation : c.negations)
        for (const CompoundSelector& inner : negation)
            if (matches_compound(inner, e)) return false;
    return true;
}

// Steps up to index i must match element or its ancestors, with step i on
// element itself.
bool matches_from(const std::vector<ComplexSelector::Step>& steps, size_t i, const Element& element) {
    if (!matches_compound(steps[i].compound, element)) return false;
    if (i == 0) return true;
    const Element* ancestor = element.GetParentNode();
    if (steps[i].child) return ancestor && matches_from(steps, i - 1, *ancestor);
    for (; ancestor; ancestor = ancestor->GetParentNode())
        if (matches_from(steps, i - 1, *ancestor)) return true;
    return false;
}

void log_sheet(const String& source, size_t line, const char* what, const String& detail) {
    Log::Message(Log::LT_WARNING, "%s:%zu: %s '%s'", source.c_str(), line, what, detail.c_str());
}

}  // namespace

bool ParseSelectorList(const String& text, std::vector<ComplexSelector>& out) {
    std::vector<ComplexSelector> parsed;
    if (!SelectorReader(text).list(parsed)) return false;
    out.insert(out.end(), std::make_move_iterator(parsed.begin()), std::make_move_iterator(parsed.end()));
    return true;
}

bool ComplexSelector::Matches(const Element& element) const {
    return !steps.empty() && matches_from(steps, steps.size() - 1, element);
}

bool StyleSheetContainer::LoadStyleSheetContainer(Stream* stream) {
    return LoadStyleSheetContainer(stream->ReadAll(), stream->GetSourceURL());
}

bool StyleSheetContainer::LoadStyleSheetContainer(const String& input, const String& source_url) {
    // Comments go first; line breaks stay so that messages keep line numbers.
    String text;
    text.reserve(input.size());
    for (size_t i = 0; i < input.size(); ++i) {
        if (input[i] == '/' && i + 1 < input.size() && input[i + 1] == '*') {
            size_t end = input.find("*/", i + 2);
            size_t stop = end == String::npos ? input.size() : end + 2;
            for (size_t j = i; j < stop; ++j)
                if (input[j] == '\n') text += '\n';
            i = stop - 1;
        } else {
            text += input[i];
        }
    }

    size_t added = 0;
    size_t pos = 0;
    auto line_of = [&](size_t at) { return 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + at, '\n')); };
    while (pos < text.size()) {
        while (pos < text.size() && is_space(text[pos])) ++pos;
        if (pos >= text.size()) break;
        size_t open = text.find('{', pos);
        size_t semicolon = text.find(';', pos);
        if (text[pos] == '@' && semicolon < open) {  // "@import ...;" and the like
            log_sheet(source_url, line_of(pos), "unsupported at-rule skipped", text.substr(pos, semicolon - pos));
            pos = semicolon + 1;
            continue;
        }
        if (open == String::npos) {
            log_sheet(source_url, line_of(pos), "text without a block ignored", StringUtilities::StripWhitespace(text.substr(pos)));
            break;
        }
        // The block ends at the matching brace (at-rules nest blocks).
        size_t close = open + 1;
        for (int depth = 1; close < text.size(); ++close) {
            if (text[close] == '{') ++depth;
            else if (text[close] == '}' && --depth == 0) break;
        }
        String prelude = StringUtilities::StripWhitespace(text.substr(pos, open - pos));
        String body = text.substr(open + 1, std::min(close, text.size()) - open - 1);
        size_t rule_line = line_of(pos);
        pos = close + 1;

        if (!prelude.empty() && prelude[0] == '@') {
            log_sheet(source_url, rule_line, "unsupported at-rule skipped", prelude);
            continue;
        }
        std::vector<ComplexSelector> selectors;
        if (prelude.empty() || !ParseSelectorList(prelude, selectors)) {
            log_sheet(source_url, rule_line, "rule with a broken selector skipped", prelude);
            continue;
        }
        PropertyList properties;
        StringList declarations;
        StringUtilities::ExpandString(declarations, body, ';');
        for (const String& declaration : declarations) {
            size_t colon = declaration.find(':');
            if (colon == String::npos ||
                !StyleSheetSpecification::ParsePropertyDeclaration(properties, declaration.substr(0, colon),
                                                                   declaration.substr(colon + 1))) {
                log_sheet(source_url, rule_line, "declaration skipped", declaration);
            }
        }
        for (ComplexSelector& selector : selectors) {
            StyleSheetRule rule;
            rule.properties = properties;
            for (auto& [id, property] : rule.properties) property.specificity = selector.specificity;
            rule.selector = std::move(selector);
            rule.order = rules.size();
            rules.push_back(std::move(rule));
            ++added;
        }
    }
    return added > 0;
}

void StyleSheetContainer::MergeStyleSheetContainer(const StyleSheetContainer& other) {
    for (const StyleSheetRule& rule : other.rules) {
        rules.push_back(rule);
        rules.back().order = rules.size() - 1;
    }
}

std::shared_ptr<StyleSheetContainer> StyleSheetContainer::CombineStyleSheetContainer(
    const StyleSheetContainer& other) const {
    auto combined = std::make_shared<StyleSheetContainer>(*this);
    combined->MergeStyleSheetContainer(other);
    return combined;
}

}  // namespace Rml

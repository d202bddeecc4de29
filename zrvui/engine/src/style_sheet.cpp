// The style sheet language: rules of selector lists and declarations,
// selector matching, and containers that merge and combine.
#include <algorithm>
#include <cstdint>

#include "rml/element.h"
#include "rml/string_utilities.h"
#include "rml/style_sheet.h"
#include "rml/system_interface.h"

namespace Rml {

namespace {

// Bytes from 0x80 up count as name characters, so UTF-8 names pass whole. The cast is needed
// because plain char may be signed, and such a byte would then compare as negative.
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
            // complex() also stops at ')', which belongs to :not(); outside one it ends up here
            // and fails the list. After a comma another selector is required, so "a," fails too.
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

    // Steps are stored left to right, and each child flag describes the link to the step before
    // it: "ul > li" gives ul with child false, then li with child true. A leading '>' fails
    // because compound() finds nothing to read.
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

    // One number holds three ranks: a tag counts 1, a class or pseudo-class 1000, an id 1000000.
    // "div.a:hover" gives 1 + 2000 = 2001. The ranks stay apart while fewer than 1000 of one kind
    // add up.
    static int specificity(const CompoundSelector& c) {
        int value = (c.tag.empty() ? 0 : 1) + 1000 * static_cast<int>(c.classes.size() + c.pseudo_classes.size()) +
                    (c.id.empty() ? 0 : 1000000);
        for (const auto& negation : c.negations) {
            // :not() counts as its most specific alternative: ":not(.a, #b)" adds 1000000, not
            // 1001000.
            int best = 0;
            for (const auto& inner : negation) best = std::max(best, specificity(inner));
            value += best;
        }
        return value;
    }

    // Leaves pos on the first character that cannot belong to the compound. Returns false if
    // nothing was read; '*' stores nothing but counts as read. Tags and pseudo-class names are
    // lower-cased, while classes and ids keep their case.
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
                    // Alternatives are compounds only, read by recursion on the same pos. ":not(a
                    // b)" fails since 'b' is neither ')' nor ',', and ":not()" fails because an
                    // empty compound is refused.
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
    // Selectors with ::before or ::after parse, yet never match an element itself. Without this
    // test "p::before" would match every p.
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

// Matches a selector right to left over the element and its ancestors,
// remembering each (step, ancestor) answer, so that a failing selector costs
// at most steps x depth compound tests instead of trying every ancestor for
// every descendant step again.
class SelectorMatch {
public:
    using Steps = std::vector<ComplexSelector::Step>;

    // chain[0] is the element and chain[n - 1] its topmost ancestor. In both tables the answer for
    // step i on chain[k] sits at i * n + k. The buffers are shared by all instances on a thread,
    // so a second live instance would overwrite the first one's answers.
    SelectorMatch(const Steps& steps, const Element& element) : steps(steps) {
        chain.clear();
        for (const Element* e = &element; e; e = e->GetParentNode()) chain.push_back(e);
        n = chain.size();
        matched.assign(steps.size() * n, unknown);
        reached.assign(steps.size() * n, unknown);
    }

    // The last step has to match the element itself. steps must not be empty, or size() - 1 would
    // wrap around; Matches() sees to that.
    bool run() { return steps.size() <= n && step_on(steps.size() - 1, 0); }

private:
    enum : uint8_t { unknown, yes, no };

    // Steps 0..i match with step i on chain[k].
    bool step_on(size_t i, size_t k) {
        uint8_t& memo = matched[i * n + k];
        if (memo != unknown) return memo == yes;
        // Each earlier step needs an ancestor of its own.
        bool ok = i <= n - 1 - k && matches_compound(steps[i].compound, *chain[k]);
        // Here ok implies i <= n - 1 - k, so with i > 0 the index k + 1 is still inside the chain.
        // With n = 4 and k = 2 one ancestor is left, and only steps 0 and 1 can get past the test
        // above.
        if (ok && i > 0) ok = steps[i].child ? step_on(i - 1, k + 1) : step_at_or_above(i - 1, k + 1);
        memo = ok ? yes : no;
        return ok;
    }

    // Step j matches on chain[k] or on one of its ancestors. The answer is
    // monotone in k (true up to the highest match, false beyond), so a scan
    // stops at the first answer known and records its own for every index
    // it passed.
    bool step_at_or_above(size_t j, size_t k) {
        size_t e = k;
        bool found = false;
        for (; e < n; ++e) {
            uint8_t known = reached[j * n + e];
            if (known != unknown) {
                found = known == yes;
                break;
            }
            if (step_on(j, e)) {
                found = true;
                break;
            }
        }
        // Covers k up to and including e, or up to n - 1 if the scan ran out. With n = 5, k = 1
        // and a match at 3, entries 1, 2 and 3 become yes, and a later query from 2 ends at once.
        for (size_t x = k; x < std::min(e + 1, n); ++x) reached[j * n + x] = found ? yes : no;
        return found;
    }

    const Steps& steps;
    size_t n = 0;
    // Reused between calls; matching never nests.
    static thread_local std::vector<const Element*> chain;
    static thread_local std::vector<uint8_t> matched, reached;
};

thread_local std::vector<const Element*> SelectorMatch::chain;
thread_local std::vector<uint8_t> SelectorMatch::matched, SelectorMatch::reached;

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

// Testing the last compound first rejects an element without walking its ancestors; a single-step
// selector is settled by that test alone.
bool ComplexSelector::Matches(const Element& element) const {
    if (steps.empty() || !matches_compound(steps.back().compound, element)) return false;
    return steps.size() == 1 || SelectorMatch(steps, element).run();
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
    // Lines are counted as the parse moves on; it never moves back.
    size_t line = 1, counted = 0;
    // Needs positions that never decrease: it counts only the newlines between the last position
    // and this one, so the whole parse scans the text at most once for line numbers.
    auto line_of = [&](size_t at) {
        line += static_cast<size_t>(std::count(text.begin() + counted, text.begin() + at, '\n'));
        counted = at;
        return line;
    };
    while (pos < text.size()) {
        while (pos < text.size() && is_space(text[pos])) ++pos;
        if (pos >= text.size()) break;
        size_t open = text.find('{', pos);
        // Only at-rules look for a semicolon. npos is the largest size_t, so the comparison below
        // also works if a search fails: "@import x;" with no later '{' takes the branch, while
        // "@media x { ... }" has its '{' before any ';' and does not.
        size_t semicolon = text[pos] == '@' ? text.find(';', pos) : String::npos;
        if (semicolon < open) {  // "@import ...;" and the like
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
        // A block with no closing brace leaves close at text.size(), so its body is the rest of
        // the text.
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
            // Splits at the first colon only, so the value may hold colons itself. A declaration
            // that fails is logged and skipped while the others in the block stay.
            size_t colon = declaration.find(':');
            if (colon == String::npos ||
                !StyleSheetSpecification::ParsePropertyDeclaration(properties, declaration.substr(0, colon),
                                                                   declaration.substr(colon + 1))) {
                log_sheet(source_url, rule_line, "declaration skipped", declaration);
            }
        }
        // One rule is stored per selector, each with its own copy of the properties, because
        // specificity is stamped on every property: "h1, .a { ... }" makes two rules, stamped 1
        // and 1000.
        for (ComplexSelector& selector : selectors) {
            StyleSheetRule rule;
            rule.properties = properties;
            for (auto& [id, property] : rule.properties) property.specificity = selector.specificity;
            rule.selector = std::move(selector);
            // The order is the index the rule is about to get, so it keeps counting on from sheets
            // loaded earlier.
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
        // Copied rules are renumbered to their new index: two rules merged into a container of
        // three get 3 and 4, after all existing ones.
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

#pragma once
// Style sheets: streams to parse from, selectors, rules and the containers
// that documents hold.
#include "rml/property_parser.h"

namespace Rml {

class Stream {
public:
    virtual ~Stream() = default;
    // The whole remaining content.
    virtual String ReadAll() = 0;
    const String& GetSourceURL() const { return source_url; }
    void SetSourceURL(const String& url) { source_url = url; }

private:
    String source_url;
};

class StreamMemory : public Stream {
public:
    StreamMemory(const byte* data, size_t size) : content(reinterpret_cast<const char*>(data), size) {}
    explicit StreamMemory(String text) : content(std::move(text)) {}
    String ReadAll() override { return std::move(content); }

private:
    String content;
};

// One compound selector: a type (empty for any), an id, classes, pseudo
// classes and negations, all of which must hold.
struct CompoundSelector {
    String tag;
    String id;
    StringList classes;
    StringList pseudo_classes;
    std::vector<std::vector<CompoundSelector>> negations;  // :not(a, b): none may match
    bool pseudo_element = false;                           // :before and :after match nothing
};

// Compounds from left to right; each after the first is joined to the one
// before it as a descendant (or, with child set, as a direct child).
struct ComplexSelector {
    struct Step {
        CompoundSelector compound;
        bool child = false;
    };
    std::vector<Step> steps;
    int specificity = 0;

    bool Matches(const Element& element) const;
};

struct StyleSheetRule {
    ComplexSelector selector;
    PropertyList properties;
    size_t order = 0;  // source order within the container
};

class StyleSheetContainer {
public:
    // Parses the stream's sheet and appends its rules after those already
    // held. Broken rules and declarations are skipped with a log line naming
    // the stream's source URL; the answer is false when the text held none.
    bool LoadStyleSheetContainer(Stream* stream);
    bool LoadStyleSheetContainer(const String& text, const String& source_url);

    // Appends other's rules after this container's: on equal specificity
    // they win.
    void MergeStyleSheetContainer(const StyleSheetContainer& other);
    // A new container with this container's rules followed by other's.
    std::shared_ptr<StyleSheetContainer> CombineStyleSheetContainer(const StyleSheetContainer& other) const;

    const std::vector<StyleSheetRule>& GetRules() const { return rules; }

private:
    std::vector<StyleSheetRule> rules;
};

// Parses one selector list ("a b, .c:hover"); false when any part is broken.
bool ParseSelectorList(const String& text, std::vector<ComplexSelector>& out);

}  // namespace Rml

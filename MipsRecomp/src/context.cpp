/*
 * Keeps the tables of dependencies, events, imports and callbacks, and decides which function a
 * call address refers to. The add_ methods append to vectors and record the new index in name
 * maps, so indices handed out earlier stay valid. get_reference_symbol uses the section index to
 * choose among the symbol vectors, and resolve_call_target compares the functions at an address
 * with the caller's section.
 */
#include "mips_recomp/context.h"

namespace MipsRecomp {

bool Context::add_dependency(const std::string& name) {
    if (dependencies_by_name.contains(name)) {
        return false;
    }
    const size_t index = dependencies.size();
    dependencies.push_back(name);
    dependencies_by_name.emplace(name, index);
    // The per-dependency maps run parallel to dependencies, so they must grow with it; the other
    // methods index them by dependency.
    dependency_events_by_name.resize(dependencies.size());
    dependency_imports_by_name.resize(dependencies.size());
    return true;
}

// Gives the existing index when the dependency already has an event of this name, and adds one
// otherwise. On an unknown dependency it returns false and leaves event_index untouched.
bool Context::add_dependency_event(const std::string& name, size_t dependency_index, size_t& event_index) {
    if (dependency_index >= dependencies.size()) {
        return false;
    }
    auto& by_name = dependency_events_by_name[dependency_index];
    if (auto it = by_name.find(name); it != by_name.end()) {
        event_index = it->second;
        return true;
    }
    event_index = dependency_events.size();
    dependency_events.push_back(DependencyEvent{dependency_index, name});
    by_name.emplace(name, event_index);
    return true;
}

void Context::add_import_symbol(const std::string& name, size_t dependency_index) {
    // The index is taken before the push, so it is that of the new symbol. A repeated name points
    // to the latest one. dependency_index must already exist.
    dependency_imports_by_name[dependency_index][name] = import_symbols.size();
    import_symbols.push_back(ImportSymbol{ReferenceSymbol{name, SectionImport, 0}, dependency_index});
}

void Context::add_event_symbol(const std::string& name) {
    event_symbols.push_back(EventSymbol{ReferenceSymbol{name, SectionEvent, 0}});
}

bool Context::add_callback(size_t dependency_event_index, size_t function_index) {
    callbacks.push_back(Callback{function_index, dependency_event_index});
    return true;
}

// For sections other than the two special ones, symbol_index alone selects the symbol. No index is
// checked.
const ReferenceSymbol& Context::get_reference_symbol(uint16_t section_index, size_t symbol_index) const {
    if (section_index == SectionImport) {
        return import_symbols[symbol_index].base;
    }
    if (section_index == SectionEvent) {
        return event_symbols[symbol_index].base;
    }
    return reference_symbols[symbol_index];
}

bool Context::is_reference_section_relocatable(uint16_t section_index) const {
    if (all_reference_sections_relocatable) {
        return true;
    }
    if (section_index == SectionEvent || section_index == SectionImport) {
        return true;
    }
    if (section_index == SectionAbsolute) {
        return false;
    }
    // An index this context does not know counts as a fixed section.
    return section_index < reference_sections.size() && reference_sections[section_index].relocatable;
}

// Writes function_index only when it returns Found.
CallTargetResolution Context::resolve_call_target(uint16_t section_index, uint32_t target_vram,
                                                  size_t& function_index) const {
    if (use_lookup_for_all_function_calls) return CallTargetResolution::Ambiguous;

    // Reused between calls of the same thread.
    thread_local std::vector<size_t> candidates;
    candidates.clear();
    bool exact_match = false;
    if (auto it = functions_by_vram.find(target_vram); it != functions_by_vram.end()) {
        for (size_t index : it->second) {
            const Function& func = functions[index];
            // Functions without code count only in the patch range.
            if (func.words.empty() && (func.vram < 0x8F000000u || func.vram > 0x8FFFFFFFu)) continue;
            if (func.section_index == section_index) {
                // A function in the caller's own section beats all others, so it replaces the
                // candidates and ends the search.
                candidates.assign(1, index);
                exact_match = true;
                break;
            }
            // Functions of other sections count only if their section stays at a fixed address.
            if (func.section_index < sections.size() && !sections[func.section_index].relocatable) {
                candidates.push_back(index);
            }
        }
    }

    if (section_index < sections.size()) {
        const Section& section = sections[section_index];
        if (target_vram >= section.ram_addr && uint64_t(target_vram) < uint64_t(section.ram_addr) + section.size) {
            // Inside the caller's own section a function elsewhere at the same address is ignored.
            // With a section at 0x80001000 of size 0x100, a call to 0x80001080 without a match
            // there is Static, while 0x80001100 lies outside and uses the candidates.
            if (!exact_match) return CallTargetResolution::Static;
            function_index = candidates[0];
            return CallTargetResolution::Found;
        }
    }
    if (candidates.empty()) return CallTargetResolution::NotFound;
    if (candidates.size() > 1) return CallTargetResolution::Ambiguous;
    function_index = candidates[0];
    return CallTargetResolution::Found;
}

}  // namespace MipsRecomp

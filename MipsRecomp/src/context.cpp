#include "mips_recomp/context.h"

namespace MipsRecomp {

bool Context::add_dependency(const std::string& name) {
    if (dependencies_by_name.contains(name)) {
        return false;
    }
    const size_t index = dependencies.size();
    dependencies.push_back(name);
    dependencies_by_name.emplace(name, index);
    dependency_events_by_name.resize(dependencies.size());
    dependency_imports_by_name.resize(dependencies.size());
    return true;
}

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

}  // namespace MipsRecomp

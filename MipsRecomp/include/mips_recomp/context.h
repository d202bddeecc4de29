// The recompiler's in-memory program: sections, functions, relocations and
// the mod-level links of that code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace MipsRecomp {

// Section indices that name no section of a context.
constexpr uint16_t SectionEvent = 0xFFFC;     // an event of this mod (symbol index into event_symbols)
constexpr uint16_t SectionImport = 0xFFFD;    // an imported function (symbol index into import_symbols)
constexpr uint16_t SectionAbsolute = 0xFFFE;  // an absolute address

// Numbered as the MIPS ELF relocation types.
enum class RelocType : uint8_t {
    R_MIPS_NONE = 0,
    R_MIPS_16 = 1,
    R_MIPS_32 = 2,
    R_MIPS_REL32 = 3,
    R_MIPS_26 = 4,
    R_MIPS_HI16 = 5,
    R_MIPS_LO16 = 6,
    R_MIPS_GPREL16 = 7,
};

struct Reloc {
    uint32_t address = 0;                // vram of the relocated word
    uint32_t target_section_offset = 0;  // offset of the target in its section
    uint32_t symbol_index = 0;           // import or event index for the special sections
    uint16_t target_section = 0;
    RelocType type = RelocType::R_MIPS_NONE;
    bool reference = false;              // target outside this context

    bool operator==(const Reloc&) const = default;
};

struct Section {
    uint32_t rom_addr = 0;
    uint32_t ram_addr = 0;
    uint32_t size = 0;
    uint32_t bss_size = 0;
    std::vector<Reloc> relocs;
    std::string name;
    bool relocatable = false;
    bool fixed_address = false;
    bool globally_loaded = false;
    std::optional<uint32_t> gp_ram_addr;

    bool operator==(const Section&) const = default;
};

struct Function {
    uint32_t vram = 0;
    uint32_t rom = 0;
    std::vector<uint32_t> words;  // as they lie in the binary (big-endian order)
    std::string name;
    uint16_t section_index = 0;
    bool stubbed = false;
    std::unordered_map<int32_t, std::string> text_hooks;

    bool operator==(const Function&) const = default;
};

struct ReferenceSection {
    uint32_t rom_addr = 0;
    bool relocatable = false;

    bool operator==(const ReferenceSection&) const = default;
};

struct ReferenceSymbol {
    std::string name;
    uint16_t section_index = 0;
    uint32_t section_offset = 0;

    bool operator==(const ReferenceSymbol&) const = default;
};

struct ImportSymbol {
    ReferenceSymbol base;
    size_t dependency_index = 0;

    bool operator==(const ImportSymbol&) const = default;
};

struct EventSymbol {
    ReferenceSymbol base;

    bool operator==(const EventSymbol&) const = default;
};

struct DependencyEvent {
    size_t dependency_index = 0;
    std::string name;

    bool operator==(const DependencyEvent&) const = default;
};

struct Callback {
    size_t function_index = 0;
    size_t dependency_event_index = 0;

    bool operator==(const Callback&) const = default;
};

struct FunctionReplacement {
    uint32_t func_index = 0;
    uint32_t section_vrom = 0;
    uint32_t vram = 0;
    uint32_t flags = 0;  // bit 0: force

    bool operator==(const FunctionReplacement&) const = default;
};

struct FunctionHook {
    uint32_t func_index = 0;
    uint32_t section_vrom = 0;
    uint32_t vram = 0;
    uint32_t flags = 0;  // bit 0: at_return

    bool operator==(const FunctionHook&) const = default;
};

constexpr uint32_t ReplacementForce = 1u << 0;
constexpr uint32_t HookAtReturn = 1u << 0;

// How a call target resolves among the functions of a context.
enum class CallTargetResolution {
    NotFound,
    Found,      // one function: call it by index
    Static,     // inside the caller's section but no function starts there: a static function
    Ambiguous,  // several candidates: call through the run-time lookup
};

class Context {
public:
    std::vector<ReferenceSection> reference_sections;
    std::vector<ReferenceSymbol> reference_symbols;
    bool all_reference_sections_relocatable = false;
    std::vector<Section> sections;
    std::vector<Function> functions;
    std::vector<std::vector<size_t>> section_functions;
    std::unordered_map<uint32_t, std::vector<size_t>> functions_by_vram;
    std::vector<uint8_t> rom;
    bool skip_reference_addend_check = true;
    bool use_lookup_for_all_function_calls = false;
    std::vector<std::string> dependencies;
    std::unordered_map<std::string, size_t> dependencies_by_name;
    std::vector<ImportSymbol> import_symbols;
    std::vector<DependencyEvent> dependency_events;
    std::vector<std::unordered_map<std::string, size_t>> dependency_events_by_name;
    std::vector<std::unordered_map<std::string, size_t>> dependency_imports_by_name;
    std::vector<FunctionReplacement> replacements;
    std::vector<size_t> exported_funcs;
    std::vector<Callback> callbacks;
    std::vector<EventSymbol> event_symbols;
    std::vector<FunctionHook> hooks;
    bool trace_mode = false;

    Context() = default;
    Context(Context&&) = default;
    Context& operator=(Context&&) = default;
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // False, changing nothing, when the id is already a dependency.
    bool add_dependency(const std::string& name);
    // False when the dependency index is out of range; a known (dependency,
    // name) pair gives its earlier index and adds nothing.
    bool add_dependency_event(const std::string& name, size_t dependency_index, size_t& event_index);
    // The caller guarantees that the dependency index is in range.
    void add_import_symbol(const std::string& name, size_t dependency_index);
    void add_event_symbol(const std::string& name);
    bool add_callback(size_t dependency_event_index, size_t function_index);

    // The caller guarantees that the symbol index is in range.
    const ReferenceSymbol& get_reference_symbol(uint16_t section_index, size_t symbol_index) const;
    bool is_reference_section_relocatable(uint16_t section_index) const;

    // The function a call from section section_index to target_vram reaches;
    // function_index is set when the answer is Found.
    CallTargetResolution resolve_call_target(uint16_t section_index, uint32_t target_vram,
                                             size_t& function_index) const;

    // Field-wise comparison, for checking that a written file reads back.
    bool operator==(const Context&) const = default;
};

}  // namespace MipsRecomp

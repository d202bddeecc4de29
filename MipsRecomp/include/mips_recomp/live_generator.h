// The generator that emits native x86-64 code for a run of functions while
// mods load, the output that owns that code and its patchable calls, and
// shim functions that carry a value into a call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "mips_recomp/generator.h"
#include "zrv/context.h"

namespace MipsRecomp {

struct LiveGeneratorInputs {
    uint32_t base_event_index = 0;
    void (*cop0_status_write)(zrv_context* ctx, uint32_t value) = nullptr;
    int64_t (*cop0_status_read)(zrv_context* ctx) = nullptr;
    void (*switch_error)(const char* func, uint32_t vram, uint32_t jtbl) = nullptr;
    void (*do_break)(uint32_t vram) = nullptr;
    zrv_func_t* (*get_function)(uint32_t vram) = nullptr;
    // None in mods: a guest syscall then fails the run.
    void (*syscall_handler)(uint8_t* rdram, zrv_context* ctx, uint32_t vram) = nullptr;
    void (*pause_self)(uint8_t* rdram) = nullptr;
    void (*trigger_event)(uint8_t* rdram, zrv_context* ctx, uint32_t event_index) = nullptr;
    // Current load addresses (guest, 0x80000000-based), read by the code at
    // run time; a relocation whose section index is not below the count is refused.
    const int32_t* reference_section_addresses = nullptr;
    size_t reference_section_count = 0;
    const int32_t* local_section_addresses = nullptr;
    size_t local_section_count = 0;
    void (*run_hook)(uint8_t* rdram, zrv_context* ctx, size_t hook_slot) = nullptr;
    std::unordered_map<size_t, size_t> entry_func_hooks;   // function index -> hook slot
    std::unordered_map<size_t, size_t> return_func_hooks;  // function index -> hook slot
    // When not empty: the local_section_addresses index of each context section.
    std::vector<uint16_t> section_table_indices;
};

// Owns the executable code of a run and what the code points at.
class LiveGeneratorOutput {
public:
    LiveGeneratorOutput() = default;
    LiveGeneratorOutput(LiveGeneratorOutput&& other) noexcept;
    LiveGeneratorOutput& operator=(LiveGeneratorOutput&& other) noexcept;
    LiveGeneratorOutput(const LiveGeneratorOutput&) = delete;
    LiveGeneratorOutput& operator=(const LiveGeneratorOutput&) = delete;
    ~LiveGeneratorOutput();

    size_t num_reference_symbol_jumps() const { return reference_symbol_jumps.size(); }
    std::pair<uint16_t, uint32_t> get_reference_symbol(size_t i) const { return reference_symbol_jumps[i].first; }
    // Patch the call targets; only while none of the code runs.
    void set_reference_symbol_jump(size_t i, const void* target);
    void populate_import_symbol_jumps(size_t import_index, const void* target);

    bool good = false;
    std::vector<std::unique_ptr<char[]>> string_literals;
    std::vector<std::unique_ptr<void*[]>> jump_tables;
    void* code = nullptr;
    size_t code_size = 0;
    std::vector<zrv_func_t*> functions;
    // ((section index, section offset), address of the call's patchable target)
    std::vector<std::pair<std::pair<uint16_t, uint32_t>, void*>> reference_symbol_jumps;
    std::multimap<size_t, void*> import_jumps_by_index;
    // The executable address less the writable view's address of the code.
    intptr_t executable_offset = 0;
    // The code's call-frame information, registered with the unwinder while
    // the code lives, so that exceptions pass through its frames.
    std::vector<uint8_t> unwind_frames;

private:
    void release();
};

struct LiveGeneratorContext;

class LiveGenerator final : public Generator {
public:
    LiveGenerator(size_t num_funcs, const LiveGeneratorInputs& inputs);
    ~LiveGenerator();
    LiveGenerator(const LiveGenerator&) = delete;
    LiveGenerator& operator=(const LiveGenerator&) = delete;

    // Once, after every function of the run.
    LiveGeneratorOutput finish();

    void process_binary_op(const BinaryOp& op, const InstructionContext& ctx) override;
    void process_unary_op(const UnaryOp& op, const InstructionContext& ctx) override;
    void process_store_op(const StoreOp& op, const InstructionContext& ctx) override;
    void emit_function_start(const std::string& function_name, size_t func_index) override;
    void emit_function_end() override;
    void emit_function_call_lookup(uint32_t addr) override;
    void emit_function_call_by_register(int reg) override;
    void emit_function_call_reference_symbol(const Context& context, uint16_t section_index, size_t symbol_index,
                                             uint32_t target_section_offset) override;
    void emit_function_call(const Context& context, size_t function_index) override;
    void emit_named_function_call(const std::string& function_name) override;
    void emit_goto(const std::string& target) override;
    void emit_label(const std::string& label_name) override;
    void emit_jtbl_addend_declaration(const JumpTable& jtbl, int reg) override;
    void emit_branch_condition(const ConditionalBranchOp& op, const InstructionContext& ctx) override;
    void emit_branch_close() override;
    void emit_switch(const Context& context, const JumpTable& jtbl, int reg) override;
    void emit_case(int case_index, const std::string& target_label) override;
    void emit_switch_error(uint32_t instr_vram, uint32_t jtbl_vram) override;
    void emit_switch_close() override;
    void emit_return(const Context& context, size_t func_index) override;
    void emit_check_fr(int fpr) override;
    void emit_check_nan(int fpr, bool is_double) override;
    void emit_cop0_status_read(int reg) override;
    void emit_cop0_status_write(int reg) override;
    void emit_cop1_cs_read(int reg) override;
    void emit_cop1_cs_write(int reg) override;
    void emit_muldiv(InstrId instr_id, int reg1, int reg2) override;
    void emit_syscall(uint32_t instr_vram) override;
    void emit_do_break(uint32_t instr_vram) override;
    void emit_pause_self() override;
    void emit_trigger_event(uint32_t event_index) override;
    void emit_comment(const std::string& comment) override;

    bool errored() const { return errored_; }

private:
    LiveGeneratorInputs inputs_;
    std::unique_ptr<LiveGeneratorContext> context_;
    bool errored_ = false;
};

bool recompile_function_live(LiveGenerator& generator, const Context& context, size_t function_index,
                             std::ostream& output_file, std::span<std::vector<uint32_t>> static_funcs_out,
                             bool tag_reference_relocations);

// A translated-function entry that calls target(rdram, ctx, value) as a tail call.
class ShimFunction {
public:
    ShimFunction(void (*target)(uint8_t* rdram, zrv_context* ctx, uint64_t value), uint64_t value);
    ~ShimFunction();
    ShimFunction(const ShimFunction&) = delete;
    ShimFunction& operator=(const ShimFunction&) = delete;

    void* code = nullptr;
    zrv_func_t* function = nullptr;
};

}  // namespace MipsRecomp

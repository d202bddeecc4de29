// The live generator's frame, labels, calls, jump tables and runtime
// services, the run's output and shim functions.
#include <algorithm>
#include <cfenv>
#include <cstring>

#include <fmt/format.h>

#include "live_emitter.h"
#include "mips_recomp/recompiler.h"

namespace MipsRecomp {

namespace {

asmjit::JitAllocator& jit_allocator() {
    static asmjit::JitAllocator allocator;
    return allocator;
}

// The rounding-mode field of the floating-point control register lives in
// the host floating-point environment.
int32_t read_rounding_mode() {
    switch (std::fegetround()) {
        case FE_TOWARDZERO: return 1;
        case FE_UPWARD: return 2;
        case FE_DOWNWARD: return 3;
        default: return 0;
    }
}

void write_rounding_mode(uint32_t value) {
    static constexpr int kModes[4] = {FE_TONEAREST, FE_TOWARDZERO, FE_UPWARD, FE_DOWNWARD};
    std::fesetround(kModes[value & 3]);
}

constexpr uint64_t kReferencePlaceholder = 0xFFFFFFFFFFFFFFFEull;
constexpr uint64_t kImportPlaceholder = 0xFFFFFFFFFFFFFFFFull;

std::unique_ptr<char[]> copy_string(const std::string& s) {
    auto out = std::make_unique<char[]>(s.size() + 1);
    std::memcpy(out.get(), s.c_str(), s.size() + 1);
    return out;
}

}  // namespace

LiveGenerator::LiveGenerator(size_t num_funcs, const LiveGeneratorInputs& inputs)
    : inputs_(inputs), context_(std::make_unique<LiveGeneratorContext>()) {
    LiveGeneratorContext& c = *context_;
    c.code.init(asmjit::Environment::host());
    c.code.setErrorHandler(&c.errors);
    c.a = std::make_unique<x86::Assembler>(&c.code);
    c.func_labels.reserve(num_funcs);
    for (size_t i = 0; i < num_funcs; i++) c.func_labels.push_back(c.a->newLabel());
    c.func_started.assign(num_funcs, false);
}

LiveGenerator::~LiveGenerator() = default;

void LiveGenerator::emit_function_start(const std::string& function_name, size_t func_index) {
    LiveGeneratorContext& c = *context_;
    LiveEmitter e(c, inputs_, errored_);
    c.function_name = function_name;
    if (func_index >= c.func_labels.size() || c.func_started[func_index]) {
        errored_ = true;
        return;
    }
    c.a->align(asmjit::AlignMode::kCode, 16);
    c.a->bind(c.func_labels[func_index]);
    c.func_started[func_index] = true;
    e.prologue();
    if (auto it = inputs_.entry_func_hooks.find(func_index); it != inputs_.entry_func_hooks.end()) {
        e.guest_arguments();
        e.a().mov(x86::rdx, uint64_t(it->second));
        e.call_absolute(reinterpret_cast<const void*>(inputs_.run_hook));
    }
}

void LiveGenerator::emit_function_end() {
    LiveGeneratorContext& c = *context_;
    if (!c.pending_jumps_by_label.empty() || c.cur_branch_jump) errored_ = true;
    for (size_t i = 0; i < c.switch_case_labels.size(); i++) {
        std::vector<asmjit::Label> targets;
        for (const std::string& name : c.switch_case_labels[i]) {
            auto it = c.labels.find(name);
            if (it == c.labels.end()) {
                errored_ = true;
                targets.push_back(asmjit::Label());
            } else {
                targets.push_back(it->second);
            }
        }
        if (i < c.unresolved_jump_table_storage.size()) {
            c.resolved_jump_tables.emplace_back(std::move(targets), std::move(c.unresolved_jump_table_storage[i]));
        }
    }
    c.switch_case_labels.clear();
    c.unresolved_jump_table_storage.clear();
    c.labels.clear();
    c.pending_jumps_by_label.clear();
    c.cur_branch_jump.reset();
}

void LiveGenerator::emit_label(const std::string& label_name) {
    LiveGeneratorContext& c = *context_;
    if (c.labels.contains(label_name)) return;  // a name keeps its first label
    asmjit::Label label;
    if (auto it = c.pending_jumps_by_label.find(label_name); it != c.pending_jumps_by_label.end()) {
        label = it->second;
        c.pending_jumps_by_label.erase(it);
    } else {
        label = c.a->newLabel();
    }
    c.a->bind(label);
    c.labels.emplace(label_name, label);
}

void LiveGenerator::emit_goto(const std::string& target) {
    LiveGeneratorContext& c = *context_;
    if (auto it = c.labels.find(target); it != c.labels.end()) {
        c.a->jmp(it->second);
        return;
    }
    auto [it, inserted] = c.pending_jumps_by_label.try_emplace(target);
    if (inserted) it->second = c.a->newLabel();
    c.a->jmp(it->second);
}

void LiveGenerator::emit_branch_condition(const ConditionalBranchOp& op, const InstructionContext& ctx) {
    LiveGeneratorContext& c = *context_;
    LiveEmitter e(c, inputs_, errored_);
    const UnaryOpType op1 = op.operands.operand_operations[0];
    auto is_word_view = [](Operand o) {
        return o == Operand::FdU32L || o == Operand::FsU32L || o == Operand::FtU32L;
    };
    if (c.cur_branch_jump || (op1 != UnaryOpType::None && op1 != UnaryOpType::ToS64) ||
        op.operands.operand_operations[1] != UnaryOpType::None || is_word_view(op.operands.operands[0]) ||
        is_word_view(op.operands.operands[1]) || ctx.reloc_type != RelocType::R_MIPS_NONE) {
        errored_ = true;
        return;
    }
    const bool is_signed = op1 == UnaryOpType::ToS64;
    x86::CondCode skip;
    switch (op.comparison) {
        case BinaryOpType::Equal: skip = x86::CondCode::kNE; break;
        case BinaryOpType::NotEqual: skip = x86::CondCode::kE; break;
        case BinaryOpType::Less: skip = is_signed ? x86::CondCode::kGE : x86::CondCode::kAE; break;
        case BinaryOpType::LessEq: skip = is_signed ? x86::CondCode::kG : x86::CondCode::kA; break;
        case BinaryOpType::Greater: skip = is_signed ? x86::CondCode::kLE : x86::CondCode::kBE; break;
        case BinaryOpType::GreaterEq: skip = is_signed ? x86::CondCode::kL : x86::CondCode::kB; break;
        default: errored_ = true; return;
    }
    auto a = e.operand(op.operands.operands[0], ctx, x86::r9);
    auto b = e.operand(op.operands.operands[1], ctx, x86::r10);
    if (!a || !b) {
        errored_ = true;
        return;
    }
    e.load(reg::r0, *a);
    e.load(reg::r1, *b);
    e.a().cmp(reg::r0, reg::r1);
    c.cur_branch_jump = e.a().newLabel();
    e.a().j(skip, *c.cur_branch_jump);
}

void LiveGenerator::emit_branch_close() {
    LiveGeneratorContext& c = *context_;
    if (!c.cur_branch_jump) {
        errored_ = true;
        return;
    }
    c.a->bind(*c.cur_branch_jump);
    c.cur_branch_jump.reset();
}

void LiveGenerator::emit_function_call(const Context&, size_t function_index) {
    LiveGeneratorContext& c = *context_;
    if (function_index >= c.func_labels.size()) {
        errored_ = true;
        return;
    }
    LiveEmitter e(c, inputs_, errored_);
    e.guest_arguments();
    e.a().call(c.func_labels[function_index]);
    c.local_calls.push_back(function_index);
}

void LiveGenerator::emit_function_call_reference_symbol(const Context&, uint16_t section_index, size_t symbol_index,
                                                        uint32_t target_section_offset) {
    LiveGeneratorContext& c = *context_;
    LiveEmitter e(c, inputs_, errored_);
    e.guest_arguments();
    if (section_index == SectionImport) {
        c.import_jumps.emplace(symbol_index, e.call_rewritable(kImportPlaceholder));
    } else {
        c.reference_symbol_jumps.push_back({section_index, target_section_offset, e.call_rewritable(kReferencePlaceholder)});
    }
}

void LiveGenerator::emit_named_function_call(const std::string&) { errored_ = true; }

// The looked-up function, called with guest memory and the context.
static void call_looked_up(LiveEmitter& e, const LiveGeneratorInputs& inputs) {
    e.call_absolute(reinterpret_cast<const void*>(inputs.get_function));
    e.a().mov(reg::call, reg::r0);  // not an argument register: the arguments come next
    e.guest_arguments();
    e.a().call(reg::call);
}

void LiveGenerator::emit_function_call_lookup(uint32_t addr) {
    LiveEmitter e(*context_, inputs_, errored_);
    e.a().mov(x86::edi, addr);
    call_looked_up(e, inputs_);
}

void LiveGenerator::emit_function_call_by_register(int reg) {
    LiveEmitter e(*context_, inputs_, errored_);
    e.a().mov(x86::edi, x86::dword_ptr(reg::ctx, gpr_offset(reg)));
    call_looked_up(e, inputs_);
}

void LiveGenerator::emit_return(const Context&, size_t func_index) {
    LiveEmitter e(*context_, inputs_, errored_);
    if (auto it = inputs_.return_func_hooks.find(func_index); it != inputs_.return_func_hooks.end()) {
        e.guest_arguments();
        e.a().mov(x86::rdx, uint64_t(it->second));
        e.call_absolute(reinterpret_cast<const void*>(inputs_.run_hook));
    }
    e.epilogue();
}

void LiveGenerator::emit_switch(const Context& context, const JumpTable& jtbl, int reg) {
    LiveGeneratorContext& c = *context_;
    LiveEmitter e(c, inputs_, errored_);
    std::vector<std::string> names;
    names.reserve(jtbl.entries.size());
    for (uint32_t entry : jtbl.entries) names.push_back(fmt::format("L_{:08X}", entry));
    c.switch_case_labels.push_back(std::move(names));
    auto storage = std::make_unique<void*[]>(jtbl.entries.size());  // zero-filled

    e.a().mov(reg::r0, x86::qword_ptr(reg::ctx, gpr_offset(reg)));
    const Section* section = jtbl.section_index < context.sections.size() ? &context.sections[jtbl.section_index]
                                                                          : nullptr;
    if (section && section->relocatable) {
        const uint32_t index = jtbl.section_index < inputs_.section_table_indices.size() &&
                                       !inputs_.section_table_indices.empty()
                                   ? inputs_.section_table_indices[jtbl.section_index]
                                   : jtbl.section_index;
        if (!e.load_reloc_address(reg::r1, false, index, jtbl.vram - section->ram_addr)) return;
        e.a().sub(reg::r0, reg::r1);
    } else {
        e.a().mov(reg::r1, int64_t(int32_t(jtbl.vram)));
        e.a().sub(reg::r0, reg::r1);
    }
    // Unsigned: a negative difference is out of range too.
    e.a().mov(reg::r1, uint64_t(4) * jtbl.entries.size());
    e.a().cmp(reg::r0, reg::r1);
    const asmjit::Label stub = e.a().newLabel();
    e.a().jae(stub);
    c.switch_errors.push_back({jtbl.jr_vram, jtbl.vram, stub, c.function_name});
    e.a().mov(reg::r1, uint64_t(uintptr_t(storage.get())));
    e.a().jmp(x86::qword_ptr(reg::r1, reg::r0, 1));
    c.unresolved_jump_table_storage.push_back(std::move(storage));
}

void LiveGenerator::emit_jtbl_addend_declaration(const JumpTable&, int) {}
void LiveGenerator::emit_case(int, const std::string&) {}
void LiveGenerator::emit_switch_error(uint32_t, uint32_t) {}
void LiveGenerator::emit_switch_close() {}
void LiveGenerator::emit_check_fr(int) {}
void LiveGenerator::emit_check_nan(int, bool) {}
void LiveGenerator::emit_comment(const std::string&) {}

void LiveGenerator::emit_cop0_status_read(int reg) {
    if (reg == 0) return;
    LiveEmitter e(*context_, inputs_, errored_);
    e.a().mov(x86::rdi, reg::ctx);
    e.call_absolute(reinterpret_cast<const void*>(inputs_.cop0_status_read));
    e.a().mov(x86::qword_ptr(reg::ctx, gpr_offset(reg)), reg::r0);
}

void LiveGenerator::emit_cop0_status_write(int reg) {
    LiveEmitter e(*context_, inputs_, errored_);
    e.a().mov(x86::rdi, reg::ctx);
    if (reg == 0) {
        e.a().xor_(x86::esi, x86::esi);
    } else {
        e.a().mov(x86::esi, x86::dword_ptr(reg::ctx, gpr_offset(reg)));
    }
    e.call_absolute(reinterpret_cast<const void*>(inputs_.cop0_status_write));
}

void LiveGenerator::emit_cop1_cs_read(int reg) {
    if (reg == 0) return;
    LiveEmitter e(*context_, inputs_, errored_);
    e.call_absolute(reinterpret_cast<const void*>(&read_rounding_mode));
    e.a().movsxd(reg::r0, reg::r0.r32());
    e.a().mov(x86::qword_ptr(reg::ctx, gpr_offset(reg)), reg::r0);
}

void LiveGenerator::emit_cop1_cs_write(int reg) {
    LiveEmitter e(*context_, inputs_, errored_);
    if (reg == 0) {
        e.a().xor_(x86::edi, x86::edi);
    } else {
        e.a().mov(x86::edi, x86::dword_ptr(reg::ctx, gpr_offset(reg)));
    }
    e.call_absolute(reinterpret_cast<const void*>(&write_rounding_mode));
}

void LiveGenerator::emit_syscall(uint32_t instr_vram) {
    // Mods get no handler: calling through none must not happen.
    if (!inputs_.syscall_handler) {
        errored_ = true;
        return;
    }
    LiveEmitter e(*context_, inputs_, errored_);
    e.guest_arguments();
    e.a().mov(x86::edx, instr_vram);
    e.call_absolute(reinterpret_cast<const void*>(inputs_.syscall_handler));
}

void LiveGenerator::emit_do_break(uint32_t instr_vram) {
    LiveEmitter e(*context_, inputs_, errored_);
    e.a().mov(x86::edi, instr_vram);
    e.call_absolute(reinterpret_cast<const void*>(inputs_.do_break));
}

void LiveGenerator::emit_pause_self() {
    LiveEmitter e(*context_, inputs_, errored_);
    e.a().lea(x86::rdi, x86::ptr(reg::mem, int32_t(INT32_MIN)));
    e.call_absolute(reinterpret_cast<const void*>(inputs_.pause_self));
}

void LiveGenerator::emit_trigger_event(uint32_t event_index) {
    LiveEmitter e(*context_, inputs_, errored_);
    e.guest_arguments();
    e.a().mov(x86::edx, event_index + inputs_.base_event_index);
    e.call_absolute(reinterpret_cast<const void*>(inputs_.trigger_event));
}

LiveGeneratorOutput LiveGenerator::finish() {
    LiveGeneratorOutput out;
    if (!context_) return out;
    std::unique_ptr<LiveGeneratorContext> owned = std::move(context_);
    LiveGeneratorContext& c = *owned;
    if (errored_ || c.errors.failed) return out;
    for (size_t index : c.local_calls) {
        if (!c.func_started[index]) return out;
    }

    if (!c.switch_errors.empty()) {
        LiveEmitter e(c, inputs_, errored_);
        // Every function shares the frame, so one exit serves all stubs.
        const asmjit::Label exit = e.a().newLabel();
        for (const auto& err : c.switch_errors) {
            e.a().bind(err.stub);
            out.string_literals.push_back(copy_string(err.function_name));
            e.a().mov(x86::rdi, uint64_t(uintptr_t(out.string_literals.back().get())));
            e.a().mov(x86::esi, err.instr_vram);
            e.a().mov(x86::edx, err.jtbl_vram);
            e.call_absolute(reinterpret_cast<const void*>(inputs_.switch_error));
            e.a().jmp(exit);
        }
        e.a().bind(exit);
        e.epilogue();
    }

    c.code.flatten();
    c.code.resolveUnresolvedLinks();
    const size_t size = c.code.codeSize();
    void* rx = nullptr;
    void* rw = nullptr;
    if (size == 0 && !c.errors.failed) {
        // No functions: nothing to run, and nothing failed.
        out.functions.assign(c.func_labels.size(), nullptr);
        out.good = true;
        errored_ = false;
        return out;
    }
    if (c.errors.failed || jit_allocator().alloc(&rx, &rw, size) != asmjit::kErrorOk) {
        out.string_literals.clear();
        return out;  // no executable memory: not good
    }
    if (c.code.relocateToBase(uint64_t(uintptr_t(rx))) != asmjit::kErrorOk) {
        jit_allocator().release(rx);
        out.string_literals.clear();
        return out;
    }
    c.code.copyFlattenedData(rw, size, asmjit::CopySectionFlags::kPadSectionBuffer);
    out.code = rx;
    out.code_size = size;
    out.executable_offset = reinterpret_cast<intptr_t>(rx) - reinterpret_cast<intptr_t>(rw);
    auto address = [&](const asmjit::Label& label) {
        return static_cast<uint8_t*>(rx) + c.code.labelOffsetFromBase(label);
    };

    out.functions.resize(c.func_labels.size(), nullptr);
    std::vector<LiveFunctionRange> ranges;
    for (size_t i = 0; i < c.func_labels.size(); i++) {
        if (c.func_started[i]) {
            out.functions[i] = reinterpret_cast<zrv_func_t*>(address(c.func_labels[i]));
            ranges.push_back({uintptr_t(out.functions[i]), 0});
        }
    }
    // Each function reaches to the next one's start; the last, with the
    // shared exit of the switch errors, to the end of the code.
    std::sort(ranges.begin(), ranges.end(), [](const auto& a, const auto& b) { return a.begin < b.begin; });
    for (size_t i = 0; i < ranges.size(); i++) {
        const uintptr_t end = i + 1 < ranges.size() ? ranges[i + 1].begin : uintptr_t(rx) + size;
        ranges[i].size = end - ranges[i].begin;
    }
    out.unwind_frames = build_live_unwind_frames(ranges, c.prologue_marks);
    register_live_unwind_frames(out.unwind_frames);
    for (const auto& r : c.reference_symbol_jumps) {
        out.reference_symbol_jumps.push_back({{r.section_index, r.section_offset}, static_cast<uint8_t*>(rx) + r.target_offset});
    }
    for (const auto& [index, offset] : c.import_jumps) {
        out.import_jumps_by_index.emplace(index, static_cast<uint8_t*>(rx) + offset);
    }
    for (auto& [labels, storage] : c.resolved_jump_tables) {
        for (size_t i = 0; i < labels.size(); i++) storage[i] = address(labels[i]);
        out.jump_tables.push_back(std::move(storage));
    }
    out.good = true;
    errored_ = false;
    return out;
}

LiveGeneratorOutput::LiveGeneratorOutput(LiveGeneratorOutput&& other) noexcept { *this = std::move(other); }

LiveGeneratorOutput& LiveGeneratorOutput::operator=(LiveGeneratorOutput&& other) noexcept {
    if (this == &other) return *this;
    release();
    good = other.good;
    string_literals = std::move(other.string_literals);
    jump_tables = std::move(other.jump_tables);
    code = std::exchange(other.code, nullptr);
    unwind_frames = std::move(other.unwind_frames);  // the registered image does not move
    other.unwind_frames.clear();
    code_size = std::exchange(other.code_size, 0);
    functions = std::move(other.functions);
    reference_symbol_jumps = std::move(other.reference_symbol_jumps);
    import_jumps_by_index = std::move(other.import_jumps_by_index);
    executable_offset = other.executable_offset;
    other.good = false;
    return *this;
}

LiveGeneratorOutput::~LiveGeneratorOutput() { release(); }

void LiveGeneratorOutput::release() {
    deregister_live_unwind_frames(unwind_frames);
    if (code) jit_allocator().release(code);
    code = nullptr;
}

// Writes a call's 64-bit target through the writable view of the code.
static void patch_target(void* jump_addr, const void* target, intptr_t executable_offset) {
    auto* rw = reinterpret_cast<uint8_t*>(reinterpret_cast<intptr_t>(jump_addr) - executable_offset);
    const uint64_t value = uint64_t(uintptr_t(target));
    std::memcpy(rw, &value, sizeof value);
}

void LiveGeneratorOutput::set_reference_symbol_jump(size_t i, const void* target) {
    patch_target(reference_symbol_jumps[i].second, target, executable_offset);
}

void LiveGeneratorOutput::populate_import_symbol_jumps(size_t import_index, const void* target) {
    auto [first, last] = import_jumps_by_index.equal_range(import_index);
    for (auto it = first; it != last; ++it) patch_target(it->second, target, executable_offset);
}

bool recompile_function_live(LiveGenerator& generator, const Context& context, size_t function_index,
                             std::ostream& output_file, std::span<std::vector<uint32_t>> static_funcs_out,
                             bool tag_reference_relocations) {
    return recompile_function_custom(generator, context, function_index, output_file, static_funcs_out,
                                     tag_reference_relocations);
}

ShimFunction::ShimFunction(void (*target)(uint8_t*, zrv_context*, uint64_t), uint64_t value) {
    asmjit::CodeHolder code;
    EmitErrors errors;
    code.init(asmjit::Environment::host());
    code.setErrorHandler(&errors);
    x86::Assembler a(&code);
    // rdi and rsi pass through; the value is the third argument; a tail call.
    a.mov(x86::rdx, value);
    a.mov(x86::r11, uint64_t(uintptr_t(target)));
    a.jmp(x86::r11);
    code.flatten();
    const size_t size = code.codeSize();
    void* rx = nullptr;
    void* rw = nullptr;
    if (errors.failed || jit_allocator().alloc(&rx, &rw, size) != asmjit::kErrorOk) return;
    code.relocateToBase(uint64_t(uintptr_t(rx)));
    code.copyFlattenedData(rw, size, asmjit::CopySectionFlags::kPadSectionBuffer);
    this->code = rx;
    function = reinterpret_cast<zrv_func_t*>(rx);
}

ShimFunction::~ShimFunction() {
    if (code) jit_allocator().release(code);
    code = nullptr;
    function = nullptr;
}

}  // namespace MipsRecomp

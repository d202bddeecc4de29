#include "hooks/processes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <unordered_map>
#include <vector>

#include "hooks/env_switches.h"
#include "hooks/hook_points.h"
#include "platform/fiber.h"
#include "guestmem/guest_memory.h"
#include "zrv/overlays.h"

namespace hooks::processes {
namespace {

bool g_trace_procs = hooks::env_present("ZRV_TRACE_PROCS");

struct ProcessFiber {
    platform::Fiber fiber = nullptr;
    zrv_context* context = nullptr;  // owned unless own
    bool own = false;
    uint32_t saved_ra = 0;
    uint32_t saved_sp = 0;
    uint32_t block = 0;
    uint8_t* rdram = nullptr;
};

void release(ProcessFiber* record);

// Block address to record, with a small direct-mapped cache in front so
// that steady switching does no hashing. A block's slot is its address in
// 16-byte units modulo 64: the game's pool records lie 0x450 bytes (69 units,
// an odd number) apart, so any 64 of them in a row take 64 distinct slots.
// The thread's own record, which every process switches back to, is kept in
// a slot of its own and shares it with no process block.
class BlockMap {
public:
    static constexpr size_t kSlots = 64;

    ProcessFiber* find(uint32_t block) {
        Slot& slot = slot_of(block);
        if (slot.block == block && block != 0) [[likely]] {
            return slot.record;
        }
        auto it = map_.find(block);
        if (it == map_.end()) {
            return nullptr;
        }
        place(block, it->second);
        return it->second;
    }
    // The cache's entry for the block: its record (null when the block is
    // not cached) and that record's fiber, read without the record.
    struct Cached {
        ProcessFiber* record;
        platform::Fiber fiber;
    };
    Cached cached(uint32_t block) {
        const Slot& slot = slot_of(block);
        if (slot.block == block && block != 0) {
            return {slot.record, slot.fiber};
        }
        return {nullptr, nullptr};
    }
    void set(uint32_t block, ProcessFiber* record) {
        map_[block] = record;
        place(block, record);
    }
    void erase(uint32_t block) {
        map_.erase(block);
        forget(block);
    }
    const std::unordered_map<uint32_t, ProcessFiber*>& entries() const { return map_; }

    // Blocks whose records the cache holds, the own slot's among them.
    size_t cached_blocks() const {
        size_t n = own_.block != 0 ? 1 : 0;
        for (const Slot& slot : cache_) {
            n += slot.block != 0 ? 1 : 0;
        }
        return n;
    }

private:
    struct Slot {
        uint32_t block = 0;
        ProcessFiber* record = nullptr;
        platform::Fiber fiber = nullptr;  // the record's, which never changes
    };
    Slot& process_slot(uint32_t block) { return cache_[(block >> 4) % kSlots]; }
    Slot& slot_of(uint32_t block) { return own_.block == block ? own_ : process_slot(block); }

    // The block is in at most one slot: the own slot for the own record,
    // else its process slot.
    void place(uint32_t block, ProcessFiber* record) {
        forget(block);
        (record->own ? own_ : process_slot(block)) = {block, record, record->fiber};
    }
    void forget(uint32_t block) {
        if (own_.block == block) {
            own_ = {};
        }
        Slot& slot = process_slot(block);
        if (slot.block == block) {
            slot = {};
        }
    }

    std::unordered_map<uint32_t, ProcessFiber*> map_;
    Slot own_{};
    std::array<Slot, kSlots> cache_{};
};

struct ProcessFiberTable {
    ProcessFiber* current = nullptr;
    ProcessFiber own_record;
    std::vector<ProcessFiber*> finished;
    BlockMap by_block;
    // An exception that left a process's function, raised again on the
    // thread's own fiber (stacks are never unwound across fibers).
    std::exception_ptr carried;
    size_t created = 0;
    size_t deleted = 0;

    ~ProcessFiberTable() {
        // The thread ends: every process stack goes as it is.
        std::vector<ProcessFiber*> all = finished;
        for (const auto& [block, record] : by_block.entries()) {
            all.push_back(record);
        }
        if (current != nullptr) {
            all.push_back(current);
        }
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        for (ProcessFiber* record : all) {
            if (record != &own_record) {
                release(record);
            }
        }
    }
};

// The table, created at the thread's first use; reached through a plain
// pointer so that its accesses need no thread-local initialisation check,
// and in the initial-exec model, whose accesses are no calls to the compiler:
// process_switch then keeps its arguments in scratch registers and sets up
// no frame.
[[gnu::tls_model("initial-exec")]] thread_local ProcessFiberTable* t_table = nullptr;

[[gnu::noinline]] ProcessFiberTable& make_table() {
    thread_local ProcessFiberTable t;
    t_table = &t;
    return t;
}

inline ProcessFiberTable& table() {
    ProcessFiberTable* t = t_table;
    return t != nullptr ? *t : make_table();
}

void release(ProcessFiber* record) {
    platform::delete_fiber(record->fiber);
    delete record->context;
    delete record;
}

uint32_t word(uint8_t* rdram, uint32_t address) {
    return zrv::mem_wu(rdram, address);
}

gpr sign_extend(uint32_t value) {
    return gpr(int64_t(int32_t(value)));
}

// All registers and flags; the odd-register view points into the copy.
zrv_context* copy_context(const zrv_context* source) {
    auto* copy = new zrv_context(*source);
    copy->f_odd = source->f_odd == &source->f1.u32l ? &copy->f1.u32l : &copy->f0.u32h;
    return copy;
}

[[gnu::noinline]] void delete_finished_records(ProcessFiberTable& t) {
    auto keep = std::remove_if(t.finished.begin(), t.finished.end(), [&t](ProcessFiber* record) {
        if (record == t.current) {
            return false;
        }
        release(record);
        ++t.deleted;
        return true;
    });
    t.finished.erase(keep, t.finished.end());
}

inline void delete_finished_fibers(ProcessFiberTable& t) {
    if (!t.finished.empty()) {
        delete_finished_records(t);
    }
}

// Drops a record from the map under its block (which must be its own entry).
void unmap(ProcessFiberTable& t, ProcessFiber* record) {
    if (t.by_block.find(record->block) == record) {
        t.by_block.erase(record->block);
    }
    record->block = 0;
}

// Map B to the record; a record that held B before is left without a block,
// and is deleted when nothing can reach it any more.
[[gnu::always_inline]] inline void map_block(ProcessFiberTable& t, uint32_t block, ProcessFiber* record) {
    if (record->block == block) {
        return;  // already its entry
    }
    ProcessFiber* old = t.by_block.find(block);
    if (old != nullptr && old != record) {
        old->block = 0;
        if (!old->own && old != t.current) {
            t.finished.push_back(old);
        }
    }
    if (record->block != 0 && record->block != block) {
        unmap(t, record);
    }
    t.by_block.set(block, record);
    record->block = block;
}

[[gnu::always_inline]] inline ProcessFiber* get_current_process_fiber(ProcessFiberTable& t, zrv_context* ctx) {
    if (t.current == nullptr) {
        t.own_record.fiber = platform::convert_thread_to_fiber();
        t.own_record.context = ctx;
        t.own_record.own = true;
        t.current = &t.own_record;
    }
    return t.current;
}

// Word by word through the guest window, for a block at its edge.
[[gnu::noinline]] void store_block_words(uint8_t* rdram, const zrv_context* ctx, uint32_t block) {
    const gpr* s = &ctx->r16;
    zrv::mem_wu(rdram, block + kBlockRa) = uint32_t(ctx->r31);
    zrv::mem_wu(rdram, block + kBlockSp) = uint32_t(ctx->r29);
    zrv::mem_wu(rdram, block + kBlockFp) = uint32_t(ctx->r30);
    zrv::mem_wu(rdram, block + kBlockGp) = uint32_t(ctx->r28);
    for (uint32_t i = 0; i < 8; ++i) {
        zrv::mem_wu(rdram, block + kBlockS0 + 4 * i) = uint32_t(s[i]);
    }
}

[[gnu::always_inline]] inline void store_block_registers(uint8_t* rdram, const zrv_context* ctx, uint32_t block) {
    if (block_in_memory(block)) [[likely]] {
        store_block_runs(rdram, ctx, block);
    } else {
        store_block_words(rdram, ctx, block);
    }
}

[[gnu::always_inline]] inline void save_process_registers(ProcessFiberTable& t, uint8_t* rdram, zrv_context* ctx,
                                                          uint32_t block, ProcessFiber* record) {
    store_block_registers(rdram, ctx, block);
    record->saved_ra = uint32_t(ctx->r31);
    record->saved_sp = uint32_t(ctx->r29);
    map_block(t, block, record);
}

[[noreturn]] void process_fiber_main(void* param);

ProcessFiber* create_process_fiber(ProcessFiberTable& t, uint8_t* rdram, uint32_t block, zrv_context* ctx,
                                   bool exec) {
    auto* record = new ProcessFiber;
    record->rdram = rdram;
    record->context = copy_context(ctx);
    zrv_context* c = record->context;
    c->r31 = sign_extend(word(rdram, block + kBlockRa));
    c->r29 = sign_extend(word(rdram, block + kBlockSp));
    c->r30 = exec ? c->r29 : sign_extend(word(rdram, block + kBlockFp));
    c->r28 = sign_extend(word(rdram, block + kBlockGp));
    if (!exec) {
        gpr* s[8] = {&c->r16, &c->r17, &c->r18, &c->r19, &c->r20, &c->r21, &c->r22, &c->r23};
        for (uint32_t i = 0; i < 8; ++i) {
            *s[i] = sign_extend(word(rdram, block + kBlockS0 + 4 * i));
        }
    }
    c->r4 = sign_extend(block);
    record->fiber = platform::create_fiber(kProcessStackSize, process_fiber_main, record);
    if (record->fiber == nullptr) {
        std::fprintf(stderr, "[procs] CreateFiber failed (%lu)\n", platform::last_fiber_error());
        std::fflush(stderr);
        std::exit(1);
    }
    ++t.created;
    map_block(t, block, record);
    if (g_trace_procs) {
        std::printf("[procs] start block 0x%08X at 0x%08X sp 0x%08X%s\n", block, uint32_t(c->r31),
                    uint32_t(c->r29), exec ? " (exec)" : "");
        std::fflush(stdout);
    }
    return record;
}

[[gnu::always_inline]] inline ProcessFiber* find_or_create_process_fiber(ProcessFiberTable& t, uint8_t* rdram,
                                                                       uint32_t block, zrv_context* ctx) {
    ProcessFiber* record = t.by_block.find(block);
    if (record != nullptr && record->saved_ra == word(rdram, block + kBlockRa) &&
        record->saved_sp == word(rdram, block + kBlockSp)) {
        return record;
    }
    return create_process_fiber(t, rdram, block, ctx, false);
}

// Fibers never leave their thread, so the table is the same when this
// fiber is switched back to.
[[gnu::always_inline]] inline void switch_to_process_fiber(ProcessFiberTable& t, ProcessFiber* record) {
    if (record == t.current) {
        return;
    }
    t.current = record;
    platform::switch_to_fiber(record->fiber);
    // Switched back to.
    delete_finished_fibers(t);
    if (t.carried && t.current->own) {
        std::exception_ptr error = std::move(t.carried);
        t.carried = nullptr;
        std::rethrow_exception(error);
    }
}

// Ends the running record: it goes when the next fiber runs.
void end_current(ProcessFiberTable& t, ProcessFiber* current, uint32_t keep_block) {
    if (current->own) {
        return;
    }
    if (current->block != 0 && current->block != keep_block) {
        unmap(t, current);
    }
    current->block = 0;
    t.finished.push_back(current);
}

void process_fiber_main(void* param) {
    auto* record = static_cast<ProcessFiber*>(param);
    ProcessFiberTable& t = table();
    t.current = record;
    delete_finished_fibers(t);
    std::exception_ptr error;
    try {
        for (;;) {
            zrv_func_t* func = get_function(int32_t(record->context->r31));
            func(record->rdram, record->context);
        }
    } catch (...) {
        error = std::current_exception();
    }
    // Out of the handler before leaving this stack for good.
    t.carried = std::move(error);
    end_current(t, record, 0);
    for (;;) {
        switch_to_process_fiber(t, &t.own_record);
    }
}

}  // namespace

ProcessStats process_stats() {
    const ProcessFiberTable& t = table();
    return ProcessStats{t.created,
                        t.deleted,
                        t.created - t.deleted,
                        t.finished.size(),
                        t.current == nullptr ? 0 : t.current->block,
                        t.current != nullptr && t.current->own,
                        t.by_block.cached_blocks()};
}

bool trace_procs_enabled() {
    return g_trace_procs;
}

void set_trace_procs(bool on) {
    g_trace_procs = on;
}

}  // namespace hooks::processes

using namespace hooks::processes;

extern "C" void process_save(uint8_t* rdram, zrv_context* ctx) {
    ProcessFiberTable& t = table();
    save_process_registers(t, rdram, ctx, uint32_t(ctx->r4), get_current_process_fiber(t, ctx));
}

namespace {

[[gnu::noinline]] void process_switch_full(uint8_t* rdram, zrv_context* ctx) {
    ProcessFiberTable& t = table();
    const uint32_t target = uint32_t(ctx->r4);
    ProcessFiber* current = get_current_process_fiber(t, ctx);
    save_process_registers(t, rdram, ctx, uint32_t(ctx->r5), current);
    switch_to_process_fiber(t, find_or_create_process_fiber(t, rdram, target, ctx));
}

[[gnu::noinline]] void after_switch_full(ProcessFiberTable& t) {
    delete_finished_fibers(t);
    if (t.carried && t.current->own) {
        std::exception_ptr error = std::move(t.carried);
        t.carried = nullptr;
        std::rethrow_exception(error);
    }
}

// What follows the jump of a steady switch, back on the switching fiber;
// the table is this thread's again.
[[gnu::always_inline]] inline void after_steady_jump() {
    ProcessFiberTable* t = t_table;
    if (!t->finished.empty() || t->carried) [[unlikely]] {
        after_switch_full(*t);
    }
}

// The steady switch's checks and stores, holding nothing of its own across
// the jump: the caller's record already stands for the block it saves into,
// and the target's record is in the block cache and matches its block. The
// fiber to jump to, or null when the switch went the full way (which stores
// the same words again) and is over.
[[gnu::always_inline]] inline platform::Fiber steady_switch(uint8_t* rdram, zrv_context* ctx) {
    ProcessFiberTable* t = t_table;
    ProcessFiber* current = t != nullptr ? t->current : nullptr;
    const uint32_t save = uint32_t(ctx->r5);
    if (current == nullptr || current->block != save || !block_in_memory(save)) [[unlikely]] {
        process_switch_full(rdram, ctx);
        return nullptr;
    }
    const uint32_t target = uint32_t(ctx->r4);
    store_block_runs(rdram, ctx, save);
    current->saved_ra = uint32_t(ctx->r31);
    current->saved_sp = uint32_t(ctx->r29);
    const auto [record, fiber] = t->by_block.cached(target);
    if (record == nullptr || record == current || record->saved_ra != word(rdram, target + kBlockRa) ||
        record->saved_sp != word(rdram, target + kBlockSp)) [[unlikely]] {
        process_switch_full(rdram, ctx);
        return nullptr;
    }
    t->current = record;
    return fiber;
}

}  // namespace

#if defined(__x86_64__) && !defined(ZRV_FIBER_SANITIZED)
// process_switch returns to the caller of the fiber it resumes, whose return
// address the processor's return prediction never saw: every return out of
// a switch missed, twice per round trip and most of a switch's cost. So the
// switch below makes no call it does not return from and goes back by an
// indirect jump: it enters the context jump by a jump, with its own
// resumption point pushed as the return address, and then takes its return
// address off the stack itself. The jump keeps the same transfer as
// platform::switch_to_fiber (the leaving fiber as its data, its context
// stored on arrival), so either side may be suspended in either.
namespace {
struct SteadyJump {
    boost::context::detail::fcontext_t to;
    platform::FiberRecord* from;
};
static_assert(offsetof(platform::FiberRecord, context) == 0, "stored on arrival at the record's start");
}  // namespace

// The jump to make (no context when the switch is over).
extern "C" [[gnu::visibility("hidden"), gnu::used]] SteadyJump process_switch_steady(uint8_t* rdram,
                                                                                     zrv_context* ctx) {
    const platform::Fiber fiber = steady_switch(rdram, ctx);
    if (fiber == nullptr) {
        return {nullptr, nullptr};
    }
    platform::FiberRecord* from = platform::fiber_detail::t_current;
    if (fiber == from) {
        after_steady_jump();
        return {nullptr, nullptr};
    }
    platform::fiber_detail::t_current = fiber;
    return {fiber->context, from};
}

extern "C" [[gnu::visibility("hidden"), gnu::used]] void process_switch_arrived() {
    after_steady_jump();
}

asm(R"(
    .pushsection .text
    .globl process_switch
    .type process_switch, @function
    .p2align 4
process_switch:
    .cfi_startproc
    subq $8, %rsp
    .cfi_adjust_cfa_offset 8
    call process_switch_steady
    testq %rax, %rax
    jz 1f
    movq %rax, %rdi
    movq %rdx, %rsi
    leaq 2f(%rip), %rcx
    pushq %rcx
    .cfi_adjust_cfa_offset 8
    jmp jump_fcontext@PLT
    .cfi_adjust_cfa_offset -8
2:
    movq %rax, (%rdx)
    call process_switch_arrived
1:
    addq $8, %rsp
    .cfi_adjust_cfa_offset -8
    popq %rcx
    .cfi_adjust_cfa_offset -8
    .cfi_register rip, rcx
    jmp *%rcx
    .cfi_endproc
    .size process_switch, .-process_switch
    .popsection
)");
#else
namespace {
// The jump, entered by a tail call: it returns straight to process_switch's
// caller and holds nothing of it.
[[gnu::noinline]] void steady_jump(platform::Fiber fiber) {
    platform::switch_to_fiber(fiber);
    after_steady_jump();
}
}  // namespace

extern "C" void process_switch(uint8_t* rdram, zrv_context* ctx) {
    if (const platform::Fiber fiber = steady_switch(rdram, ctx)) {
        steady_jump(fiber);
    }
}
#endif

extern "C" void process_end_and_switch(uint8_t* rdram, zrv_context* ctx) {
    ProcessFiberTable& t = table();
    ProcessFiber* current = get_current_process_fiber(t, ctx);
    ProcessFiber* target = find_or_create_process_fiber(t, rdram, uint32_t(ctx->r4), ctx);
    if (target == current) {
        return;
    }
    end_current(t, current, 0);
    switch_to_process_fiber(t, target);
}

extern "C" void process_exec(uint8_t* rdram, zrv_context* ctx) {
    ProcessFiberTable& t = table();
    const uint32_t block = uint32_t(ctx->r4);
    ProcessFiber* current = get_current_process_fiber(t, ctx);
    ProcessFiber* target = create_process_fiber(t, rdram, block, ctx, true);
    end_current(t, current, block);
    switch_to_process_fiber(t, target);
}

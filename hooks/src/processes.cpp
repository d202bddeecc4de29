#include "hooks/processes.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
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
// that steady switching does no hashing.
class BlockMap {
public:
    ProcessFiber* find(uint32_t block) {
        Slot& slot = slot_of(block);
        if (slot.block == block && block != 0) {
            return slot.record;
        }
        auto it = map_.find(block);
        if (it == map_.end()) {
            return nullptr;
        }
        slot = {block, it->second};
        return it->second;
    }
    void set(uint32_t block, ProcessFiber* record) {
        map_[block] = record;
        slot_of(block) = {block, record};
    }
    void erase(uint32_t block) {
        map_.erase(block);
        Slot& slot = slot_of(block);
        if (slot.block == block) {
            slot = {};
        }
    }
    const std::unordered_map<uint32_t, ProcessFiber*>& entries() const { return map_; }

private:
    struct Slot {
        uint32_t block = 0;
        ProcessFiber* record = nullptr;
    };
    Slot& slot_of(uint32_t block) { return cache_[(block * 2654435761u) >> 26]; }

    std::unordered_map<uint32_t, ProcessFiber*> map_;
    std::array<Slot, 64> cache_{};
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
// pointer so that its accesses need no thread-local initialisation check.
thread_local ProcessFiberTable* t_table = nullptr;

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

[[gnu::always_inline]] inline void save_process_registers(ProcessFiberTable& t, uint8_t* rdram, zrv_context* ctx,
                                                          uint32_t block, ProcessFiber* record) {
    const uint32_t ra = uint32_t(ctx->r31);
    const uint32_t sp = uint32_t(ctx->r29);
    zrv::mem_wu(rdram, block + kBlockRa) = ra;
    zrv::mem_wu(rdram, block + kBlockSp) = sp;
    zrv::mem_wu(rdram, block + kBlockFp) = uint32_t(ctx->r30);
    zrv::mem_wu(rdram, block + kBlockGp) = uint32_t(ctx->r28);
    // Written out: this runs on every switch.
    zrv::mem_wu(rdram, block + kBlockS0 + 0x00) = uint32_t(ctx->r16);
    zrv::mem_wu(rdram, block + kBlockS0 + 0x04) = uint32_t(ctx->r17);
    zrv::mem_wu(rdram, block + kBlockS0 + 0x08) = uint32_t(ctx->r18);
    zrv::mem_wu(rdram, block + kBlockS0 + 0x0C) = uint32_t(ctx->r19);
    zrv::mem_wu(rdram, block + kBlockS0 + 0x10) = uint32_t(ctx->r20);
    zrv::mem_wu(rdram, block + kBlockS0 + 0x14) = uint32_t(ctx->r21);
    zrv::mem_wu(rdram, block + kBlockS0 + 0x18) = uint32_t(ctx->r22);
    zrv::mem_wu(rdram, block + kBlockS0 + 0x1C) = uint32_t(ctx->r23);
    record->saved_ra = ra;
    record->saved_sp = sp;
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
                        t.current != nullptr && t.current->own};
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

extern "C" void process_switch(uint8_t* rdram, zrv_context* ctx) {
    ProcessFiberTable& t = table();
    const uint32_t target = uint32_t(ctx->r4);
    ProcessFiber* current = get_current_process_fiber(t, ctx);
    save_process_registers(t, rdram, ctx, uint32_t(ctx->r5), current);
    switch_to_process_fiber(t, find_or_create_process_fiber(t, rdram, target, ctx));
}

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

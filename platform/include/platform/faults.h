#pragma once
// Fault handling and stack capture: stands for the unhandled-exception
// filter, the abort signal, DbgHelp's symbol lookup and stack walks, and the
// tool-help thread snapshot.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace platform {

struct FaultInfo {
    int signal;                 // SIGSEGV, SIGBUS, SIGILL, SIGFPE
    uint32_t code;              // the Windows exception code it stands for
    bool access_violation;      // a bad memory access (0xC0000005)
    bool write;                 // for an access violation: a write
    const void* data_address;   // for an access violation: the address touched
    const void* instruction;    // the faulting instruction
    // Sent by a process (kill, tgkill, sigqueue) rather than raised by a
    // fault: no access, no address, only who sent it.
    bool sent;
    int sender_pid;
    uint32_t sender_uid;
};

// Called on the faulting thread, on its alternate signal stack. When it
// returns, the process ends as it would have without a handler.
using FaultHandler = void (*)(const FaultInfo&);

// Installs the handler for SIGSEGV, SIGBUS, SIGILL and SIGFPE, and an
// alternate signal stack on the calling thread.
void install_fault_handler(FaultHandler handler);

// Gives the calling thread an alternate signal stack (so that a stack
// overflow is reported too); threads that run guest code call it once.
void ensure_alt_signal_stack();

// A SIGABRT: raised by abort() on the aborting thread, or sent by a process
// (kill -ABRT), which is then named.
struct AbortInfo {
    bool sent;
    int sender_pid;
    uint32_t sender_uid;
};

using AbortHandler = void (*)(const AbortInfo&);

// Sets the handler of SIGABRT. After it returns the process ends with the
// abort signal's status, whoever raised it.
void install_abort_handler(AbortHandler handler);

// backtrace(): up to max return addresses of the calling thread, skipping the
// first `skip` frames (the caller's own frame is frame 0).
int capture_backtrace(void** out, int max, int skip);

// Demangling allocates: a signal handler (which may have interrupted the
// allocator) takes the mangled name, which costs no allocation.
enum class SymbolForm { Demangled, Mangled };

// The symbol holding the address: writes its name and the offset of the
// address from its start. False when no symbol is known.
bool symbolize(const void* address, char* name, size_t name_size, uint64_t* offset,
               SymbolForm form = SymbolForm::Demangled);

// Copies size bytes at address when they lie inside one executable mapping
// of the process (a sampled frame's code); false, touching nothing, when not.
bool read_code_bytes(const void* address, void* out, size_t size);

// Captures the stack of every other thread of the process (by signalling it
// and capturing from its handler), calling visit for each thread that
// answered within a short wait, in thread-id order. Callers on several
// threads take turns.
void for_each_other_thread_stack(const std::function<void(uint32_t tid, void* const* frames, int count)>& visit,
                                 int max_frames);

}  // namespace platform

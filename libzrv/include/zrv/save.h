#pragma once
// Save memory: a buffer in memory, written to "saves/<name>.bin" by a
// writer thread that gathers bursts of writes into one file write.
#include <cstdint>
#include <filesystem>
#include <string>

#include "zrv/game.h"

namespace zrv {

void set_save_type(SaveType type);
SaveType get_save_type();
std::filesystem::path get_save_file_path();

// Switches to "saves/<subfolder>/<file name>.bin" (no subfolder when empty),
// after the writer has stored the old file's pending changes, and loads it.
// Both names must be one plain file-name component; false (with a message)
// when one is not.
bool change_save_file(const std::string& subfolder, const std::string& file_name);

namespace save {

uint32_t get_save_size(SaveType type);

// At game start, after the save type is set: default path, buffer, load,
// writer thread.
void init_saves(uint8_t* rdram);
void join_save_thread();

// The save-region halves of a DMA; out-of-range bytes read as zero and
// writes past the buffer are dropped, each with a warning.
void copy_save_to_guest(uint8_t* rdram, uint32_t guest_address, uint32_t save_offset, uint32_t size);
void copy_guest_to_save(uint8_t* rdram, uint32_t guest_address, uint32_t save_offset, uint32_t size);

// A file that can't be opened for a passing cause (out of descriptors or
// memory) is not read: the buffer starts zero, one line says so, and until
// the next load writes leave the file and its backup as they are.
void load_save_file();
// True when the whole buffer reached the file; false without a write while
// the file is unread.
bool write_save_file();

// Number of completed file writes, for tests and diagnostics.
uint64_t save_file_writes();

// Test seam: called by every file write once the buffer is in the ".temp"
// file and the save mutex is free again, before the commit.
void set_file_write_hook(void (*hook)());

}  // namespace save
}  // namespace zrv

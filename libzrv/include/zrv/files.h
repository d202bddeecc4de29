#pragma once
// Safe replacement of files the program rewrites: new contents go to a
// temporary file, the previous file is kept as "<file>.bak", and readers
// fall back to the backup when the file itself can't be opened. Reads never
// wait and take regular files only (platform::RegularFile).
//
// The temporary files ("<file>.<token>.temp", and the "<file>.<token>.part"
// copies that are renamed into place) are made new by each writer
// (platform::NewFile): never through a link, a FIFO or a folder that stands
// at a name, never shared by two programs that write the same file, and
// removed by the next writer when a crashed one left them.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ios>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/new_file.h"

namespace zrv {

// Makes this writer's temporary file of path and opens it for writing (the
// mode's binary or text reads alike here), replacing the temporary file of
// an earlier write of path that did not commit. A stream that is not open
// (errno set) when none can be made.
platform::FileOutputStream open_temp_output_file(const std::filesystem::path& path,
                                                 std::ios_base::openmode mode = std::ios_base::binary);

// Copies the current file to ".bak", then the temporary file that
// open_temp_output_file made for path over the file, then removes it. False
// (and nothing lost) when a copy fails or there is no temporary file; the
// temporary file then stays until the next write of path. A signal that
// interrupts a call of it does not make it fail. reason (when given) says
// why it failed.
bool commit_temp_output_file(const std::filesystem::path& path, std::string* reason = nullptr);

// Removes the temporary file of a write of path that is not committed.
void remove_temp_output_file(const std::filesystem::path& path);

// Replaces path's contents with data through the temporary file and the
// commit above. On failure the temporary file is removed, the file keeps its
// contents and failure (when given) says which step failed and why: "the new
// contents can't be written (No space left on device)".
bool replace_file_contents(const std::filesystem::path& path, std::string_view data,
                           std::string* failure = nullptr);

// Writes data over path durably: to a new ".part" file beside it that is
// fsynced and renamed over it. A failed or interrupted write leaves the old
// file, and reason (when given) says why.
bool write_file_durably(const std::filesystem::path& path, std::span<const uint8_t> data,
                        std::string* reason = nullptr);

// The modes are those of std::ifstream; binary and text read alike here.
platform::RegularFileStream open_backup_input_file(const std::filesystem::path& path,
                                                   std::ios_base::openmode mode = std::ios_base::binary);

// The file, or its backup when the file can't be opened. When `refused` is
// given it gets "<path>: <reason>" for each of the two that is there but
// can't be read (a FIFO, a folder, no permission), joined by "; ", or
// nothing. A file that can't be opened for a passing cause
// (platform::is_passing_error) gives its own failed stream, not the backup;
// the returned stream's file().passing() then tells the caller, as it does
// for a backup that failed so, that the file was not read and must be
// neither taken for its defaults nor written over.
platform::RegularFileStream open_input_file_or_backup(const std::filesystem::path& path,
                                                      std::ios_base::openmode mode = std::ios_base::binary,
                                                      std::string* refused = nullptr);

// Runs update holding path's lock: flock on "<path>.lock" beside it (the
// name cut short as the temporary files' are where it would not fit), which
// every writer of a file shared by programs (the settings stores, the mod
// state, the controls) takes from its read of the file as it stands to its
// commit, in this process or another; update's result. When another program
// holds the lock for longer than a save takes, update is left to a thread
// of its own that blocks until the lock is free and then runs it, and the
// call returns true: update must hold copies of what it uses. At most one
// update of a path waits so: a later one takes its place, and must then do
// what the one it replaces would have (the saves of a store each write
// every change this program has not written yet). Right after a write this
// program takes the lock again only a few milliseconds later, so that
// another program waiting for it has it first. Where no lock can be had
// (something else at its name, a lock file that can't even be read),
// update runs unlocked and one line per lock file says so.
//
// journal (given with each update of path) keeps what the update would
// write in a journal beside the file. An update left waiting for another
// program's lock is kept so at once (journal.keep) and again by each update
// that takes its place, so that the change outlives this program however it
// ends; the update, once it runs under the lock, removes that journal. The
// line that the file waits for the lock comes once its journal is written.
// An update that can't wait here for the lock (the program ends, or no
// thread can be had) is not run: journal.hand_on gives its journal to a
// process of its own (the journal helper), which writes it once the other
// program lets go. A line says so, or that no such process could be started
// and the journal waits for the next program that saves the file. Without a
// journal the update is lost, and a line says so. Each returns whether the
// journal was written; one that fails has said so.
struct SaveJournal {
    std::function<bool()> keep;
    std::function<bool()> hand_on;
    explicit operator bool() const { return bool(keep) && bool(hand_on); }
};
bool with_file_lock(const std::filesystem::path& path, std::function<bool()> update, SaveJournal journal = {});

// Runs update holding path's lock when no one holds it now: update's
// result; nothing, with update not run, while another holds it. Where no
// lock can be had, update runs unlocked.
std::optional<bool> with_free_file_lock(const std::filesystem::path& path, const std::function<bool()>& update);

// Runs update holding path's lock, blocked until it is had (or without it
// where none can be had); for a process that has nothing else to do.
bool with_file_lock_waiting(const std::filesystem::path& path, const std::function<bool()>& update);

// At the program's end: waits a short while for the saves in flight; those
// still waiting for a lock then go to their journals, and the journal
// helper writes them as above; one line per file says so. So does a save
// made after this.
void finish_deferred_saves();

// The journal helper: the program started with the files whose journals it
// writes, each as soon as that file's lock is free. By default "zrv-journal"
// beside this program.
void set_journal_helper(const std::filesystem::path& program);
std::filesystem::path journal_helper();

// Appends a suffix to the whole file name ("a.json" + ".bak" = "a.json.bak").
std::filesystem::path with_suffix(const std::filesystem::path& path, const char* suffix);

// The backup beside path: "<file>.bak", the name cut short as the lock's
// where it would not fit. Written and read by this name alike.
std::filesystem::path backup_path(const std::filesystem::path& path);

}  // namespace zrv

#pragma once
// File helpers for the files the program writes itself: folders created with mode 0700, whole
// files replaced atomically (temporary file in the same folder, then rename) with a chosen mode,
// scratch files removed after use, and the operating system's wording of an error ("Permission
// denied (os error 13)").
// Thread: any; no shared state.
#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/result.hpp"

namespace quorlane::files {

// The system's message for `error_number` followed by " (os error N)".
[[nodiscard]] std::string os_error_text(int error_number);

// Creates `folder` and every missing folder above it with mode 0700; an existing folder is fine.
// The error is `os_error_text` of the failing step.
[[nodiscard]] Result<void> create_private_folders(const std::filesystem::path& folder);

// Replaces the whole content of `path` with `content`: written to a temporary file beside it with
// `mode`, flushed, then renamed over `path`, so a reader sees the old or the new file, never a
// part. On failure nothing is left behind and the error is `os_error_text` of the failing step.
[[nodiscard]] Result<void> write_file_atomic(const std::filesystem::path& path,
                                             std::string_view content, mode_t mode);

// The system calls behind write_file_atomic, so that tests can fail one step as a full disk, a
// failing device or a read-only folder would; the program keeps the defaults.
struct AtomicWriteCalls {
  int (*make_temp)(char* name_template);
  ssize_t (*write)(int fd, const void* data, std::size_t size);
  int (*fchmod)(int fd, mode_t mode);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
  int (*link)(const char* from, const char* to);
};
// The system's own calls.
[[nodiscard]] AtomicWriteCalls system_atomic_write_calls();
// Makes write_file_atomic use `calls` and returns the set it used before.
// REQUIRES: tests only; no write_file_atomic running.
AtomicWriteCalls TEST_set_atomic_write_calls(const AtomicWriteCalls& calls);

// A new file written under a temporary name of the program's own, "<prefix>XXXXXX" in a folder,
// until it is whole: only then is it linked under its final name, which thus never shows part of
// it. From its creation until it has its final name or is removed it holds a lock (flock), so
// that remove_pending_files, in this program or another sharing the folder, passes it by;
// whatever was not published is removed when it goes away. Its steps go through the
// AtomicWriteCalls.
class PendingFile {
 public:
  // Creates the file with `mode` in `folder`, which must exist, and locks it. A name swept away
  // before its lock was taken is given up for a new one. The error is `os_error_text` of the
  // failing step, and nothing is left then.
  [[nodiscard]] static Result<PendingFile> create(const std::filesystem::path& folder,
                                                  std::string_view prefix, mode_t mode);
  PendingFile(PendingFile&& other) noexcept;
  PendingFile& operator=(PendingFile&&) = delete;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile();

  // Appends `content`. REQUIRES: not published.
  [[nodiscard]] Result<void> write(std::string_view content);
  // Flushes what was written to the disk; the file stays open and locked. REQUIRES: not
  // published.
  [[nodiscard]] Result<void> finish();
  // Links the file under `name`, then removes its temporary name and closes it, which lets the
  // lock go: true. False when `name` is taken, by any kind of entry (a dangling link too), so
  // that the caller tries another without a race. On a file system without links the file is
  // renamed there, never over a taken name. The error is `os_error_text`.
  // REQUIRES: finished.
  [[nodiscard]] Result<bool> publish_as(const std::filesystem::path& name);

  // The temporary name.
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  PendingFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  // The file has its final name: it is closed, and no longer removed when this goes away.
  void release_published();

  int fd_;
  std::filesystem::path path_;
  bool published_ = false;
};

// Removes from `folder` what a killed program left while writing PendingFiles or ScratchFiles
// named after `prefix`: only names of exactly the form they are given (the prefix and six letters
// or digits), only regular files of this user, and only when this sweep takes the file's lock
// itself and the name still names that file once it holds it. Nothing else is touched, links are
// not followed, and a folder that cannot be read is left as it is.
void remove_pending_files(const std::filesystem::path& folder, std::string_view prefix);

// Who may have put a file where the program looks for it.
enum class Trust {
  kAny,     // the user's own folders: any regular file counts
  kShared,  // places others may write to (the executable's folder, the start folder): only a
            // regular file that is no link, owned by this user or by root, that no one else can
            // write
};

// True when a file described by `info` may be read from a shared place by the user `user`: a
// regular file owned by `user` or by root and writable by neither its group nor others.
[[nodiscard]] bool trusted_in_shared_place(const struct stat& info, uid_t user);

// The whole content of a regular file, or none when it is missing, unreadable, not a regular
// file, or not trusted as `trust` asks. The file is opened without waiting (a FIFO or a device
// left at the path answers none at once instead of blocking) and, for a shared place, without
// following a link.
[[nodiscard]] std::optional<std::string> read_file(const std::filesystem::path& path,
                                                   Trust trust = Trust::kAny);

// Why read_file_within gave no content.
enum class ReadFault {
  kUnreadable,  // missing, unreadable, not a regular file, or not trusted
  kTooLarge,    // longer than the caller reads
};

// As read_file, but reads at most `max_bytes`: a longer file is kTooLarge, and no more of it is
// read than that.
[[nodiscard]] std::expected<std::string, ReadFault> read_file_within(
    const std::filesystem::path& path, Trust trust, std::size_t max_bytes);

// The names under which the program keeps scratch files beside its database: a restore's
// download, the page's import staged in pieces, an upload's backup. What a killed program left
// under them is removed at the next start.
inline constexpr std::string_view kRestoreScratchPrefix = ".restore-";
inline constexpr std::string_view kImportScratchPrefix = ".import-";
inline constexpr std::string_view kUploadScratchPrefix = ".upload-";
inline constexpr std::array<std::string_view, 3> kScratchPrefixes = {
    kRestoreScratchPrefix, kImportScratchPrefix, kUploadScratchPrefix};

// How long removing a scratch file of `bytes` may take: the kernel frees each of its cached pages
// and its blocks, which grows with the file (seconds for a few GiB). Work that writes or reads
// such a file by a deadline ends this much earlier, so that the file is gone by then.
[[nodiscard]] std::chrono::milliseconds scratch_removal_time(std::uint64_t bytes);

// A file of the program's own for data in transit: made with mode 0600 under a fresh name in a
// folder the program owns, open for reading and writing, and removed when it goes away.
class ScratchFile {
 public:
  // Creates "<prefix>XXXXXX" in `folder`. The error is `os_error_text` of the failing step.
  [[nodiscard]] static Result<ScratchFile> create(const std::filesystem::path& folder,
                                                  std::string_view prefix);
  ScratchFile(ScratchFile&& other) noexcept;
  ScratchFile& operator=(ScratchFile&&) = delete;
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ~ScratchFile();

  [[nodiscard]] std::FILE* file() const { return file_; }
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  ScratchFile(std::FILE* file, std::filesystem::path path) : file_(file), path_(std::move(path)) {}

  std::FILE* file_;
  std::filesystem::path path_;
};

}  // namespace quorlane::files

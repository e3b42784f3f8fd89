#include "common/file_util.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

namespace quorlane::files {
namespace {

// A new temporary name is tried while a sweep takes each one before its lock is taken; beyond
// this many something else removes them.
constexpr int kPendingAttempts = 100;

// Removing a file just written took 0.2 to 0.6 s for each GiB (exit_bench over 10 million rows);
// twice the slowest is allowed for.
constexpr std::uint64_t kRemovedBytesPerSecond = std::uint64_t{1} << 30U;

AtomicWriteCalls& atomic_write_calls() {
  static AtomicWriteCalls calls = system_atomic_write_calls();
  return calls;
}

// Closes a descriptor when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  [[nodiscard]] int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

Result<void> write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t n = atomic_write_calls().write(fd, content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(os_error_text(errno));
    }
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// Writes and flushes the temporary file; the caller renames or removes it.
Result<void> fill_temporary(int fd, std::string_view content, mode_t mode) {
  const AtomicWriteCalls& calls = atomic_write_calls();
  if (calls.fchmod(fd, mode) != 0) return fail(os_error_text(errno));
  if (auto written = write_all(fd, content); !written) return written;
  if (calls.fsync(fd) != 0) return fail(os_error_text(errno));
  return {};
}

// Names that mkstemp makes: the prefix, then six letters or digits.
bool is_pending_name(std::string_view name, std::string_view prefix) {
  constexpr std::size_t kRandomPart = 6;
  if (!name.starts_with(prefix) || name.size() != prefix.size() + kRandomPart) return false;
  return std::ranges::all_of(name.substr(prefix.size()), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

// True when `name` under the folder `dir_fd` is the very file open as `fd` (no link followed).
bool names_file(int dir_fd, const char* name, int fd) {
  struct stat named {};
  struct stat open {};
  return ::fstatat(dir_fd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

}  // namespace

AtomicWriteCalls system_atomic_write_calls() {
  return {::mkstemp, ::write, ::fchmod, ::fsync, ::close, ::rename, ::link};
}

AtomicWriteCalls TEST_set_atomic_write_calls(const AtomicWriteCalls& calls) {
  return std::exchange(atomic_write_calls(), calls);
}

std::string os_error_text(int error_number) {
  return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) +
         ")";
}

Result<void> create_private_folders(const std::filesystem::path& folder) {
  std::filesystem::path partial;
  for (const auto& part : folder) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) == 0 || errno == EEXIST) continue;
    return fail(os_error_text(errno));
  }
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return fail(os_error_text(errno));
  if (!S_ISDIR(st.st_mode)) return fail(os_error_text(ENOTDIR));
  return {};
}

Result<void> write_file_atomic(const std::filesystem::path& path, std::string_view content,
                               mode_t mode) {
  const AtomicWriteCalls& calls = atomic_write_calls();
  std::string temp = path.string() + ".tmp-XXXXXX";
  Fd fd(calls.make_temp(temp.data()));
  if (fd.get() < 0) return fail(os_error_text(errno));
  auto filled = fill_temporary(fd.get(), content, mode);
  if (filled && calls.close(fd.release()) != 0) filled = fail(os_error_text(errno));
  if (filled && calls.rename(temp.c_str(), path.c_str()) != 0) filled = fail(os_error_text(errno));
  if (!filled) ::unlink(temp.c_str());
  return filled;
}

bool trusted_in_shared_place(const struct stat& info, uid_t user) {
  return S_ISREG(info.st_mode) && (info.st_uid == user || info.st_uid == 0) &&
         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::optional<std::string> read_file(const std::filesystem::path& path, Trust trust) {
  auto content = read_file_within(path, trust, std::numeric_limits<std::size_t>::max());
  if (!content) return std::nullopt;
  return std::move(*content);
}

std::expected<std::string, ReadFault> read_file_within(const std::filesystem::path& path,
                                                       Trust trust, std::size_t max_bytes) {
  const auto unreadable = std::unexpected(ReadFault::kUnreadable);
  const int nofollow = trust == Trust::kShared ? O_NOFOLLOW : 0;
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | nofollow));
  if (fd.get() < 0) return unreadable;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return unreadable;
  if (trust == Trust::kShared && !trusted_in_shared_place(st, ::geteuid())) return unreadable;
  if (std::cmp_greater(st.st_size, max_bytes)) {
    return std::unexpected(ReadFault::kTooLarge);
  }
  std::string content;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return unreadable;
    if (n == 0) break;
    // The file may have grown since it was measured.
    if (static_cast<std::size_t>(n) > max_bytes - content.size()) {
      return std::unexpected(ReadFault::kTooLarge);
    }
    content.append(buf, static_cast<std::size_t>(n));
  }
  return content;
}

std::chrono::milliseconds scratch_removal_time(std::uint64_t bytes) {
  constexpr std::uint64_t kBytesPerMillisecond = kRemovedBytesPerSecond / 1000;
  return std::chrono::milliseconds(bytes / kBytesPerMillisecond);
}

Result<ScratchFile> ScratchFile::create(const std::filesystem::path& folder,
                                        std::string_view prefix) {
  std::string name = (folder / prefix).string() + "XXXXXX";
  // mkstemp makes the file with mode 0600 under a name nobody else holds.
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return fail(os_error_text(errno));
  std::FILE* file = ::fdopen(fd, "w+b");
  if (file == nullptr) {
    const int error = errno;
    ::close(fd);
    ::unlink(name.c_str());
    return fail(os_error_text(error));
  }
  return ScratchFile(file, std::move(name));
}

ScratchFile::ScratchFile(ScratchFile&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), path_(std::move(other.path_)) {}

ScratchFile::~ScratchFile() {
  if (file_ == nullptr) return;
  std::fclose(file_);
  ::unlink(path_.c_str());
}

Result<PendingFile> PendingFile::create(const std::filesystem::path& folder,
                                        std::string_view prefix, mode_t mode) {
  const AtomicWriteCalls& calls = atomic_write_calls();
  const std::string name_template = (folder / prefix).string() + "XXXXXX";
  for (int attempt = 0; attempt < kPendingAttempts; ++attempt) {
    std::string name = name_template;
    Fd fd(calls.make_temp(name.data()));
    if (fd.get() < 0) return fail(os_error_text(errno));
    int locked = 0;
    while ((locked = ::flock(fd.get(), LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
      const int error = errno;
      ::unlink(name.c_str());
      return fail(os_error_text(error));
    }
    // A sweep removes a name only while it holds the file's lock: the name still being ours now
    // that the lock is ours means no sweep can take it any more. Otherwise the file was swept
    // before the lock was taken, and the name may be another's by now.
    if (!names_file(AT_FDCWD, name.c_str(), fd.get())) continue;
    if (calls.fchmod(fd.get(), mode) != 0) {
      const int error = errno;
      ::unlink(name.c_str());
      return fail(os_error_text(error));
    }
    return PendingFile(fd.release(), std::move(name));
  }
  return fail(os_error_text(ENOENT));
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      published_(std::exchange(other.published_, true)) {}

PendingFile::~PendingFile() {
  // Removed while still locked, so that the name cannot have passed to another file meanwhile.
  if (!published_) ::unlink(path_.c_str());
  if (fd_ >= 0) ::close(fd_);
}

Result<void> PendingFile::write(std::string_view content) { return write_all(fd_, content); }

Result<void> PendingFile::finish() {
  if (atomic_write_calls().fsync(fd_) != 0) return fail(os_error_text(errno));
  return {};
}

Result<bool> PendingFile::publish_as(const std::filesystem::path& name) {
  int linked = atomic_write_calls().link(path_.c_str(), name.c_str());
  // Some file systems (FAT) have no links; a rename that never replaces serves them.
  if (linked != 0 && (errno == EPERM || errno == EOPNOTSUPP)) {
    if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
      release_published();
      return true;
    }
  }
  if (linked != 0) {
    if (errno == EEXIST) return false;
    return fail(os_error_text(errno));
  }
  ::unlink(path_.c_str());
  release_published();
  return true;
}

void PendingFile::release_published() {
  published_ = true;
  // The content was flushed by finish(), so closing can lose nothing of it.
  ::close(std::exchange(fd_, -1));
}

void remove_pending_files(const std::filesystem::path& folder, std::string_view prefix) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const int dir_fd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    if (!is_pending_name(entry->d_name, prefix)) continue;
    Fd fd(
        ::openat(dir_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid()) {
      continue;
    }
    // A file being written holds its lock. Once the lock is ours, the name must still be this
    // file: between the open and the lock its writer may have published it and another save may
    // have been given the name.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || !names_file(dir_fd, entry->d_name, fd.get())) {
      continue;
    }
    ::unlinkat(dir_fd, entry->d_name, 0);
  }
  ::closedir(dir);
}

}  // namespace quorlane::files

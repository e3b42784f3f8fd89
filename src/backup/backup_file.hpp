#pragma once
// The writer of backup files (".qlbak"): UTF-8 JSON, pretty-printed with two spaces per level, the
// `metadata` object before the `intervals` list, members in their fixed order, no line break at
// the end. Intervals are appended one at a time, so that an export never holds its rows twice:
// into memory, where the text is held about once at its peak, or into a file, where memory does
// not grow with it. A file's text is then backup_head(), the elements, backup_tail().
// Thread: one writer per thread; no shared state.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "common/text_chunks.hpp"
#include "db/intervals/activity_interval.hpp"

namespace quorlane::backup {

// The format version this program writes.
inline constexpr std::uint32_t kBackupFormatVersion = 2;

struct BackupMetadata {
  std::uint32_t version = kBackupFormatVersion;
  std::string app_version;
  std::int64_t exported_at = 0;  // UTC epoch milliseconds
  std::string export_device;
  std::string export_platform;
  std::uint64_t total_intervals = 0;
};

// The text before the elements of the `intervals` list: `metadata` and the list's opening, for a
// list of `count` elements.
[[nodiscard]] std::string backup_head(const BackupMetadata& metadata, std::uint64_t count);
// The text after the elements of a list of `count`.
[[nodiscard]] std::string_view backup_tail(std::uint64_t count);

// The text of the elements of the `intervals` list, one at a time.
class ListElements {
 public:
  // The next element, after the separator from the one before. Valid until the next call.
  [[nodiscard]] std::string_view next(const db::ActivityInterval& interval);
  // The number of elements made so far.
  [[nodiscard]] std::uint64_t count() const { return count_; }

 private:
  std::string element_;
  std::uint64_t count_ = 0;
};

// Writes the elements of the `intervals` list to an open file as they come.
class BackupListFile {
 public:
  // Writes to `file`, which must stay open while the writer is used.
  explicit BackupListFile(std::FILE* file) : file_(file) {}
  // Appends the next interval; false when the file cannot be written (errno tells why).
  [[nodiscard]] bool add(const db::ActivityInterval& interval);
  [[nodiscard]] std::uint64_t count() const { return elements_.count(); }
  // The bytes written.
  [[nodiscard]] std::uint64_t bytes() const { return bytes_; }

 private:
  std::FILE* file_;
  ListElements elements_;
  std::uint64_t bytes_ = 0;
};

// Builds the text of one backup file in memory.
class BackupWriter {
 public:
  // Appends the next interval of the `intervals` list.
  void add(const db::ActivityInterval& interval);
  // The number of intervals added so far.
  [[nodiscard]] std::uint64_t count() const { return elements_.count(); }
  // The whole file: `metadata` first, then the intervals in the order added ("[]" when none). The
  // writer is used up.
  [[nodiscard]] std::string finish(const BackupMetadata& metadata) &&;

 private:
  ListElements elements_;
  TextChunks list_;  // the list's elements
};

// The whole file for `metadata` and `intervals`, as `BackupWriter` writes it.
[[nodiscard]] std::string write_backup(const BackupMetadata& metadata,
                                       std::span<const db::ActivityInterval> intervals);

}  // namespace quorlane::backup

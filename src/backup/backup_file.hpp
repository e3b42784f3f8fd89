#pragma once
// The writer of backup files (".qlbak"): UTF-8 JSON, pretty-printed with two spaces per level, the
// `metadata` object before the `intervals` list, members in their fixed order, no line break at
// the end. Intervals are appended one at a time, so that an export never holds its rows twice,
// and the text is held about once at its peak.
// Thread: one writer per thread; no shared state.
#include <cstdint>
#include <span>
#include <string>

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

// Builds the text of one backup file.
class BackupWriter {
 public:
  // Appends the next interval of the `intervals` list.
  void add(const db::ActivityInterval& interval);
  // The number of intervals added so far.
  [[nodiscard]] std::uint64_t count() const { return count_; }
  // The whole file: `metadata` first, then the intervals in the order added ("[]" when none). The
  // writer is used up.
  [[nodiscard]] std::string finish(const BackupMetadata& metadata) &&;

 private:
  std::string element_;  // one interval, before it joins the list
  TextChunks list_;      // the list's elements
  std::uint64_t count_ = 0;
};

// The whole file for `metadata` and `intervals`, as `BackupWriter` writes it.
[[nodiscard]] std::string write_backup(const BackupMetadata& metadata,
                                       std::span<const db::ActivityInterval> intervals);

}  // namespace quorlane::backup

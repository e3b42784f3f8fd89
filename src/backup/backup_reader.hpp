#pragma once
// The strict reader of backup files. Two forms are read: the backup object (`metadata` and
// `intervals` in either order, other members skipped whatever they hold) and a bare list of
// interval objects. Interval members may come in any order; absent optional members take their
// defaults, the device name that of the reading computer. One bad interval rejects the text, and
// so does a NUL byte or anything but blanks after the value.
// The text is read in one pass by a lexer and a walk of our own, without building a document and
// without recursion: what they keep is one token and one bit per open list or object, so memory
// follows the intervals kept, whatever else the file holds. Members of other names are skipped
// without keeping their bytes, whatever their size; a number or a nesting past the bounds of
// backup/backup_limits.hpp is refused as soon as it passes them, in a skipped member too, and a
// longer text is cut by the rule of backup/long_texts.hpp.
// Thread: any; no shared state.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <string_view>
#include <vector>

#include "backup/backup_limits.hpp"
#include "common/result.hpp"
#include "db/intervals/activity_interval.hpp"

namespace quorlane::backup {

// Receives each interval as soon as it is read; false stops the reading, which then fails with
// `kReadingStopped`.
using IntervalSink = std::function<bool(db::ActivityInterval&&)>;
inline constexpr std::string_view kReadingStopped = "reading stopped by its receiver";

// What a reading handed over.
struct BackupTally {
  std::uint64_t intervals = 0;
  std::uint64_t texts_cut = 0;  // texts of those intervals cut (see backup/long_texts.hpp)
};

// Reads `text` as `read_backup` does, handing each interval to `take` in file order instead of
// keeping them: memory does not grow with the file. Intervals handed over before a fault later in
// the text are not taken back; the caller undoes what it did with them.
[[nodiscard]] Result<BackupTally> read_backup_each(std::string_view text,
                                                   std::string_view reading_device,
                                                   const IntervalSink& take);
// The same from a stream (a file), read a block at a time up to its end or the first fault, with
// the same refusals.
[[nodiscard]] Result<BackupTally> read_backup_each(std::istream& in,
                                                   std::string_view reading_device,
                                                   const IntervalSink& take);

// The intervals of `text` in file order, `id` as written (the importer ignores it), an absent
// `device_name` taken as `reading_device`. The metadata, when the object form is used, must hold
// its six members with values of their types and is then dropped. The error is a short English
// reason ("interval 3: `is_idle` must be true or false"); callers show their own message. A caller
// that must read texts longer than kMaxTextBytes whole may lift that bound: memory here follows
// the text anyway.
[[nodiscard]] Result<std::vector<db::ActivityInterval>> read_backup(
    std::string_view text, std::string_view reading_device,
    std::size_t max_text_bytes = kMaxTextBytes);

}  // namespace quorlane::backup

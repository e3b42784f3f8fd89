/*
 * Turns the stored intervals into backup text, either whole in memory through BackupWriter or one
 * element at a time into a scratch file through BackupListFile. In the scratch case the head and
 * tail are built afterwards from the final count. Both paths hold the connection lock for the
 * whole read. Both pass each row through add_cut_to_bounds, so texts longer than the reader
 * accepts are cut, counted and reported once at the end. The metadata is assembled only after the
 * rows, so its interval count matches what was written.
 */
#include "backup/backup_export.hpp"

#include <cerrno>
#include <cstdio>

#include "backup/backup_file.hpp"
#include "backup/long_texts.hpp"
#include "db/intervals/interval_listing.hpp"
#include "db/intervals/interval_row.hpp"

namespace quorlane::backup {
namespace {

// The deadline is read once every this many rows.
constexpr std::uint64_t kRowsPerDeadlineCheck = 4096;

BackupMetadata metadata_of(const db::Database& db, std::uint64_t count) {
  BackupMetadata metadata;
  metadata.app_version = QUORLANE_VERSION;
  // metadata_of is called only after the rows have been walked, so this time marks the end of the
  // read, not its start.
  metadata.exported_at = db.clock->now_ms();
  metadata.export_device = db::current_device_name();
  metadata.export_platform = db::kRecordingPlatform;
  metadata.total_intervals = count;
  return metadata;
}

// Hands `interval` to `add` with every text past the reader's bound cut (counted in `texts_cut`),
// so that the backup reads back; answers what `add` answers.
template <typename Add>
bool add_cut_to_bounds(const db::ActivityInterval& interval, std::uint64_t& texts_cut, Add add) {
  const std::uint64_t long_texts = long_texts_in(interval);
  // The common case copies nothing; only an interval with over-long texts is copied and cut, so
  // the row passed in stays as it was read.
  if (long_texts == 0) return add(interval);
  texts_cut += long_texts;
  db::ActivityInterval cut = interval;
  cut_long_texts(cut);
  return add(cut);
}

std::string cannot_write(int error) {
  return "Không thể ghi bản sao lưu: " + files::os_error_text(error);
}

}  // namespace

Result<std::string> export_backup_json(db::Database& db, std::optional<std::int64_t> start_ms,
                                       std::optional<std::int64_t> end_ms) {
  std::optional<db::IntervalWindow> window;
  // A window needs both bounds; with only one given, window stays empty and every row is exported.
  if (start_ms && end_ms) window = db::IntervalWindow{*start_ms, *end_ms};
  auto conn = db.conn->lock();
  BackupWriter writer;
  std::uint64_t texts_cut = 0;
  auto read =
      db::for_each_interval_by_start(*conn, window, [&](const db::ActivityInterval& interval) {
        return add_cut_to_bounds(interval, texts_cut, [&writer](const db::ActivityInterval& kept) {
          writer.add(kept);
          return true;
        });
      });
  if (!read) return fail(read.error());
  // Cut texts are reported only after a successful read; a failed query returns before this.
  report_cut_texts("the export", texts_cut);
  // The count is taken before the move, because finish consumes the writer.
  const std::uint64_t count = writer.count();
  return std::move(writer).finish(metadata_of(db, count));
}

Result<SpooledBackup> export_backup_to_scratch(db::Database& db, Deadline deadline) {
  auto conn = db.conn->lock();
  auto scratch =
      files::ScratchFile::create(conn->file_path().parent_path(), files::kUploadScratchPrefix);
  if (!scratch) return fail("Không thể ghi bản sao lưu: " + scratch.error());
  BackupListFile list(scratch->file());
  int write_error = 0;
  bool timed_out = false;
  std::uint64_t texts_cut = 0;
  auto read = db::for_each_interval_by_start(
      *conn, std::nullopt, [&](const db::ActivityInterval& interval) {
        if (!add_cut_to_bounds(interval, texts_cut, [&list](const db::ActivityInterval& kept) {
              return list.add(kept);
            })) {
          // errno is captured at once, right after the failed write inside list.add, before any
          // later call can overwrite it.
          write_error = errno;
          return false;
        }
        // Removing what was written must end by the deadline too.
        timed_out =
            list.count() % kRowsPerDeadlineCheck == 0 &&
            time_left(earlier_by(deadline, files::scratch_removal_time(list.bytes()))).count() == 0;
        // The clock is read only when the count is a multiple of 4096 (rows 4096, 8192, ...). It
        // is checked against the deadline moved earlier by the removal time of the bytes written
        // so far. Returning false ends the walk early.
        return !timed_out;
      });
  if (!read) return fail(read.error());
  report_cut_texts("the export", texts_cut);
  // Flush and rewind only if every write succeeded, so the caller reads the list from its start. A
  // failure of either is treated like a write error.
  if (write_error == 0 &&
      (std::fflush(scratch->file()) != 0 || std::fseek(scratch->file(), 0, SEEK_SET) != 0)) {
    write_error = errno;
  }
  // A write or flush error is reported in preference to a timeout when both occur.
  if (write_error != 0) return fail(cannot_write(write_error));
  if (timed_out) return fail("Hết thời gian tạo bản sao lưu");
  const std::uint64_t count = list.count();
  return SpooledBackup{backup_head(metadata_of(db, count), count), std::move(*scratch),
                       list.bytes(), backup_tail(count)};
}

}  // namespace quorlane::backup

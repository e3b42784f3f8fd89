#include "backup/backup_export.hpp"

#include "backup/backup_file.hpp"
#include "backup/long_texts.hpp"
#include "db/intervals/interval_listing.hpp"
#include "db/intervals/interval_row.hpp"

namespace quorlane::backup {

Result<std::string> export_backup_json(db::Database& db, std::optional<std::int64_t> start_ms,
                                       std::optional<std::int64_t> end_ms) {
  std::optional<db::IntervalWindow> window;
  if (start_ms && end_ms) window = db::IntervalWindow{*start_ms, *end_ms};
  auto conn = db.conn->lock();
  BackupWriter writer;
  std::uint64_t texts_cut = 0;
  auto read =
      db::for_each_interval_by_start(*conn, window, [&](const db::ActivityInterval& interval) {
        const std::uint64_t long_texts = long_texts_in(interval);
        if (long_texts == 0) return writer.add(interval);
        texts_cut += long_texts;
        db::ActivityInterval cut = interval;
        cut_long_texts(cut);
        writer.add(cut);
      });
  if (!read) return fail(read.error());
  report_cut_texts("the export", texts_cut);
  BackupMetadata metadata;
  metadata.app_version = QUORLANE_VERSION;
  metadata.exported_at = db.clock->now_ms();
  metadata.export_device = db::current_device_name();
  metadata.export_platform = db::kRecordingPlatform;
  metadata.total_intervals = writer.count();
  return std::move(writer).finish(metadata);
}

}  // namespace quorlane::backup

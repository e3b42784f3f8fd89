#include "google_drive/backup_import.hpp"

#include "common/json_writer.hpp"
#include "db/interval_merge.hpp"
#include "db/interval_row.hpp"
#include "google_drive/backup_reader.hpp"

namespace quorlane::google_drive {

Result<ImportResult> import_backup_json(db::Database& db, std::string_view text) {
  auto intervals = read_backup(text, db::current_device_name());
  if (!intervals) return fail(std::string(kUnreadableBackup));
  auto merged = db::merge_intervals(*db.conn, *db.clock, *intervals);
  if (!merged) return fail(std::move(merged.error()));
  ImportResult result;
  result.total_records = intervals->size();
  result.imported_count = merged->imported;
  result.skipped_duplicates = merged->skipped_duplicates;
  result.days_recalculated = merged->days_cleared;
  return result;
}

std::string import_result_json(const ImportResult& result) {
  std::string out;
  json::Writer(out)
      .begin_object()
      .member("total_records", result.total_records)
      .member("imported_count", result.imported_count)
      .member("skipped_duplicates", result.skipped_duplicates)
      .member("days_recalculated", result.days_recalculated)
      .end_object();
  return out;
}

}  // namespace quorlane::google_drive

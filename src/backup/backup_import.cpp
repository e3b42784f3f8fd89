/*
 * Imports a backup by running the reader on a second thread and merging on the calling thread,
 * with IntervalHandoff passing intervals between them in chunks. The import lock keeps imports of
 * one store in sequence. The ticket lets the merge detect a clear of the data made in between. A
 * merge failure stops the handoff, a reading failure abandons the merge, and only when both
 * succeed is the merge finished and its counts turned into an ImportResult. The two public entry
 * points differ only in the source the reader is given.
 */
#include "backup/backup_import.hpp"

#include <fstream>
#include <istream>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "backup/backup_reader.hpp"
#include "backup/interval_handoff.hpp"
#include "backup/long_texts.hpp"
#include "common/json_writer.hpp"
#include "common/utf8_decoding_buf.hpp"
#include "db/intervals/interval_merge.hpp"
#include "db/intervals/interval_row.hpp"
#include "db/intervals/recorded_data.hpp"

namespace quorlane::backup {

namespace {

// Reads with `read` (the reader over the caller's input) on a thread of its own and merges every
// interval as it comes, on this one.
template <typename Read>
Result<ImportResult> import_with(db::Database& db, std::optional<db::ImportTicket> ticket,
                                 Read read) {
  // The ticket is taken before waiting on the import lock, so a clear made while this import waits
  // still counts against it.
  if (!ticket) ticket = db::accept_import(db);
  const std::lock_guard one_at_a_time(*db.import_lock);
  db::IntervalMerge merge(*db.conn, *db.clock, *ticket);
  IntervalHandoff handoff;
  Result<BackupTally> total;
  // The thread captures total, handoff and read by reference; every path below joins it before
  // returning, so they outlive it.
  std::thread reader([&] {
    total = read([&](db::ActivityInterval&& interval) { return handoff.put(std::move(interval)); });
    // The handoff is closed after read returns, whatever the result, so the merging loop, which
    // runs until take() yields an empty chunk, can end.
    handoff.close();
  });
  std::string write_error;
  for (auto chunk = handoff.take(); !chunk.empty() && write_error.empty(); chunk = handoff.take()) {
    for (db::ActivityInterval& interval : chunk) {
      auto added = merge.add(std::move(interval));
      if (!added) {
        write_error = std::move(added.error());
        // A write failure stops the handoff. The reader is still joined, and the database error is
        // returned in preference to any reading error that stopping causes.
        handoff.stop();
        break;
      }
    }
  }
  reader.join();
  if (!write_error.empty()) return fail(std::move(write_error));
  if (!total) {
    // abandon discards what the merge took from the earlier part of the text, so a text that fails
    // late leaves the store as it was.
    merge.abandon();
    // The reader's own reason is dropped; every unreadable text gets the one fixed message.
    return fail(std::string(kUnreadableBackup));
  }
  auto merged = merge.finish();
  if (!merged) return fail(std::move(merged.error()));
  ImportResult result;
  result.total_records = total->intervals;
  result.texts_cut = total->texts_cut;
  report_cut_texts("the import", result.texts_cut);
  // A stored row that the file extends was taken from the file as much as a new one.
  result.imported_count = merged->imported + merged->extended;
  result.skipped_duplicates = merged->skipped_duplicates;
  result.days_recalculated = merged->days_cleared;
  return result;
}

}  // namespace

Result<ImportResult> import_backup_json(db::Database& db, std::string_view text,
                                        std::optional<db::ImportTicket> ticket) {
  const std::string device = db::current_device_name();
  return import_with(
      db, ticket, [&](const IntervalSink& take) { return read_backup_each(text, device, take); });
}

Result<ImportResult> import_backup_file(db::Database& db, const std::filesystem::path& path,
                                        std::optional<db::ImportTicket> ticket,
                                        FileReading reading) {
  // Opened in binary so that no line ending is translated before the bytes reach the reader.
  std::ifstream file(path, std::ios::binary);
  if (!file) return fail(std::string(kUnreadableBackup));
  std::optional<text::Utf8DecodingBuf> decoding;
  // decoding is declared before in, so it is destroyed after the stream that reads through it.
  if (reading == FileReading::kAsPageText) decoding.emplace(*file.rdbuf());
  std::istream in(decoding ? static_cast<std::streambuf*>(&*decoding) : file.rdbuf());
  const std::string device = db::current_device_name();
  return import_with(db, ticket,
                     [&](const IntervalSink& take) { return read_backup_each(in, device, take); });
}

// Only the four counts are written; texts_cut stays out of the page's answer.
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

}  // namespace quorlane::backup

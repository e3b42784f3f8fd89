#pragma once
// The CSV text of every stored interval, which the page saves as a file: a fixed header, one line
// per row in start order, text fields between double quotes.
// Thread: any command thread. Locks: takes `conn` of the Database for the whole scan.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace quorlane::db {
struct Database;
}

namespace quorlane::reports {

inline constexpr std::string_view kCsvHeader =
    "id,start_time_iso,end_time_iso,duration_seconds,process_name,app_name,window_title,"
    "site_domain,category,is_idle\n";

// One stored row as the export reads it; the texts point into the row being read.
struct CsvRow {
  std::int64_t id = 0;
  std::int64_t start_time = 0;
  std::int64_t end_time = 0;
  std::int64_t duration_seconds = 0;
  std::string_view process_name;
  std::string_view app_name;
  std::string_view window_title;
  std::optional<std::string_view> site_domain;
  std::string_view category;
  std::int32_t is_idle = 0;
};

// An instant as local RFC 3339 time with its UTC offset ("2023-11-15T05:13:20.123+07:00"); the
// fraction only when the milliseconds are not 0, "+00:00" rather than "Z". Empty outside the
// local calendar the reports write (years 0001 to 9999).
[[nodiscard]] std::string local_rfc3339(std::int64_t utc_ms);

// Appends `field` between double quotes, inner double quotes doubled, nothing else escaped.
void append_csv_quoted(std::string& out, std::string_view field);

// Appends one line of the export for `row`, ending with a line feed.
void append_csv_line(std::string& out, const CsvRow& row);

// The whole CSV text: header, then every stored row of every device by start time (the open
// interval only as far as the checkpoint stored it). Fields starting with "=", "+", "-" or "@" are
// written as they stand. A row that cannot be read as the listed types is left out. Error:
// SQLite's text when the query cannot be prepared or fails while running. The lines wait in small
// mapped chunks while the rows are read and join the answer once the lock is released, each chunk
// freed as it is copied, so that the text is held about once at the peak.
// REQUIRES: `conn` not held by the caller.
[[nodiscard]] Result<std::string> build_csv_export(db::Database& db);

}  // namespace quorlane::reports

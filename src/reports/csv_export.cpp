#include "reports/csv_export.hpp"

#include <cstdio>
#include <cstdlib>

#include "common/local_time.hpp"
#include "db/database.hpp"
#include "db/row_reader.hpp"

namespace quorlane::reports {
namespace {

constexpr std::string_view kCsvQuery =
    "SELECT id, start_time, end_time, duration_seconds, process_name, app_name, window_title, "
    "site_domain, category, is_idle\n"
    "FROM activity_intervals\n"
    "ORDER BY start_time ASC";

void append_int(std::string& out, std::int64_t n) { out += std::to_string(n); }

}  // namespace

std::string local_rfc3339(std::int64_t utc_ms) {
  if (!within_local_calendar(utc_ms)) return {};
  const LocalFields t = local_fields(utc_ms);
  std::string out = format_date(t.date);
  char buf[32];
  int n =
      std::snprintf(buf, sizeof buf, "T%02d:%02d:%02d", t.time.hour, t.time.minute, t.time.second);
  out.append(buf, static_cast<std::size_t>(n));
  if (const auto millisecond = (utc_ms % 1000 + 1000) % 1000; millisecond != 0) {
    n = std::snprintf(buf, sizeof buf, ".%03d", static_cast<int>(millisecond));
    out.append(buf, static_cast<std::size_t>(n));
  }
  const auto offset_min = std::abs(t.utc_offset_seconds) / 60;
  n = std::snprintf(buf, sizeof buf, "%c%02d:%02d", t.utc_offset_seconds < 0 ? '-' : '+',
                    static_cast<int>(offset_min / 60), static_cast<int>(offset_min % 60));
  out.append(buf, static_cast<std::size_t>(n));
  return out;
}

void append_csv_quoted(std::string& out, std::string_view field) {
  out.push_back('"');
  for (const char c : field) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

void append_csv_line(std::string& out, const CsvRow& row) {
  append_int(out, row.id);
  out.push_back(',');
  append_csv_quoted(out, local_rfc3339(row.start_time));
  out.push_back(',');
  append_csv_quoted(out, local_rfc3339(row.end_time));
  out.push_back(',');
  append_int(out, row.duration_seconds);
  const std::string_view site = row.site_domain ? std::string_view(*row.site_domain) : "";
  for (const std::string_view text :
       {std::string_view(row.process_name), std::string_view(row.app_name),
        std::string_view(row.window_title), site, std::string_view(row.category)}) {
    out.push_back(',');
    append_csv_quoted(out, text);
  }
  out.push_back(',');
  append_int(out, row.is_idle);
  out.push_back('\n');
}

Result<std::string> build_csv_export(db::Database& db) {
  auto conn = db.conn->lock();
  auto stmt = conn->prepare(kCsvQuery);
  if (!stmt) return fail(stmt.error());
  std::string out(kCsvHeader);
  db::for_each_row(*stmt, [&out](const db::Statement& s) {
    db::RowReader r(s);
    const CsvRow row{r.i64(0),  r.i64(1),  r.i64(2),           r.i64(3),  r.text(4),
                     r.text(5), r.text(6), r.optional_text(7), r.text(8), r.i32(9)};
    if (r.ok()) append_csv_line(out, row);
  });
  return out;
}

}  // namespace quorlane::reports

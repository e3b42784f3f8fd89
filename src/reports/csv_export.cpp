#include "reports/csv_export.hpp"

#include <charconv>
#include <cstdint>
#include <cstdlib>

#include "common/local_time.hpp"
#include "common/text_chunks.hpp"
#include "db/database.hpp"
#include "db/sqlite/row_reader.hpp"

namespace quorlane::reports {
namespace {

constexpr std::string_view kCsvColumns =
    "SELECT id, start_time, end_time, duration_seconds, process_name, app_name, window_title, "
    "site_domain, category, is_idle\n"
    "FROM activity_intervals\n";
constexpr std::string_view kCsvOrder = "ORDER BY start_time ASC";

// Appends `field` between double quotes, inner double quotes doubled; long runs of other
// characters go in whole.
void append_quoted(std::string& out, std::string_view field) {
  out.push_back('"');
  std::size_t run = 0;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '"') continue;
    out.append(field.substr(run, i + 1 - run)).push_back('"');
    run = i + 1;
  }
  out.append(field.substr(run)).push_back('"');
}

void append_int(std::string& out, std::int64_t n) {
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, res.ptr);
}

// Writes `value` as `width` digits, zero-padded; returns the end.
char* put_digits(char* p, unsigned value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    p[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return p + width;
}

// The local time of `utc_ms` as local_rfc3339 writes it; nothing outside the calendar.
void append_local_time(std::string& out, std::int64_t utc_ms) {
  if (!within_local_calendar(utc_ms)) return;
  const LocalFields t = local_fields(utc_ms);
  char buf[40];
  char* p = buf;
  p = put_digits(p, static_cast<unsigned>(static_cast<int>(t.date.year())), 4);
  *p++ = '-';
  p = put_digits(p, static_cast<unsigned>(t.date.month()), 2);
  *p++ = '-';
  p = put_digits(p, static_cast<unsigned>(t.date.day()), 2);
  *p++ = 'T';
  p = put_digits(p, static_cast<unsigned>(t.time.hour), 2);
  *p++ = ':';
  p = put_digits(p, static_cast<unsigned>(t.time.minute), 2);
  *p++ = ':';
  p = put_digits(p, static_cast<unsigned>(t.time.second), 2);
  if (const auto millisecond = (utc_ms % 1000 + 1000) % 1000; millisecond != 0) {
    *p++ = '.';
    p = put_digits(p, static_cast<unsigned>(millisecond), 3);
  }
  const auto offset_min = static_cast<unsigned>(std::abs(t.utc_offset_seconds) / 60);
  *p++ = t.utc_offset_seconds < 0 ? '-' : '+';
  p = put_digits(p, offset_min / 60, 2);
  *p++ = ':';
  p = put_digits(p, offset_min % 60, 2);
  out.append(buf, p);
}

void append_line(std::string& out, const CsvRow& row) {
  append_int(out, row.id);
  out.append(",\"");
  append_local_time(out, row.start_time);
  out.append("\",\"");
  append_local_time(out, row.end_time);
  out.append("\",");
  append_int(out, row.duration_seconds);
  for (const std::string_view text : {row.process_name, row.app_name, row.window_title,
                                      row.site_domain.value_or(""), row.category}) {
    out.push_back(',');
    append_quoted(out, text);
  }
  out.push_back(',');
  append_int(out, row.is_idle);
  out.push_back('\n');
}

// Calls `on_row` with every readable row of `stmt`; the texts live until it returns. The error is
// SQLite's text of a failing step.
template <typename OnRow>
Result<void> for_each_csv_row(db::Statement& stmt, OnRow&& on_row) {
  return db::for_each_row(stmt, [&on_row](const db::Statement& s) {
    db::RowReader r(s);
    const CsvRow row{r.i64(0),       r.i64(1),       r.i64(2),       r.i64(3),
                     r.text_view(4), r.text_view(5), r.text_view(6), r.optional_text_view(7),
                     r.text_view(8), r.i32(9)};
    if (r.ok()) on_row(row);
  });
}

// Every row's line in start order, held in mapped chunks; the lock is released when it returns.
Result<TextChunks> csv_lines(db::Database& db) {
  auto conn = db.conn->lock();
  auto stmt = conn->prepare(std::string(kCsvColumns).append(kCsvOrder));
  if (!stmt) return fail(stmt.error());
  TextChunks lines;
  std::string line;
  auto walked = for_each_csv_row(*stmt, [&](const CsvRow& row) {
    line.clear();
    append_line(line, row);
    lines.append(line);
  });
  if (!walked) return fail(std::move(walked.error()));
  return lines;
}

}  // namespace

std::string local_rfc3339(std::int64_t utc_ms) {
  std::string out;
  append_local_time(out, utc_ms);
  return out;
}

void append_csv_quoted(std::string& out, std::string_view field) { append_quoted(out, field); }

void append_csv_line(std::string& out, const CsvRow& row) { append_line(out, row); }

Result<std::string> build_csv_export(db::Database& db) {
  auto lines = csv_lines(db);
  if (!lines) return fail(std::move(lines.error()));
  std::string out(kCsvHeader);
  lines->move_into(out);
  return out;
}

}  // namespace quorlane::reports

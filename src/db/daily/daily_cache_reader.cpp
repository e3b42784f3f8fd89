/*
 * Runs every read of the per-day cache tables for the reports. Most functions follow one pattern:
 * prepare, bind the dates, walk the rows with `for_each_row`, keep only the rows `RowReader`
 * accepts, and pass on SQLite's error from prepare or step. `prepare_selected` turns a
 * `CachedDaySelection` into either "date_str < ?1" or an IN list with one placeholder per date.
 * Start hours are read by walking two date-ordered statements side by side and feeding each day's
 * rows to `StartHourSums`, which sums them per hour and weekday.
 */
#include "db/daily/daily_cache_reader.hpp"

#include <map>

#include "db/sqlite/row_reader.hpp"

namespace quorlane::db {
namespace {

// Seven columns in the order `read_summary` reads them from its offset; a NULL switch count or
// rate reads as 0. The trailing newline lets the FROM clause be appended directly.
constexpr std::string_view kSummaryColumns =
    "active_seconds, idle_seconds, top_app, categories_json, longest_core_streak_seconds,\n"
    "COALESCE(context_switches_count, 0), COALESCE(context_switching_rate, 0.0)\n";
// `category` is not aggregated, so SQLite takes it from one of the grouped rows. The head ends in
// a newline so the WHERE clause can follow it directly.
constexpr std::string_view kAppTotalsHead =
    "SELECT app_name, category, SUM(total_seconds) as total_sec, SUM(session_count) as "
    "sessions\nFROM daily_app_cache\n";
constexpr std::string_view kAppTotalsTail = "\nGROUP BY app_name";
constexpr std::string_view kSiteTotalsHead =
    "SELECT domain, SUM(total_seconds) as total_sec\nFROM daily_web_cache\n";
constexpr std::string_view kSiteTotalsTail = "\nGROUP BY domain";

// Days before ?1 that count: those with active or idle seconds.
constexpr std::string_view kActivityTotals =
    "SELECT\nCOALESCE(SUM(active_seconds), 0),\nCOALESCE(SUM(idle_seconds), 0)\n"
    "FROM daily_summary_cache\nWHERE date_str < ?1 AND (active_seconds > 0 OR idle_seconds > 0)";
// The activity filter leaves out the zero summary rows written for empty days.
constexpr std::string_view kCategoriesJson =
    "SELECT categories_json FROM daily_summary_cache WHERE date_str < ?1 AND (active_seconds > 0 "
    "OR idle_seconds > 0)";
// Date order is what `read_cached_day_types` promises its callers.
constexpr std::string_view kDayTypes =
    "SELECT date_str, active_seconds, day_type\nFROM daily_summary_cache\n"
    "WHERE date_str < ?1 AND (active_seconds > 0 OR idle_seconds > 0)\nORDER BY date_str ASC";
// No activity filter is needed here, since zero days store a streak of 0. MAX over no rows is
// NULL, which COALESCE turns into 0.
constexpr std::string_view kLongestStreak =
    "SELECT COALESCE(MAX(longest_core_streak_seconds), 0) FROM daily_summary_cache WHERE date_str "
    "< ?1";

// Cached days before ?1 and their start-hour rows, both in date order so that one pass matches
// them; the hour table's key gives its order without a sort.
constexpr std::string_view kHourWindows =
    "SELECT date_str, start_ms, end_ms FROM daily_summary_cache WHERE date_str < ?1 ORDER BY "
    "date_str";
// Must stay in the same date order as `kHourWindows`, or the merge in `read_cached_start_hours`
// would skip rows.
constexpr std::string_view kHourRows =
    "SELECT date_str, hour, weekday, active_seconds FROM daily_hour_cache WHERE date_str < ?1 "
    "ORDER BY date_str";

// Sums the start-hour rows of cached days per hour and weekday, as SUM() grouped by both would,
// fed one day at a time: a day with a row marked as read directly adds nothing (however its other
// rows look); any other day adds its window and rows, and fails the whole sum when one of its
// rows is not all integers or a sum leaves the 64-bit range.
class StartHourSums {
 public:
  // Called before each day's rows, so one day's rows and its read-directly mark never carry into
  // the next.
  void begin_day() {
    rows_.clear();
    read_directly_ = false;
  }

  void add_row(const Statement& s) {
    // A NULL in `active_seconds` marks the whole day as read directly; that row itself is not
    // kept.
    if (s.is_null(3)) {
      read_directly_ = true;
      return;
    }
    RowReader r(s);
    Row row{r.i64(1), r.i64(2), r.i64(3), false};
    // An invalid row is kept rather than failing at once, because it only fails the sum if the day
    // turns out not to be read directly.
    row.valid = r.ok();
    rows_.push_back(row);
  }

  [[nodiscard]] bool end_day(const CachedHourWindow& window) {
    // A day read directly adds neither seconds nor its window.
    if (read_directly_) return true;
    for (const Row& row : rows_) {
      if (!row.valid) return false;
      std::int64_t& sum = cells_[{row.hour, row.weekday}];
      // For example, two days each holding hour 9, weekday 1 at 300 s give cell (9, 1) = 600. Any
      // overflow fails the whole read.
      if (__builtin_add_overflow(sum, row.seconds, &sum)) return false;
    }
    out_.windows.push_back(window);
    return true;
  }

  CachedStartHours finish() {
    // The map is keyed by (hour, weekday), so cells come out in that order. `out_` is moved out,
    // so this is called once.
    for (const auto& [key, seconds] : cells_) {
      out_.cells.push_back(CachedHourCell{key.first, key.second, seconds});
    }
    return std::move(out_);
  }

 private:
  struct Row {
    std::int64_t hour = 0;
    std::int64_t weekday = 0;
    std::int64_t seconds = 0;
    bool valid = false;
  };

  std::vector<Row> rows_;
  bool read_directly_ = false;
  // Running sums keyed by (hour, weekday), kept across all days.
  std::map<std::pair<std::int64_t, std::int64_t>, std::int64_t> cells_;
  CachedStartHours out_;
};

// "?,?,...,?" with `n` parameters.
std::string placeholders(std::size_t n) {
  std::string out;
  // For n = 3 this gives "?,?,?"; n = 0 gives an empty string, which is why callers check for an
  // empty selection first.
  for (std::size_t i = 0; i < n; ++i) out += i == 0 ? "?" : ",?";
  return out;
}

// Prepares `head` + the selection's WHERE clause + `tail` with its values bound.
Result<Statement> prepare_selected(Connection& conn, std::string_view head,
                                   const CachedDaySelection& days, std::string_view tail) {
  std::string sql(head);
  // `head` must end in whitespace, since the WHERE clause is appended straight after it.
  if (days.before_date()) {
    sql += "WHERE date_str < ?1";
  } else {
    sql += "WHERE date_str IN (" + placeholders(days.dates().size()) + ")";
  }
  sql += tail;
  auto stmt = conn.prepare(sql);
  if (!stmt) return stmt;
  if (const auto& before = days.before_date()) {
    stmt->bind(1, *before);
  } else {
    for (std::size_t i = 0; i < days.dates().size(); ++i) {
      // Placeholders are 1-based, so date i binds to ?(i + 1), in the same order as in the IN
      // list.
      stmt->bind(static_cast<int>(i + 1), std::string_view(days.dates()[i]));
    }
  }
  return stmt;
}

// Whether the selection names no day at all, so that nothing needs reading.
bool selects_nothing(const CachedDaySelection& days) {
  // An empty list would otherwise build "IN ()".
  return !days.before_date() && days.dates().empty();
}

// Prepares `sql` with `date` as ?1.
Result<Statement> prepare_before(Connection& conn, std::string_view sql, std::string_view date) {
  auto stmt = conn.prepare(sql);
  // On a failed prepare nothing is bound, and the error passes through unchanged.
  if (stmt) stmt->bind(1, date);
  return stmt;
}

// Runs `sql` with `date` as ?1, calling `on_row` for each row.
template <typename OnRow>
Result<void> walk_before(Connection& conn, std::string_view sql, std::string_view date,
                         OnRow&& on_row) {
  auto stmt = prepare_before(conn, sql, date);
  if (!stmt) return fail(std::move(stmt.error()));
  return for_each_row(*stmt, std::forward<OnRow>(on_row));
}

// Reads the seven summary columns starting at `first`; none when one breaks its rule.
std::optional<CachedDaySummary> read_summary(const Statement& s, int first) {
  // The `first` offset lets a query put `date_str` ahead of the summary columns. `r.ok()` is
  // checked once, after all seven reads.
  RowReader r(s);
  CachedDaySummary day;
  day.active_seconds = r.i64(first);
  day.idle_seconds = r.i64(first + 1);
  day.top_app = r.optional_text(first + 2);
  day.categories_json = r.text(first + 3);
  day.longest_core_streak_seconds = r.i64(first + 4);
  day.context_switches = r.i64(first + 5);
  day.context_switching_rate = r.real(first + 6);
  if (!r.ok()) return std::nullopt;
  return day;
}

}  // namespace

Result<std::vector<std::pair<std::string, CachedDaySummary>>> read_cached_summaries(
    Connection& conn, std::span<const std::string> dates) {
  std::vector<std::pair<std::string, CachedDaySummary>> days;
  // No dates means no query at all, so no empty IN list is built.
  if (dates.empty()) return days;
  std::string head = "SELECT date_str, ";
  head += kSummaryColumns;
  head += "FROM daily_summary_cache\n";
  auto stmt = prepare_selected(conn, head, CachedDaySelection::listed(dates), "");
  if (!stmt) return fail(std::move(stmt.error()));
  auto walked = for_each_row(*stmt, [&](const Statement& s) {
    RowReader r(s);
    std::string date = r.text(0);
    auto day = read_summary(s, 1);
    // The date and the summary are read through separate readers, and both must be accepted for
    // the day to be kept.
    if (r.ok() && day) days.emplace_back(std::move(date), std::move(*day));
  });
  if (!walked) return fail(std::move(walked.error()));
  return days;
}

Result<std::optional<CachedDaySummary>> read_cached_summary(Connection& conn,
                                                            std::string_view date) {
  std::string sql = "SELECT ";
  sql += kSummaryColumns;
  sql += "FROM daily_summary_cache\nWHERE date_str = ?1";
  auto stmt = conn.prepare(sql);
  if (!stmt) return fail(std::move(stmt.error()));
  stmt->bind(1, date);
  auto row = stmt->step();
  if (!row) return fail(std::move(row.error()));
  // No summary row answers none; a row that breaks the column rules also answers none, via
  // `read_summary`.
  if (!*row) return std::nullopt;
  return read_summary(*stmt, 0);
}

Result<std::vector<CachedSwitchDay>> read_cached_switch_days(Connection& conn,
                                                             std::int64_t start_ms,
                                                             std::int64_t end_ms,
                                                             std::string_view date) {
  std::vector<CachedSwitchDay> days;
  // The typeof test skips days whose switch count is NULL or not an integer, instead of reading
  // them as 0.
  auto stmt = conn.prepare(
      "SELECT start_ms, end_ms, context_switches_count FROM daily_summary_cache "
      "WHERE start_ms >= ?1 AND end_ms <= ?2 AND date_str < ?3 "
      "AND typeof(context_switches_count) = 'integer' ORDER BY start_ms");
  if (!stmt) return fail(std::move(stmt.error()));
  stmt->bind(1, start_ms).bind(2, end_ms).bind(3, date);
  auto walked = for_each_row(*stmt, [&](const Statement& s) {
    RowReader r(s);
    CachedSwitchDay day{r.i64(0), r.i64(1), r.i64(2)};
    if (r.ok()) days.push_back(day);
  });
  if (!walked) return fail(std::move(walked.error()));
  return days;
}

Result<std::vector<CachedAppTotal>> read_cached_app_totals(Connection& conn,
                                                           const CachedDaySelection& days) {
  std::vector<CachedAppTotal> apps;
  // An empty selection answers an empty list without preparing anything.
  if (selects_nothing(days)) return apps;
  auto stmt = prepare_selected(conn, kAppTotalsHead, days, kAppTotalsTail);
  if (!stmt) return fail(std::move(stmt.error()));
  auto walked = for_each_row(*stmt, [&](const Statement& s) {
    RowReader r(s);
    CachedAppTotal app{r.text(0), r.text(1), r.i64(2), r.i64(3)};
    if (r.ok()) apps.push_back(std::move(app));
  });
  if (!walked) return fail(std::move(walked.error()));
  return apps;
}

Result<std::vector<std::pair<std::string, std::int64_t>>> read_cached_site_totals(
    Connection& conn, const CachedDaySelection& days) {
  std::vector<std::pair<std::string, std::int64_t>> sites;
  // An empty selection answers an empty list without preparing anything.
  if (selects_nothing(days)) return sites;
  auto stmt = prepare_selected(conn, kSiteTotalsHead, days, kSiteTotalsTail);
  if (!stmt) return fail(std::move(stmt.error()));
  auto walked = for_each_row(*stmt, [&](const Statement& s) {
    RowReader r(s);
    std::string domain = r.text(0);
    const std::int64_t total = r.i64(1);
    if (r.ok()) sites.emplace_back(std::move(domain), total);
  });
  if (!walked) return fail(std::move(walked.error()));
  return sites;
}

Result<std::optional<std::pair<std::int64_t, std::int64_t>>> read_cached_activity_totals(
    Connection& conn, std::string_view date) {
  std::optional<std::pair<std::int64_t, std::int64_t>> totals;
  // The aggregate yields exactly one row, so the answer is none only when `RowReader` rejects that
  // row.
  auto walked = walk_before(conn, kActivityTotals, date, [&](const Statement& s) {
    RowReader r(s);
    const std::int64_t active = r.i64(0);
    const std::int64_t idle = r.i64(1);
    if (r.ok()) totals.emplace(active, idle);
  });
  if (!walked) return fail(std::move(walked.error()));
  return totals;
}

Result<std::vector<std::string>> read_cached_categories_json(Connection& conn,
                                                             std::string_view date) {
  std::vector<std::string> texts;
  auto walked = walk_before(conn, kCategoriesJson, date, [&](const Statement& s) {
    RowReader r(s);
    std::string text = r.text(0);
    if (r.ok()) texts.push_back(std::move(text));
  });
  if (!walked) return fail(std::move(walked.error()));
  return texts;
}

Result<std::vector<CachedDayType>> read_cached_day_types(Connection& conn, std::string_view date) {
  std::vector<CachedDayType> days;
  auto walked = walk_before(conn, kDayTypes, date, [&](const Statement& s) {
    RowReader r(s);
    CachedDayType day{r.text(0), r.i64(1), r.text(2)};
    if (r.ok()) days.push_back(std::move(day));
  });
  if (!walked) return fail(std::move(walked.error()));
  return days;
}

Result<std::optional<std::int64_t>> read_cached_longest_streak(Connection& conn,
                                                               std::string_view date) {
  std::optional<std::int64_t> streak;
  // The aggregate yields exactly one row, so the answer is none only when `RowReader` rejects its
  // value.
  auto walked = walk_before(conn, kLongestStreak, date, [&](const Statement& s) {
    RowReader r(s);
    const std::int64_t value = r.i64(0);
    if (r.ok()) streak = value;
  });
  if (!walked) return fail(std::move(walked.error()));
  return streak;
}

Result<std::optional<CachedStartHours>> read_cached_start_hours(Connection& conn,
                                                                std::string_view date) {
  auto days = prepare_before(conn, kHourWindows, date);
  if (!days) return fail(std::move(days.error()));
  auto hours = prepare_before(conn, kHourRows, date);
  if (!hours) return fail(std::move(hours.error()));
  StartHourSums sums;
  // The hour statement is stepped once up front, and `at_hour_row` treats both its end and its
  // error as "no row", so the inner loops stop and the error is returned below.
  auto hour_row = hours->step();
  const auto at_hour_row = [&] { return hour_row && *hour_row; };
  for (;;) {
    auto more = days->step();
    if (!more) return fail(std::move(more.error()));
    // Running out of summary rows ends the merge, and any hour rows still left are ignored.
    if (!*more) return sums.finish();
    RowReader r(*days);
    // `day` views the current summary row's text, which stays valid because `days` is not stepped
    // again until the next loop.
    const std::string_view day = r.text_view(0);
    const CachedHourWindow window{r.i64(1), r.i64(2)};
    // One broken summary row makes the whole answer none, not just that day.
    if (!r.ok()) return std::nullopt;
    // Hour rows of a date without a summary row count for nothing.
    while (at_hour_row() && hours->column_text_view(0) < day) hour_row = hours->step();
    // Only hour rows with exactly this date are fed in; the loop stops at the first later date.
    sums.begin_day();
    while (at_hour_row() && hours->column_text_view(0) == day) {
      sums.add_row(*hours);
      hour_row = hours->step();
    }
    // An error from stepping the hour statement is returned here, after the inner loops have
    // stopped on it.
    if (!hour_row) return fail(std::move(hour_row.error()));
    // A day with an invalid row or an overflowing sum makes the whole answer none.
    if (!sums.end_day(window)) return std::nullopt;
  }
}

}  // namespace quorlane::db

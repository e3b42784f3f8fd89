/*
 * Builds the week and month reports. read_moment fixes the clock, the live part and a locked
 * connection for the whole call. PeriodicBuilder must be used in order: read_past_days bulk-reads
 * the summary rows of every day before today, add_day then runs once per requested day, and finish
 * comes last. add_day sends a past day to its cache, a rebuild or a direct count, sends today to a
 * tally with the live part, and gives later days empty figures. Every day passes through add_stat,
 * which feeds the range's categories, peak and active-day count. finish adds the cached days'
 * applications and sites, sums the day figures and counts switches across the range.
 */
#include "reports/periodic_report.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "common/local_time.hpp"
#include "common/saturating.hpp"
#include "db/aggregation/aggregation_rules.hpp"
#include "db/aggregation/day_metrics.hpp"
#include "db/daily/daily_cache.hpp"
#include "db/daily/daily_cache_reader.hpp"
#include "db/daily/range_switches.hpp"
#include "db/database.hpp"
#include "reports/day_tally.hpp"
#include "reports/live_interval.hpp"
#include "reports/report_lists.hpp"

namespace quorlane::reports {
namespace {

// The most applications the summary lists.
constexpr std::size_t kListedApps = 15;

// A past day's figures as its summary row holds them.
struct CachedDay {
  std::int64_t active_seconds = 0;
  std::int64_t idle_seconds = 0;
  std::optional<std::string> top_app;
  SecondsMap categories;
  // The day's longest core-work streak, in seconds.
  std::int64_t streak = 0;
  std::int64_t switches = 0;
  // Context switches per hour.
  double rate = 0.0;
};

// The figures of a summary row; unreadable category text counts as no categories.
CachedDay cached_day_of(db::CachedDaySummary summary) {
  // Category text that cannot be parsed becomes an empty map; the other figures are kept.
  return CachedDay{summary.active_seconds,
                   summary.idle_seconds,
                   std::move(summary.top_app),
                   parse_categories_json(summary.categories_json).value_or(SecondsMap{}),
                   summary.longest_core_streak_seconds,
                   summary.context_switches,
                   summary.context_switching_rate};
}

Result<std::unordered_map<std::string, CachedDay>> read_cached_days(
    db::Connection& conn, const std::vector<std::string>& dates) {
  auto summaries = db::read_cached_summaries(conn, dates);
  if (!summaries) return fail(std::move(summaries.error()));
  std::unordered_map<std::string, CachedDay> days;
  for (auto& [date, summary] : *summaries) {
    // If the summaries hold the same date twice, the last one read is kept.
    days.insert_or_assign(std::move(date), cached_day_of(std::move(summary)));
  }
  return days;
}

// The day's figures after a rebuild; none when its summary row breaks the column rules.
Result<std::optional<CachedDay>> read_one_cached_day(db::Connection& conn,
                                                     const std::string& date) {
  auto summary = db::read_cached_summary(conn, date);
  if (!summary) return fail(std::move(summary.error()));
  // A rebuild that leaves a row breaking the column rules yields none; add_past_day then records
  // the day as zeros.
  if (!*summary) return std::nullopt;
  return cached_day_of(std::move(**summary));
}

// True when `day` names a real local date and spans exactly that date's local day, so that its
// figures may be stored as the date's cache.
bool is_own_local_day(const DayRange& day) {
  const auto date = parse_date(day.date_str);
  if (!date) return false;
  const db::DayWindow window = db::local_day_window(*date);
  // Exact equality is required: a window shifted by even one millisecond is computed but not
  // cached.
  return window.lo == day.start_ms && window.hi == day.end_ms;
}

DailyStat empty_stat(const DayRange& day) {
  // Zero figures for a day after today.
  return DailyStat{
      day.date_str, day.day_label, day.start_ms, day.end_ms, 0, 0, std::nullopt, {}, 0, 0, 0.0};
}

// Builds the report day by day; holds the working maps of the whole range.
class PeriodicBuilder {
 public:
  PeriodicBuilder(db::Connection& conn, std::optional<LiveInterval> live, std::int64_t now)
      : conn_(conn), live_(std::move(live)), now_(now) {
    // Built once with the moment's `now_`, so today's metrics and the range's switch count share
    // the same piece.
    if (live_) live_piece_ = live_piece(*live_, now_);
  }

  Result<void> read_past_days(std::span<const DayRange> days, const std::string& today) {
    std::vector<std::string> dates;
    for (const auto& day : days) {
      // Fixed-width "%Y-%m-%d" text sorts in date order, so a plain string comparison separates
      // past days.
      if (day.date_str < today) dates.push_back(day.date_str);
    }
    auto cached = read_cached_days(conn_, dates);
    if (!cached) return fail(std::move(cached.error()));
    cached_ = std::move(*cached);
    return {};
  }

  Result<void> add_day(const DayRange& day, const std::string& today) {
    if (day.date_str < today) return add_past_day(day);
    if (day.date_str == today) return add_today(day);
    stats_.push_back(empty_stat(day));
    return {};
  }

  Result<PeriodicReport> finish(std::int64_t start_ms, std::int64_t end_ms, std::size_t requested,
                                const std::string& today);

 private:
  Result<void> add_past_day(const DayRange& day);
  Result<CachedDay> compute_uncached_day(const DayRange& day);
  Result<void> add_today(const DayRange& day);
  void add_stat(const DayRange& day, CachedDay figures);

  db::Connection& conn_;
  std::optional<LiveInterval> live_;
  std::int64_t now_;
  std::optional<db::LivePiece> live_piece_;
  std::unordered_map<std::string, CachedDay> cached_;
  std::vector<DailyStat> stats_;
  SecondsMap categories_;
  RangeApps apps_;
  SecondsMap sites_;
  std::vector<std::string> dates_with_data_;
  std::int64_t active_days_ = 0;
  std::optional<std::string> peak_label_;
  std::int64_t peak_seconds_ = 0;
};

Result<void> PeriodicBuilder::add_past_day(const DayRange& day) {
  CachedDay figures;
  // The cached entry is erased once used, so a date requested twice finds no cache the second time
  // and is rebuilt or computed.
  if (auto found = cached_.find(day.date_str); found != cached_.end()) {
    figures = std::move(found->second);
    cached_.erase(found);
  } else if (is_own_local_day(day)) {
    if (auto rebuilt = db::rebuild_daily_cache(conn_, day.date_str, day.start_ms, day.end_ms);
        !rebuilt) {
      return rebuilt;
    }
    auto read = read_one_cached_day(conn_, day.date_str);
    if (!read) return fail(std::move(read.error()));
    // A rebuilt day whose row was rejected counts as all zeros.
    figures = std::move(*read).value_or(CachedDay{});
  } else {
    // This day merged its applications and sites from its rows itself. It returns early, so it
    // never joins `dates_with_data_`, the dates whose cached applications and sites finish adds.
    auto computed = compute_uncached_day(day);
    if (!computed) return fail(std::move(computed.error()));
    add_stat(day, std::move(*computed));
    return {};
  }
  // Only days with some time are looked up for cached applications and sites.
  if (figures.active_seconds > 0 || figures.idle_seconds > 0) {
    dates_with_data_.push_back(day.date_str);
  }
  add_stat(day, std::move(figures));
  return {};
}

// A day whose window is not its date's own local day: counted from its rows as a cache build
// would count it, its applications and sites added here since the caches do not hold them.
Result<CachedDay> PeriodicBuilder::compute_uncached_day(const DayRange& day) {
  // A past day gets no live part, but `now_` still goes to the tally.
  auto tally = tally_day(conn_, day.start_ms, day.end_ms, std::nullopt, now_);
  if (!tally) return fail(std::move(tally.error()));
  db::WindowTotals& totals = tally->totals;
  merge_day_apps(apps_, totals.apps);
  for (const auto& [key, seconds] : totals.websites) add_seconds(sites_, key, seconds);
  // No live core or live piece, because the open interval belongs only to today.
  const auto metrics = db::window_metrics(conn_, day.start_ms, day.end_ms, totals.active_seconds,
                                          std::nullopt, std::nullopt);
  if (!metrics) return fail(metrics.error());
  return CachedDay{totals.active_seconds,          totals.idle_seconds, top_app(totals),
                   std::move(totals.categories),   metrics->streak,     metrics->switches.count,
                   metrics->switches.rate_per_hour};
}

Result<void> PeriodicBuilder::add_today(const DayRange& day) {
  // Today is the only day tallied with the live part.
  auto tally = tally_day(conn_, day.start_ms, day.end_ms, live_, now_);
  if (!tally) return fail(std::move(tally.error()));
  db::WindowTotals& totals = tally->totals;
  for (const auto& [key, seconds] : totals.websites) add_seconds(sites_, key, seconds);
  merge_day_apps(apps_, totals.apps);
  // The live core streak and the live piece let today's streak and switches include the open
  // interval.
  const auto metrics = db::window_metrics(conn_, day.start_ms, day.end_ms, totals.active_seconds,
                                          tally->live_core, live_piece_);
  if (!metrics) return fail(metrics.error());
  add_stat(day, CachedDay{totals.active_seconds, totals.idle_seconds, top_app(totals),
                          std::move(totals.categories), metrics->streak, metrics->switches.count,
                          metrics->switches.rate_per_hour});
  return {};
}

void PeriodicBuilder::add_stat(const DayRange& day, CachedDay figures) {
  for (const auto& [name, seconds] : figures.categories) add_seconds(categories_, name, seconds);
  // Strict greater-than: on a tie the earliest day stays the peak. A range with no active seconds
  // has no peak label.
  if (figures.active_seconds > peak_seconds_) {
    peak_seconds_ = figures.active_seconds;
    peak_label_ = day.day_label;
  }
  // The active-day count is the divisor of the daily average in finish.
  if (figures.active_seconds > 0) ++active_days_;
  stats_.push_back(DailyStat{day.date_str, day.day_label, day.start_ms, day.end_ms,
                             figures.active_seconds, figures.idle_seconds,
                             std::move(figures.top_app), std::move(figures.categories),
                             figures.streak, figures.switches, figures.rate});
}

Result<PeriodicReport> PeriodicBuilder::finish(std::int64_t start_ms, std::int64_t end_ms,
                                               std::size_t requested, const std::string& today) {
  // Brings in the applications and sites of the cached days listed in `dates_with_data_`. Uncached
  // and today's days were merged as they were added.
  if (auto added = add_cached_apps_and_sites(
          conn_, db::CachedDaySelection::listed(dates_with_data_), apps_, sites_);
      !added) {
    return fail(std::move(added.error()));
  }
  PeriodicReport report;
  report.start_ms = start_ms;
  report.end_ms = end_ms;
  DashboardSummary& summary = report.summary;
  for (const auto& stat : stats_) {
    summary.total_active_seconds =
        saturating_add(summary.total_active_seconds, stat.active_seconds);
    summary.total_idle_seconds = saturating_add(summary.total_idle_seconds, stat.idle_seconds);
    // The range's longest streak is the longest single day's streak; streaks are not joined across
    // days.
    summary.longest_core_work_streak_seconds =
        std::max(summary.longest_core_work_streak_seconds, stat.longest_core_work_streak_seconds);
  }
  // Example: 9_000 active seconds over 3 active days of 7 requested gives 3_000. With no active
  // days the request size, then 1, keeps the division defined.
  const std::int64_t divisor = active_days_ > 0 ? active_days_
                               : requested > 0  ? static_cast<std::int64_t>(requested)
                                                : 1;
  report.daily_average_active_seconds = summary.total_active_seconds / divisor;
  summary.productive_percentage =
      db::compute_productive_percentage(summary.total_active_seconds, categories_);
  // Switches are counted over the whole range rather than summed per day, with the live piece and
  // today's date passed along.
  const auto switches = db::count_context_switches_over_days(
      conn_, start_ms, end_ms, summary.total_active_seconds, live_piece_, today);
  if (!switches) return fail(switches.error());
  summary.context_switches_count = switches->count;
  summary.context_switching_rate = switches->rate_per_hour;
  for (const auto& [name, app] : apps_) {
    // Total sessions come from the range's application map, so each application's sessions count
    // once.
    summary.total_sessions = saturating_add(summary.total_sessions, app.session_count);
  }
  summary.top_categories =
      category_stats(categories_, summary.total_active_seconds, summary.total_idle_seconds);
  // Shares are taken of the range's active seconds, and at most `kListedApps` applications are
  // kept.
  summary.top_apps = range_app_stats(apps_, summary.total_active_seconds, kListedApps);
  summary.top_websites = website_stats(sites_, kRangeWebsites);
  report.daily_stats = std::move(stats_);
  report.peak_day_label = std::move(peak_label_);
  report.peak_day_active_seconds = peak_seconds_;
  return report;
}

void write_daily_stat(json::Writer& w, const DailyStat& d) {
  w.begin_object()
      .member("date_str", d.date_str)
      .member("day_label", d.day_label)
      .member("start_ms", d.start_ms)
      .member("end_ms", d.end_ms)
      .member("active_seconds", d.active_seconds)
      .member("idle_seconds", d.idle_seconds)
      .member("top_app", d.top_app)
      .key("categories");
  // The categories object sits between top_app and the streak member, matching DailyStat's field
  // order.
  write_seconds_map(w, d.categories);
  w.member("longest_core_work_streak_seconds", d.longest_core_work_streak_seconds)
      .member("context_switches_count", d.context_switches_count)
      .member("context_switching_rate", d.context_switching_rate)
      .end_object();
}

}  // namespace

Result<PeriodicReport> build_periodic_report(db::Database& db, std::int64_t start_ms,
                                             std::int64_t end_ms, std::span<const DayRange> days) {
  // One reading of the clock, so that "today" and the live part agree across midnight, and one
  // moment, so that the rows and the live part agree across a checkpoint.
  auto moment = read_moment(db, /*uncapped=*/false);
  // Today's date comes from the same reading of the clock as the live part.
  const std::string today = db::local_date_text(moment.now_ms);
  // `moment` outlives `builder` in this function, so `conn` stays locked for every query the
  // builder makes.
  PeriodicBuilder builder(*moment.conn, std::move(moment.live), moment.now_ms);
  // The bulk cache read must happen before add_day, which looks days up in it.
  if (auto read = builder.read_past_days(days, today); !read) return fail(std::move(read.error()));
  for (const auto& day : days) {
    if (auto added = builder.add_day(day, today); !added) return fail(std::move(added.error()));
  }
  // The request size is the average's fallback divisor when no day is active.
  return builder.finish(start_ms, end_ms, days.size(), today);
}

void serialize_periodic_report(json::Writer& w, const PeriodicReport& report) {
  w.begin_object()
      .member("start_ms", report.start_ms)
      .member("end_ms", report.end_ms)
      .key("summary");
  serialize_dashboard_summary(w, report.summary);
  // One entry per day, in request order.
  w.key("daily_stats").begin_array();
  for (const auto& stat : report.daily_stats) write_daily_stat(w, stat);
  w.end_array()
      .member("daily_average_active_seconds", report.daily_average_active_seconds)
      .member("peak_day_label", report.peak_day_label)
      .member("peak_day_active_seconds", report.peak_day_active_seconds)
      .end_object();
}

}  // namespace quorlane::reports

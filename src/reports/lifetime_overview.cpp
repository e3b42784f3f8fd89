/*
 * Builds the all-time overview from the daily caches of days before today plus today's own rows
 * and live part. build_lifetime_overview first fills the missing caches, then takes one read
 * moment whose connection serves every later query. LifetimeBuilder must then run read_caches,
 * add_today and finish in that order. add_today adds onto the cached totals and compares against
 * the cached streak, and finish derives the lists from everything gathered.
 */
#include "reports/lifetime_overview.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "common/local_time.hpp"
#include "common/saturating.hpp"
#include "common/time_units.hpp"
#include "db/aggregation/aggregation_rules.hpp"
#include "db/aggregation/day_metrics.hpp"
#include "db/daily/daily_cache.hpp"
#include "db/daily/daily_cache_reader.hpp"
#include "db/database.hpp"
#include "reports/busiest_times.hpp"
#include "reports/day_tally.hpp"
#include "reports/live_interval.hpp"
#include "reports/report_lists.hpp"

namespace quorlane::reports {
namespace {

constexpr std::size_t kListedApps = 5;

// Indexed by the busiest weekday with 0 as Sunday; finish checks the index is below 7 first.
constexpr std::array<std::string_view, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};

// The first instant whose local date is `date` or later, searched to the millisecond around
// `near`; stands in for a local midnight that the clocks skip.
std::int64_t first_instant_of(std::chrono::year_month_day date, std::int64_t near) {
  // Binary search over a four-day bracket around near. `before` stays on a date earlier than
  // `date` and `after` on that date or later, until they are 1 ms apart. The target must lie
  // within two days of near.
  std::int64_t before = near - 2 * kMsPerDay;
  std::int64_t after = near + 2 * kMsPerDay;
  while (after - before > 1) {
    const std::int64_t mid = before + (after - before) / 2;
    (local_date_of(mid) >= date ? after : before) = mid;
  }
  return after;
}

struct Window {
  std::int64_t lo = 0;
  std::int64_t hi = 0;
};

// Today's window [lo, hi]: local 00:00:00.000 to 23:59:59.999; where the clocks skip a bound,
// the first or last instant that still lies on today's date, so that no earlier (cached) day is
// counted twice. None when the clock lies outside the local calendar: there is no today then.
std::optional<Window> today_window(std::int64_t now) {
  // Without a today, add_today counts nothing for today and reports only the cached streak.
  if (!within_local_calendar(now)) return std::nullopt;
  const auto today = local_date_of(now);
  // local_day_window gives a bound only where that local time exists; otherwise the search
  // supplies it. The day's end is then one millisecond before tomorrow's first instant.
  const db::DayWindow window = db::local_day_window(today);
  const auto tomorrow =
      std::chrono::year_month_day{std::chrono::sys_days{today} + std::chrono::days{1}};
  return Window{window.lo.value_or(first_instant_of(today, now)),
                window.hi.value_or(first_instant_of(tomorrow, now) - 1)};
}

// Builds the overview under the connection lock.
class LifetimeBuilder {
 public:
  LifetimeBuilder(db::Connection& conn, std::int64_t now) : conn_(conn), now_(now) {
    // today_ is passed to every cache read as the bound that separates earlier days from today.
    today_ = db::local_date_text(now);
  }

  Result<void> read_caches();
  Result<void> add_today(const std::optional<LiveInterval>& live);
  Result<LifetimeOverview> finish();

 private:
  void set_peak(const std::string& date, std::int64_t active_seconds) {
    // Strict greater keeps the first day met with the most active seconds. A day with zero never
    // becomes the peak, so peak_day_date stays empty without activity.
    if (active_seconds > out_.peak_day_active_seconds) {
      out_.peak_day_active_seconds = active_seconds;
      out_.peak_day_date = date;
    }
  }

  db::Connection& conn_;
  std::int64_t now_;
  std::string today_;
  LifetimeOverview out_;
  SecondsMap categories_;
  RangeApps apps_;
  SecondsMap sites_;
  std::optional<std::int64_t> cached_streak_;
};

Result<void> LifetimeBuilder::read_caches() {
  auto totals = db::read_cached_activity_totals(conn_, today_);
  if (!totals) return fail(std::move(totals.error()));
  // The cached totals replace the zero start, and today's seconds are added to them later.
  if (*totals) {
    out_.total_active_seconds = (*totals)->first;
    out_.total_idle_seconds = (*totals)->second;
  }
  auto texts = db::read_cached_categories_json(conn_, today_);
  if (!texts) return fail(std::move(texts.error()));
  for (const auto& text : *texts) {
    // A category text that does not parse adds nothing rather than failing the report.
    for (const auto& [name, seconds] : parse_categories_json(text).value_or(SecondsMap{})) {
      add_seconds(categories_, name, seconds);
    }
  }
  if (auto lists =
          add_cached_apps_and_sites(conn_, db::CachedDaySelection::before(today_), apps_, sites_);
      !lists) {
    return lists;
  }
  auto days = db::read_cached_day_types(conn_, today_);
  if (!days) return fail(std::move(days.error()));
  // Each cached day counts once toward the peak and the day types; today is counted separately in
  // add_today.
  for (const auto& day : *days) {
    set_peak(day.date, day.active_seconds);
    out_.day_type_counts.add(day.day_type);
  }
  auto streak = db::read_cached_longest_streak(conn_, today_);
  if (!streak) return fail(std::move(streak.error()));
  cached_streak_ = *streak;
  return {};
}

Result<void> LifetimeBuilder::add_today(const std::optional<LiveInterval>& live) {
  const auto today = today_window(now_);
  if (!today) {
    out_.all_time_longest_streak_seconds = cached_streak_.value_or(0);
    return {};
  }
  const Window window = *today;
  auto tally = tally_day(conn_, window.lo, window.hi, live, now_);
  if (!tally) return fail(std::move(tally.error()));
  const db::WindowTotals& day = tally->totals;
  merge_day_apps(apps_, day.apps);
  for (const auto& [key, seconds] : day.websites) add_seconds(sites_, key, seconds);
  const auto streak = db::longest_core_work_streak(conn_, window.lo, window.hi, tally->live_core);
  if (!streak) return fail(streak.error());
  // With no cached streak today's streak is used, and otherwise the larger of the two.
  out_.all_time_longest_streak_seconds = std::max(cached_streak_.value_or(*streak), *streak);
  // A today with under one active second is not a tracked day: its categories, peak, day type and
  // totals stay out. Its apps, websites and streak were merged above.
  if (day.active_seconds < 1) return {};
  for (const auto& [name, seconds] : day.categories) add_seconds(categories_, name, seconds);
  set_peak(today_, day.active_seconds);
  out_.day_type_counts.add(db::classify_day_type(day.active_seconds, day.categories));
  out_.total_active_seconds = saturating_add(out_.total_active_seconds, day.active_seconds);
  out_.total_idle_seconds = saturating_add(out_.total_idle_seconds, day.idle_seconds);
  return {};
}

Result<LifetimeOverview> LifetimeBuilder::finish() {
  // Every counted day went through DayTypeCounts::add, so its total is the number of tracked days.
  out_.total_days_tracked = out_.day_type_counts.total_days;
  out_.top_categories =
      category_stats(categories_, out_.total_active_seconds, out_.total_idle_seconds);
  out_.top_apps = range_app_stats(apps_, out_.total_active_seconds, kListedApps);
  out_.top_websites = website_stats(sites_, kRangeWebsites);
  // When no busiest hour or weekday is found, the defaults of 9 to 11 and Tuesday stay.
  const auto busiest = busiest_start_times_cached(conn_, today_);
  if (!busiest) return fail(busiest.error());
  if (busiest->hour) {
    out_.golden_focus_hour_start = *busiest->hour;
    // The end hour is clipped to the day: a busiest hour of 22 gives 22 to 23, not 24.
    out_.golden_focus_hour_end = std::min(*busiest->hour + kGoldenHoursSpan, kLastHourOfDay);
  }
  if (busiest->weekday && *busiest->weekday < 7) {
    out_.peak_day_of_week = kWeekdays[*busiest->weekday];
  }
  return std::move(out_);
}

}  // namespace

// Any unrecognised text, "Other" included, falls into other_days, and each call adds one to
// total_days.
void DayTypeCounts::add(std::string_view day_type) {
  if (day_type == db::day_types::kHardWork) {
    ++hard_work_days;
  } else if (day_type == db::day_types::kLightDay) {
    ++light_days;
  } else if (day_type == db::day_types::kOnlineDay) {
    ++online_days;
  } else if (day_type == db::day_types::kLazyWork) {
    ++lazy_work_days;
  } else if (day_type == db::day_types::kZenMaster) {
    ++zen_master_days;
  } else if (day_type == db::day_types::kOfflineDay) {
    ++offline_days;
  } else {
    ++other_days;
  }
  ++total_days;
}

Result<LifetimeOverview> build_lifetime_overview(db::Database& db) {
  // A day that cannot be built now stays out of the caches read below; the next fill tries it
  // again.
  (void)db::fill_missing_daily_caches(*db.conn, *db.clock);
  // One moment fixes now and the live part, and its connection serves every query below.
  auto moment = read_moment(db, /*uncapped=*/false);
  LifetimeBuilder builder(*moment.conn, moment.now_ms);
  if (auto read = builder.read_caches(); !read) return fail(std::move(read.error()));
  if (auto added = builder.add_today(moment.live); !added) return fail(std::move(added.error()));
  return builder.finish();
}

void serialize_day_type_counts(json::Writer& w, const DayTypeCounts& c) {
  // Writes a keyed member, so it must be called inside an open object, as
  // serialize_lifetime_overview does.
  w.key("day_type_counts")
      .begin_object()
      .member("hard_work_days", c.hard_work_days)
      .member("light_days", c.light_days)
      .member("online_days", c.online_days)
      .member("lazy_work_days", c.lazy_work_days)
      .member("zen_master_days", c.zen_master_days)
      .member("offline_days", c.offline_days)
      .member("other_days", c.other_days)
      .member("total_days", c.total_days)
      .end_object();
}

void serialize_lifetime_overview(json::Writer& w, const LifetimeOverview& o) {
  w.begin_object()
      .member("total_active_seconds", o.total_active_seconds)
      .member("total_idle_seconds", o.total_idle_seconds)
      .member("total_days_tracked", o.total_days_tracked)
      .member("all_time_longest_streak_seconds", o.all_time_longest_streak_seconds)
      .member("peak_day_date", o.peak_day_date)
      .member("peak_day_active_seconds", o.peak_day_active_seconds);
  serialize_top_categories(w, o.top_categories);
  serialize_day_type_counts(w, o.day_type_counts);
  w.member("golden_focus_hour_start", o.golden_focus_hour_start)
      .member("golden_focus_hour_end", o.golden_focus_hour_end)
      .member("peak_day_of_week", o.peak_day_of_week);
  serialize_top_apps(w, o.top_apps);
  serialize_top_websites(w, o.top_websites);
  w.end_object();
}

}  // namespace quorlane::reports

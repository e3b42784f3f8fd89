#pragma once
// Realistic activity history for benchmarks: working days of editor, terminal, browser (with
// sites), chat and meeting rows broken by short idle periods, lighter weekends, and some days
// without any activity. The same options give the same rows (fixed seed), so figures compare
// across runs. Header-only so any benchmark program can include it.
// Thread: the caller's; it writes through a connection the caller owns exclusively.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "common/result.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::bench {

struct HistoryOptions {
  std::int64_t first_day_ms = 1'672'531'200'000;  // 2023-01-01 00:00 UTC
  int days = 3 * 365;
  double mean_rows_per_working_day = 1250;  // about a million rows over three years
  double mean_row_seconds = 28;  // lower it with more rows a day, so that days do not overlap
  std::uint64_t seed = 42;
  std::string device_name = "bench-pc";
};

namespace detail {

struct Activity {
  std::string_view process;
  std::string_view app;
  std::string_view category;
  std::string_view title;
  std::array<std::string_view, 4> sites;  // empty for programs that are not browsers
};

inline constexpr std::array<Activity, 8> kActivities{{
    {"code", "Visual Studio Code", "Core Work", "main.cpp - quorlane", {}},
    {"gnome-terminal-server", "Terminal", "Core Work", "make test", {}},
    {"google-chrome",
     "Google Chrome",
     "Research & Reading",
     " - Google Chrome",
     {"github.com", "stackoverflow.com", "docs.rs", "Browser Navigation"}},
    {"firefox",
     "Mozilla Firefox",
     "Leisure & Social",
     " - Mozilla Firefox",
     {"youtube.com", "reddit.com", "news.ycombinator.com", "wikipedia.org"}},
    {"slack", "Slack", "Communication", "general | team", {}},
    {"zoom", "Zoom", "Communication", "Weekly meeting", {}},
    {"obsidian", "Obsidian", "Productivity", "notes", {}},
    {"steam", "Steam", "Gaming", "Library", {}},
}};

// How likely each activity is to follow, on working days; weekends favour the last ones.
inline constexpr std::array<double, 8> kWorkdayWeights{30, 18, 22, 5, 10, 4, 8, 3};
inline constexpr std::array<double, 8> kWeekendWeights{5, 3, 10, 30, 8, 1, 5, 38};

template <typename T>
T value_or_throw(Result<T> result) {
  if (!result) throw std::runtime_error(result.error());
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

}  // namespace detail

// Appends the generated rows to `activity_intervals` in one transaction and returns how many
// were written. Throws std::runtime_error when a statement fails (benchmarks stop there).
inline std::int64_t write_generated_history(db::Connection& conn, const HistoryOptions& options) {
  std::mt19937_64 random(options.seed);
  using detail::value_or_throw;
  value_or_throw(conn.exec_batch("BEGIN"));
  auto insert = value_or_throw(conn.prepare(
      "INSERT INTO activity_intervals (start_time, end_time, duration_seconds, os_platform, "
      "device_name, process_name, app_name, window_title, site_domain, category, window_state, "
      "monitor_count, end_reason, is_idle) VALUES (?1, ?2, ?3, 'linux', ?4, ?5, ?6, ?7, ?8, ?9, "
      "'normal', 1, ?10, ?11)"));
  auto add = [&](std::int64_t start, std::int64_t seconds, std::string_view process,
                 std::string_view app, const std::string& title,
                 const std::optional<std::string>& site, std::string_view category,
                 std::string_view end_reason, bool idle) {
    insert.bind(1, start)
        .bind(2, start + seconds * 1000)
        .bind(3, seconds)
        .bind(4, std::string_view(options.device_name))
        .bind(5, process)
        .bind(6, app)
        .bind(7, std::string_view(title))
        .bind(8, site)
        .bind(9, category)
        .bind(10, end_reason)
        .bind(11, std::int64_t{idle ? 1 : 0});
    value_or_throw(insert.run());
    insert.reset();
  };

  std::int64_t written = 0;
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::exponential_distribution<double> row_seconds(1.0 / options.mean_row_seconds);
  for (int day = 0; day < options.days; ++day) {
    const bool weekend = (day + 6) % 7 >= 5;               // the first day is a Sunday
    if (unit(random) < (weekend ? 0.45 : 0.06)) continue;  // a day away from the computer
    const double share = weekend ? 0.3 : 1.0;
    const auto rows =
        static_cast<int>(options.mean_rows_per_working_day * share * (0.7 + 0.6 * unit(random)));
    const auto& weights = weekend ? detail::kWeekendWeights : detail::kWorkdayWeights;
    std::discrete_distribution<int> pick(weights.begin(), weights.end());
    std::int64_t t = options.first_day_ms + std::int64_t{day} * 86'400'000 +
                     static_cast<std::int64_t>((8.0 + 2.0 * unit(random)) * 3'600'000);
    for (int i = 0; i < rows; ++i) {
      if (unit(random) < 0.03) {
        const auto idle = static_cast<std::int64_t>(30 + unit(random) * 600);
        add(t, idle, "idle", "Away / Idle", "No user input detected", std::nullopt, "Idle",
            "idle_timeout", true);
        t += idle * 1000;
        ++written;
      }
      const detail::Activity& a = detail::kActivities[static_cast<std::size_t>(pick(random))];
      const auto seconds =
          std::max<std::int64_t>(1, static_cast<std::int64_t>(row_seconds(random)));
      std::optional<std::string> site;
      std::string title(a.title);
      if (!a.sites[0].empty()) {
        site = std::string(a.sites[static_cast<std::size_t>(random() % a.sites.size())]);
        title.insert(0, *site);
      }
      add(t, seconds, a.process, a.app, title, site, a.category, "app_switch", false);
      t += seconds * 1000 + static_cast<std::int64_t>(unit(random) * 2000);
      ++written;
    }
  }
  value_or_throw(conn.exec_batch("COMMIT"));
  return written;
}

}  // namespace quorlane::bench

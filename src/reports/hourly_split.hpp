#pragma once
// Spreads the seconds of intervals over the local clock hours of the dashboard, following the
// system time zone's clock changes. Thread: any; no lock taken; a splitter belongs to one report.
#include <cstdint>
#include <span>
#include <string>

#include "reports/report_records.hpp"

namespace quorlane::reports {

// Adds intervals into the 24 hours of one report. It remembers a stretch of time over which the
// zone's offset from UTC stays the same, so that hours there are found by arithmetic; near a
// clock change it follows the full rule. The zone must not change while it is in use.
class HourlySplitter {
 public:
  // REQUIRES: hours.size() == 24, and `hours` outlives the splitter.
  explicit HourlySplitter(std::span<HourlyStat> hours) : hours_(hours) {}

  // Adds the seconds of [start_ms, end_ms) to the hours (index = local hour): to idle_seconds
  // when `is_idle`, else to active_seconds and to `category` in the hour's map.
  // A non-zero `seconds` that falls more than 5 s short of the span cuts the span to `seconds`.
  // Each second goes to the local clock hour in which it falls: the span is walked piece by piece,
  // a piece ending where the local hour changes (a whole hour of the wall clock, or a clock change
  // into another hour). An hour the clocks repeat receives both passes; an hour they skip
  // receives nothing. A piece under one second adds nothing, and each piece's seconds are
  // truncated on their own. Times outside the local calendar of the reports end the walk.
  void split(std::int64_t start_ms, std::int64_t end_ms, std::int64_t seconds, bool is_idle,
             const std::string& category);

 private:
  // The local hour of `cur` and the first instant after it in another local hour.
  struct Step {
    int hour = 0;
    std::int64_t boundary = 0;
  };
  Step step_from(std::int64_t cur);
  bool steady_at(std::int64_t cur);
  void add(int hour, std::int64_t n, bool is_idle, const std::string& category);

  std::span<HourlyStat> hours_;
  // [steady_from_, steady_to_]: instants whose hour steps may use the offset `steady_offset_ms_`.
  std::int64_t steady_from_ = 1;
  std::int64_t steady_to_ = 0;
  std::int64_t steady_offset_ms_ = 0;
};

// One interval into `hours` (see HourlySplitter::split). REQUIRES: hours.size() == 24.
void split_into_local_hours(std::int64_t start_ms, std::int64_t end_ms, std::int64_t seconds,
                            bool is_idle, const std::string& category, std::span<HourlyStat> hours);

}  // namespace quorlane::reports

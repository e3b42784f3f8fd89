#pragma once
// Spreads the seconds of one interval over the local clock hours of the dashboard, following the
// system time zone's clock changes. Thread: any; no lock taken.
#include <cstdint>
#include <span>
#include <string>

#include "reports/report_records.hpp"

namespace quorlane::reports {

// Adds the seconds of [start_ms, end_ms) to `hours` (the 24 entries, index = local hour): to
// idle_seconds when `is_idle`, else to active_seconds and to `category` in the hour's map.
// A non-zero `seconds` that falls more than 5 s short of the span cuts the span to `seconds`.
// The span is walked piece by piece up to each next local hour boundary; a piece under one second
// adds nothing, and each piece's seconds are truncated on their own. Where the next boundary falls
// in an hour a clock change skips or repeats, the boundary steps back to the current time, so a
// span that reaches a repeated hour stops being spread there.
// REQUIRES: hours.size() == 24.
void split_into_local_hours(std::int64_t start_ms, std::int64_t end_ms, std::int64_t seconds,
                            bool is_idle, const std::string& category, std::span<HourlyStat> hours);

}  // namespace quorlane::reports

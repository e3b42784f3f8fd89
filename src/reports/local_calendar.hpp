#pragma once
// The span of instants whose local calendar dates the reports write (common/local_time.hpp):
// outside it a report writes no local time (the CSV leaves the field empty, the hourly split
// stops). Thread: any; pure.
#include "common/local_time.hpp"

namespace quorlane::reports {

using quorlane::kFirstCalendarMs;
using quorlane::kLastCalendarMs;
using quorlane::within_local_calendar;

}  // namespace quorlane::reports

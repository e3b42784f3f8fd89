#pragma once
// The compact JSON form of interval lists, as commands answer them and uploads carry them.
// Thread: any; it only appends to the caller's buffer.
#include <span>
#include <string>

#include "db/intervals/activity_interval.hpp"

namespace quorlane::db {

// Appends the records as one JSON array of objects with the 15 fields in record order ("id" and
// "site_domain" null when absent, "is_idle" true or false). Writing into memory cannot fail.
void write_intervals_json(std::span<const ActivityInterval> intervals, std::string& out);

}  // namespace quorlane::db

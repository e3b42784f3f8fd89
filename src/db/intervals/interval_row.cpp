/*
 * Turns one row of a query selecting `kIntervalColumns` into an `ActivityInterval`, and binds a
 * record to the parameters of `kInsertNewRow`. Every column is read through `take` or
 * `take_or_default`, and the reads are chained with `&&`: the first failing read stops the rest,
 * and its error is the one returned. Older rows may hold NULL in some columns; the default
 * functions below fill those in, and they are called only for such a NULL.
 */
#include "db/intervals/interval_row.hpp"

#include "db/sqlite/row_reader.hpp"
#include "tracker/device_name.hpp"

namespace quorlane::db {
namespace {

// Moves a read value into `field`, or keeps the first error.
template <typename T, typename Field>
bool take(Result<T> read, Field& field, std::string& error) {
  // The error text goes into `error`, and returning false ends the `&&` chain, so `error` keeps
  // only the first failure.
  if (!read) {
    error = std::move(read.error());
    return false;
  }
  field = std::move(*read);
  return true;
}

// Like `take`, with `fallback()` standing in for NULL; it is called only then.
template <typename T, typename Fallback>
bool take_or_default(Result<std::optional<T>> read, T& field, Fallback fallback,
                     std::string& error) {
  if (!read) {
    error = std::move(read.error());
    return false;
  }
  // The fallback is only run when needed: a NULL device_name calls `tracker::device_name()` for
  // that row, while a stored name never calls it.
  field = read->has_value() ? std::move(**read) : fallback();
  return true;
}

std::uint32_t default_monitor_count() { return 1; }

}  // namespace

std::string default_os_platform() { return "windows"; }
std::string current_device_name() { return tracker::device_name(); }
std::string default_window_state() { return "normal"; }
std::string default_end_reason() { return "app_switch"; }

Result<ActivityInterval> map_interval_row(const Statement& row) {
  ActivityInterval interval;
  std::int32_t is_idle = 0;
  std::string error;
  // These column indices follow the order of `kIntervalColumns`; moving a column in that list
  // means changing its index here too.
  const bool ok = take(read_int64(row, 0), interval.id, error) &&
                  take(read_int64(row, 1), interval.start_time, error) &&
                  take(read_int64(row, 2), interval.end_time, error) &&
                  take(read_int64(row, 3), interval.duration_seconds, error) &&
                  take_or_default(read_optional_text(row, 4), interval.os_platform,
                                  default_os_platform, error) &&
                  take_or_default(read_optional_text(row, 5), interval.device_name,
                                  current_device_name, error) &&
                  take(read_text(row, 6), interval.process_name, error) &&
                  take(read_text(row, 7), interval.app_name, error) &&
                  take(read_text(row, 8), interval.window_title, error) &&
                  take(read_optional_text(row, 9), interval.site_domain, error) &&
                  take(read_text(row, 10), interval.category, error) &&
                  take_or_default(read_optional_text(row, 11), interval.window_state,
                                  default_window_state, error) &&
                  take_or_default(read_optional_uint32(row, 12), interval.monitor_count,
                                  default_monitor_count, error) &&
                  take_or_default(read_optional_text(row, 13), interval.end_reason,
                                  default_end_reason, error) &&
                  take(read_int32(row, 14), is_idle, error);
  // On failure the partly filled record is thrown away.
  if (!ok) return fail(std::move(error));
  // Only a stored 1 counts as idle; 0, 2 or any other value reads as not idle.
  interval.is_idle = is_idle == 1;
  return interval;
}

void bind_new_row(Statement& insert, const ActivityInterval& interval) {
  // Parameter numbers follow the column list of `kInsertNewRow`. The id is not bound, so SQLite
  // gives the row a new one, and the statement itself writes sync_status 0. Widening monitor_count
  // to int64 keeps every uint32 value.
  insert.bind(1, interval.start_time)
      .bind(2, interval.end_time)
      .bind(3, interval.duration_seconds)
      .bind_borrowed(4, interval.os_platform)
      .bind_borrowed(5, interval.device_name)
      .bind_borrowed(6, interval.process_name)
      .bind_borrowed(7, interval.app_name)
      .bind_borrowed(8, interval.window_title)
      .bind_borrowed(9, interval.site_domain)
      .bind_borrowed(10, interval.category)
      .bind_borrowed(11, interval.window_state)
      .bind(12, static_cast<std::int64_t>(interval.monitor_count))
      .bind_borrowed(13, interval.end_reason)
      .bind(14, std::int64_t{interval.is_idle ? 1 : 0});
}

}  // namespace quorlane::db

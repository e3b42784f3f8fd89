#include "db/recording/tracker_event_consumer.hpp"

#include <algorithm>
#include <mutex>
#include <type_traits>
#include <utility>
#include <variant>

#include "common/saturating.hpp"
#include "common/text.hpp"
#include "db/intervals/interval_row.hpp"
#include "db/recording/clock_steps.hpp"
#include "db/recording/interval_writer.hpp"
#include "tracker/device_name.hpp"
#include "tracker/parser/classifier.hpp"
#include "tracker/parser/process_names.hpp"

namespace quorlane::db {
namespace {

using tracker::parser::Classification;

constexpr std::int64_t kShortestIdleMs = 1000;
constexpr std::int64_t kLongestIdleMs = std::int64_t{20} * 60 * 1000;  // exclusive

// A title change alone never splits an interval; within a browser a change of site does.
bool keeps_open_interval(const ActivityInterval& open, const tracker::Sample& sample,
                         const Classification& c) {
  const bool same_app = c.app_name == open.app_name ||
                        text::equals_ascii_ignore_case(sample.process_name, open.process_name);
  return same_app && (!tracker::parser::is_browser_app_name(c.app_name) ||
                      same_site_domain(c.site_domain, open.site_domain));
}

ActivityInterval open_interval(const tracker::Sample& sample, Classification c) {
  ActivityInterval interval;
  interval.start_time = interval.end_time = sample.timestamp_ms;
  interval.os_platform = kRecordingPlatform;
  interval.device_name = tracker::device_name();
  interval.process_name = sample.process_name;
  interval.app_name = std::move(c.app_name);
  interval.window_title = sample.window_title;
  interval.site_domain = std::move(c.site_domain);
  interval.category = std::move(c.category);
  interval.window_state = sample.window_state;
  interval.monitor_count = sample.monitor_count;
  interval.end_reason = "app_switch";
  return interval;
}

ActivityInterval idle_interval(std::int64_t start, std::int64_t end) {
  ActivityInterval interval;
  interval.start_time = start;
  interval.end_time = end;
  interval.duration_seconds = saturating_sub(end, start) / 1000;
  interval.os_platform = kRecordingPlatform;
  interval.device_name = tracker::device_name();
  interval.process_name = "idle";
  interval.app_name = "Away / Idle";
  interval.window_title = "No user input detected";
  interval.category = "Idle";
  interval.window_state = "normal";
  interval.monitor_count = 1;
  interval.end_reason = "idle_timeout";
  interval.is_idle = true;
  return interval;
}

// Stores the idle span [start, end) when it lasted at least 1 s and under 20 minutes.
void store_idle_span(Database& db, std::int64_t start, std::int64_t end) {
  const std::int64_t length = saturating_sub(end, start);
  if (length < kShortestIdleMs || length >= kLongestIdleMs) return;
  (void)insert_or_merge_interval(*db.conn, idle_interval(start, end), db.write_failures.get());
}

// Forgets the remembered start; returns it when it came from input idleness alone, so that the
// user's return can close it. A start remembered from a lock or suspend is locked time, which is
// not recorded.
std::optional<std::int64_t> take_idle_start_from_input(Database& db) {
  auto idle_start = db.idle_start->lock();
  auto from_input = db.idle_start_from_input->lock();
  const auto start = std::exchange(*idle_start, std::nullopt);
  return std::exchange(*from_input, false) ? start : std::nullopt;
}

// When this run started, on the wall clock as it now stands.
std::int64_t run_started(Database& db) { return db.clock_frame->lock()->run_started_ms; }

// Remembers when idleness began: never before this run started, whoever reported it.
void remember_idle_start(Database& db, std::int64_t at, bool from_input) {
  const std::int64_t earliest = run_started(db);
  auto idle_start = db.idle_start->lock();
  auto input = db.idle_start_from_input->lock();
  *idle_start = std::max(at, earliest);
  *input = from_input;
}

// A user who comes back by clicking another window sends its sample before the idle poll notices
// the input, so the sample ends a remembered idle period at its own time.
void on_sample(Database& db, const tracker::Sample& sample) {
  if (is_paused(db)) return;
  if (const auto idle_since = take_idle_start_from_input(db)) {
    store_idle_span(db, *idle_since, sample.timestamp_ms);
  }
  Classification c = tracker::parser::classify_activity(sample.process_name, sample.window_title);
  {
    auto current = db.current_interval->lock();
    if (*current && keeps_open_interval(**current, sample, c)) return;
  }
  forget_pieces_before_step(db);
  finalize_current_interval(db, sample.timestamp_ms, std::nullopt);
  *db.current_interval->lock() = open_interval(sample, std::move(c));
}

// Idleness is reported back-dated to the last input. A window that came to the front after that
// without input (one that took the focus by itself) closed the row before it already, so the idle
// period starts with that window, not earlier: the rows must not overlap. A wall-clock step that
// a checkpoint or an event noticed after the last input only cut the interval, so the part before
// the step ends at the last input as well.
void on_idle_started(Database& db, const tracker::IdleStarted& event) {
  if (is_paused(db)) return;
  std::int64_t start = std::max(event.timestamp_ms, run_started(db));
  end_pieces_before_step(db, start);
  {
    auto current = db.current_interval->lock();
    if (*current) start = std::max(start, (*current)->start_time);
  }
  finalize_current_interval(db, start, std::nullopt);
  remember_idle_start(db, start, true);
}

// Stores the remembered idle period; the pause flag is not consulted, so an idle period that began
// before pausing is still recorded. `idle_start` stays locked while the interval is stored.
void on_idle_ended(Database& db, const tracker::IdleEnded& event) {
  auto idle_start = db.idle_start->lock();
  const auto start = std::exchange(*idle_start, std::nullopt);
  *db.idle_start_from_input->lock() = false;
  if (!start) return;
  store_idle_span(db, *start, event.timestamp_ms);
}

// An earlier idle start is kept: the away period counts from when input stopped. Either way the
// span now holds locked or suspended time, which the user's return does not store.
void on_away(Database& db, const tracker::Away& event) {
  if (is_paused(db)) return;
  finalize_current_interval(db, event.timestamp_ms, event.reason);
  const auto kept = *db.idle_start->lock();
  remember_idle_start(db, kept.value_or(event.timestamp_ms), false);
}

}  // namespace

void handle_tracker_event(Database& db, const tracker::TrackerEvent& event,
                          const AppHandleCell& app_handle) {
  {
    std::lock_guard events(*db.event_lock);
    const Stamp stamp = std::visit(
        [](const auto& e) {
          return Stamp{e.timestamp_ms, e.wall_minus_monotonic_ms};
        },
        event);
    const auto* away = std::get_if<tracker::Away>(&event);
    const ClockNow now = follow_clock(
        db, stamp, away != nullptr ? std::optional<std::string_view>(away->reason) : std::nullopt);
    std::visit(
        [&db, &now, &stamp](auto e) {
          e.timestamp_ms = now.in_present_wall_time(stamp);
          using Event = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<Event, tracker::Sample>) on_sample(db, e);
          if constexpr (std::is_same_v<Event, tracker::IdleStarted>) on_idle_started(db, e);
          if constexpr (std::is_same_v<Event, tracker::IdleEnded>) on_idle_ended(db, e);
          if constexpr (std::is_same_v<Event, tracker::Away>) on_away(db, e);
        },
        event);
  }
  app_handle.emit(kActivityUpdatedEvent);
}

void run_tracker_event_consumer(const std::shared_ptr<tracker::TrackerChannel>& channel,
                                Database db,
                                const std::shared_ptr<const AppHandleCell>& app_handle) {
  for (;;) handle_tracker_event(db, channel->receive(), *app_handle);
}

}  // namespace quorlane::db

#include "db/intervals/written_days.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "common/local_time.hpp"
#include "common/saturating.hpp"
#include "common/time_units.hpp"
#include "db/aggregation/aggregation_rules.hpp"
#include "db/daily/cached_day_rows.hpp"
#include "db/intervals/device_list.hpp"
#include "db/sqlite/run_statement.hpp"
#include "db/sqlite/stored_triggers.hpp"

namespace quorlane::db {
namespace {

// The UTC day number of an instant in ms (SQLite's integer division; any value a writer stored
// gives a number, never NULL).
#define DAY(X) "((" X ") / 86400000)"

#define UNLESS_NOTED(REPLACED)                                                              \
  " WHERE NOT EXISTS (SELECT 1 FROM written_days WHERE first_day = f AND last_day = l AND " \
  "replaced = " REPLACED ");"

// The days of the instants FIRST and LAST.
#define SPAN(FIRST, LAST) "SELECT " DAY(FIRST) " AS f, " DAY(LAST) " AS l"

// Notes the days SPAN_SQL selects as f and l unless that note is there. No conflict can arise,
// so the writer's own conflict clause, which a trigger's statements take over, never fails it.
#define NOTE(SPAN_SQL, REPLACED)                                                    \
  "INSERT INTO written_days (first_day, last_day, replaced) SELECT f, l, " REPLACED \
  " FROM (" SPAN_SQL ")" UNLESS_NOTED(REPLACED)

#define NOTE_ROW(ROW) \
  NOTE(SPAN(ROW ".start_time", "MAX(" ROW ".start_time, " ROW ".end_time - 1)"), "0")

// Another program's connection: this program's connections know the row-span function and
// clear and count what they write themselves.
#define ELSEWHERE \
  " WHEN NOT EXISTS (SELECT 1 FROM pragma_function_list WHERE name = 'quorlane_note_row_span')"

constexpr std::string_view kInsertTrigger =
    "CREATE TRIGGER written_days_insert AFTER INSERT ON activity_intervals" ELSEWHERE
    " BEGIN " NOTE_ROW("NEW") " END";

// Every column a report reads; an upload mark (sync_status) changes no figure.
constexpr std::string_view kUpdateTrigger =
    "CREATE TRIGGER written_days_update AFTER UPDATE OF start_time, end_time, duration_seconds, "
    "os_platform, device_name, process_name, app_name, window_title, site_domain, category, "
    "window_state, monitor_count, end_reason, is_idle ON activity_intervals" ELSEWHERE
    " BEGIN " NOTE_ROW("OLD") " " NOTE_ROW("NEW") " END";

constexpr std::string_view kDeleteTrigger =
    "CREATE TRIGGER written_days_delete AFTER DELETE ON activity_intervals" ELSEWHERE
    " BEGIN " NOTE_ROW("OLD") " END";

// An insert that meets a stored row of its id: a REPLACE deletes that row without a delete
// trigger, so its days are noted here, the device list is counted again at the next start, and
// the row leaves the import journal as the journal's delete trigger would take it out.
constexpr std::string_view kReplaceTrigger =
    "CREATE TRIGGER written_days_replace BEFORE INSERT ON activity_intervals WHEN EXISTS "
    "(SELECT 1 FROM activity_intervals WHERE id = NEW.id) BEGIN " NOTE(
        SPAN("a.start_time", "MAX(a.start_time, a.end_time - 1)") " FROM activity_intervals AS a "
                                                                  "WHERE a.id = NEW.id",
        "1")
    " DELETE FROM import_rows WHERE row_id = NEW.id; "
    "DELETE FROM import_grown WHERE row_id = NEW.id; "
    "DELETE FROM import_grown_base WHERE row_id = NEW.id; END";

#undef ELSEWHERE
#undef NOTE_ROW
#undef NOTE
#undef SPAN
#undef UNLESS_NOTED
#undef DAY

struct Trigger {
  std::string_view name;
  std::string_view sql;
};

constexpr std::array kTriggers = {
    Trigger{"written_days_insert", kInsertTrigger},
    Trigger{"written_days_replace", kReplaceTrigger},
    Trigger{"written_days_update", kUpdateTrigger},
    Trigger{"written_days_delete", kDeleteTrigger},
};

// UTC day numbers.
struct Note {
  std::int64_t first_day = 0;
  std::int64_t last_day = 0;
};

struct Notes {
  std::vector<Note> spans;
  bool replaced = false;  // an insert met a stored row of its id
};

Result<Notes> read_notes(Connection& conn) {
  auto stmt = conn.prepare("SELECT first_day, last_day, replaced FROM written_days");
  if (!stmt) return fail(stmt.error());
  Notes notes;
  for (;;) {
    auto row = stmt->step();
    if (!row) return fail(row.error());
    if (!*row) return notes;
    const std::int64_t first = stmt->column_int64(0);
    const std::int64_t last = stmt->column_int64(1);
    notes.spans.push_back(Note{std::min(first, last), std::max(first, last)});
    notes.replaced = notes.replaced || stmt->column_int64(2) != 0;
  }
}

// The cached days from the local date of the noted span's first instant to that of its last.
Result<void> clear_noted_days(Connection& conn, const Note& note) {
  const std::int64_t first_ms = saturating_mul(note.first_day, kMsPerDay);
  const std::int64_t last_ms =
      saturating_add(saturating_mul(note.last_day, kMsPerDay), kMsPerDay - 1);
  if (last_ms < kFirstCalendarMs || first_ms > kLastCalendarMs) return {};
  return clear_daily_cache_dates(conn, local_date_text(std::max(first_ms, kFirstCalendarMs)),
                                 local_date_text(std::min(last_ms, kLastCalendarMs)));
}

// A row's note starts on the day of its start; a day either side takes in a start before 1970,
// whose day number SQLite rounds towards zero.
constexpr std::string_view kRaiseMark =
    "UPDATE row_span_mark SET longest = MAX(longest, COALESCE((SELECT MAX(end_time - start_time) "
    "FROM activity_intervals WHERE start_time BETWEEN ?1 AND ?2), 0)) WHERE id = 1";

Result<void> raise_mark(Connection& conn, const Note& note) {
  const std::int64_t day_ms = saturating_mul(note.first_day, kMsPerDay);
  return run_statement(conn, kRaiseMark, saturating_sub(day_ms, kMsPerDay - 1),
                       saturating_add(day_ms, kMsPerDay - 1));
}

}  // namespace

Result<void> keep_written_days(Connection& conn) {
  const bool kept = std::ranges::all_of(kTriggers, [&](const Trigger& trigger) {
    return trigger_stored_as(conn, trigger.name, trigger.sql);
  });
  if (kept) return {};
  return run_in_transaction(conn, [&]() -> Result<void> {
    for (const Trigger& trigger : kTriggers) {
      if (auto dropped = drop_stored_trigger(conn, trigger.name); !dropped) return dropped;
      if (auto made = conn.exec_batch(trigger.sql); !made) return made;
    }
    return {};
  });
}

Result<void> catch_up_with_written_days(Connection& conn) {
  auto notes = read_notes(conn);
  if (!notes) return fail(std::move(notes.error()));
  if (notes->spans.empty()) return {};
  if (notes->replaced && device_list_kept(conn)) {
    if (auto counted = count_devices_again(conn); !counted) return counted;
  }
  return run_in_transaction(conn, [&]() -> Result<void> {
    for (const Note& note : notes->spans) {
      if (auto cleared = clear_noted_days(conn, note); !cleared) return cleared;
      if (auto raised = raise_mark(conn, note); !raised) return raised;
    }
    return forget_written_days(conn);
  });
}

Result<void> lift_written_day_inserts(Connection& conn) {
  if (auto lifted = drop_stored_trigger(conn, kTriggers[0].name); !lifted) return lifted;
  return drop_stored_trigger(conn, kTriggers[1].name);
}

Result<void> note_inserts_again(Connection& conn) {
  if (auto made = conn.exec_batch(kTriggers[0].sql); !made) return made;
  return conn.exec_batch(kTriggers[1].sql);
}

Result<void> lift_written_day_deletes(Connection& conn) {
  return drop_stored_trigger(conn, kTriggers[3].name);
}

Result<void> note_deletes_again(Connection& conn) { return conn.exec_batch(kTriggers[3].sql); }

Result<void> forget_written_days(Connection& conn) {
  return run_statement(conn, "DELETE FROM written_days");
}

}  // namespace quorlane::db

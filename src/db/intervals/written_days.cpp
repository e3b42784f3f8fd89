#include "db/intervals/written_days.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "common/local_time.hpp"
#include "common/saturating.hpp"
#include "common/time_units.hpp"
#include "db/aggregation/aggregation_rules.hpp"
#include "db/daily/cache_shadows.hpp"
#include "db/daily/cached_day_rows.hpp"
#include "db/intervals/device_list.hpp"
#include "db/intervals/row_span.hpp"
#include "db/sqlite/run_statement.hpp"
#include "db/sqlite/schema_stamp.hpp"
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

// The stored row of id NEW.id, about to be replaced: its days are noted, so that the device list
// is counted again, and it leaves the import journal as the journal's delete trigger would take
// it out.
#define REPLACED_ROW                                                                                \
  NOTE(SPAN("a.start_time", "MAX(a.start_time, a.end_time - 1)") " FROM activity_intervals AS a " \
                                                                 "WHERE a.id = NEW.id",   \
       "1") \
  " DELETE FROM import_rows WHERE row_id = NEW.id; "                                                \
  "DELETE FROM import_grown WHERE row_id = NEW.id; "                                                \
  "DELETE FROM import_grown_base WHERE row_id = NEW.id;"

// Every column a report reads; an upload mark (sync_status) changes no figure.
#define REPORTED_COLUMNS                                                                       \
  "start_time, end_time, duration_seconds, os_platform, device_name, process_name, app_name, " \
  "window_title, site_domain, category, window_state, monitor_count, end_reason, is_idle"

constexpr std::string_view kInsertTrigger =
    "CREATE TRIGGER written_days_insert AFTER INSERT ON activity_intervals BEGIN " NOTE_ROW(
        "NEW") " END";

// The id too: a row that takes another id is another row to the mark and the journal.
constexpr std::string_view kUpdateTrigger =
    "CREATE TRIGGER written_days_update AFTER UPDATE OF id, " REPORTED_COLUMNS
    " ON activity_intervals BEGIN " NOTE_ROW("OLD") " " NOTE_ROW("NEW") " END";

constexpr std::string_view kDeleteTrigger =
    "CREATE TRIGGER written_days_delete AFTER DELETE ON activity_intervals BEGIN " NOTE_ROW(
        "OLD") " END";

// An insert that meets a stored row of its id (REPLACE INTO, INSERT OR REPLACE).
constexpr std::string_view kReplaceTrigger =
    "CREATE TRIGGER written_days_replace BEFORE INSERT ON activity_intervals WHEN EXISTS "
    "(SELECT 1 FROM activity_intervals WHERE id = NEW.id) BEGIN " REPLACED_ROW " END";

// An update that gives a row the id of a stored row (UPDATE OR REPLACE ... SET id = ...).
constexpr std::string_view kMoveTrigger =
    "CREATE TRIGGER written_days_move BEFORE UPDATE OF id ON activity_intervals WHEN NEW.id IS "
    "NOT OLD.id AND EXISTS (SELECT 1 FROM activity_intervals WHERE id = NEW.id) "
    "BEGIN " REPLACED_ROW " END";

// The previous build told its own connections apart by a function of theirs, which a hardened
// connection may not call from a trigger; a file it kept is taken up with its notes.
#define PREVIOUS_WHEN \
  " WHEN NOT EXISTS (SELECT 1 FROM pragma_function_list WHERE name = 'quorlane_note_row_span')"

constexpr std::string_view kPreviousInsertTrigger =
    "CREATE TRIGGER written_days_insert AFTER INSERT ON activity_intervals" PREVIOUS_WHEN
    " BEGIN " NOTE_ROW("NEW") " END";

constexpr std::string_view kPreviousUpdateTrigger =
    "CREATE TRIGGER written_days_update AFTER UPDATE OF " REPORTED_COLUMNS
    " ON activity_intervals" PREVIOUS_WHEN " BEGIN " NOTE_ROW("OLD") " " NOTE_ROW("NEW") " END";

constexpr std::string_view kPreviousDeleteTrigger =
    "CREATE TRIGGER written_days_delete AFTER DELETE ON activity_intervals" PREVIOUS_WHEN
    " BEGIN " NOTE_ROW("OLD") " END";

#undef PREVIOUS_WHEN
#undef REPORTED_COLUMNS
#undef REPLACED_ROW
#undef NOTE_ROW
#undef NOTE
#undef SPAN
#undef UNLESS_NOTED
#undef DAY

// Temporary: it lives in this program's connection only. A note its own write would make is not
// made at all (the write itself goes on), so that its write costs no page of the notes; a note
// another writer committed before stays as it is. A replaced row is noted all the same.
constexpr std::string_view kOwnNotesTrigger =
    "CREATE TEMP TRIGGER IF NOT EXISTS quorlane_own_written_days BEFORE INSERT ON "
    "main.written_days WHEN NEW.replaced = 0 BEGIN SELECT RAISE(IGNORE); END";

struct Trigger {
  std::string_view name;
  std::string_view sql;
};

constexpr std::array kTriggers = {
    Trigger{"written_days_insert", kInsertTrigger},
    Trigger{"written_days_replace", kReplaceTrigger},
    Trigger{"written_days_update", kUpdateTrigger},
    Trigger{"written_days_delete", kDeleteTrigger},
    Trigger{"written_days_move", kMoveTrigger},
};

constexpr std::array kPreviousTriggers = {
    Trigger{"written_days_insert", kPreviousInsertTrigger},
    Trigger{"written_days_replace", kReplaceTrigger},
    Trigger{"written_days_update", kPreviousUpdateTrigger},
    Trigger{"written_days_delete", kPreviousDeleteTrigger},
};

bool all_stored(Connection& conn, std::span<const Trigger> triggers) {
  return std::ranges::all_of(triggers, [&](const Trigger& trigger) {
    return trigger_stored_as(conn, trigger.name, trigger.sql);
  });
}

bool move_trigger_stored(Connection& conn) {
  auto stmt = conn.prepare(
      "SELECT 1 FROM sqlite_schema WHERE type = 'trigger' AND name = 'written_days_move'");
  return !stmt || stmt->step().value_or(true);
}

// Whether the notes tell every write since they were last read: the triggers as this build
// writes them in a schema no other program changed since this one knew it whole, or a file the
// previous build kept, with its triggers and no schema mark yet.
bool notes_trusted(Connection& conn) {
  const SchemaMark mark = read_schema_mark(conn);
  if (mark.held) return all_stored(conn, kTriggers);
  return mark.unmarked && all_stored(conn, kPreviousTriggers) && !move_trigger_stored(conn);
}

Result<void> store_triggers(Connection& conn) {
  if (all_stored(conn, kTriggers)) return {};
  for (const Trigger& trigger : kTriggers) {
    if (auto dropped = drop_stored_trigger(conn, trigger.name); !dropped) return dropped;
    if (auto made = conn.exec_batch(trigger.sql); !made) return made;
  }
  return {};
}

// UTC day numbers.
using Note = std::array<std::int64_t, 3>;  // first day, last day, replaced (0 or 1)

Result<std::vector<Note>> read_notes(Connection& conn) {
  auto stmt = conn.prepare(
      "SELECT first_day, last_day, replaced FROM written_days ORDER BY first_day, last_day, "
      "replaced");
  if (!stmt) return fail(stmt.error());
  std::vector<Note> notes;
  for (;;) {
    auto row = stmt->step();
    if (!row) return fail(row.error());
    if (!*row) return notes;
    const std::int64_t first = stmt->column_int64(0);
    const std::int64_t last = stmt->column_int64(1);
    notes.push_back(
        Note{std::min(first, last), std::max(first, last), stmt->column_int64(2) != 0 ? 1 : 0});
  }
}

bool any_replaced(const std::vector<Note>& notes) {
  return std::ranges::any_of(notes, [](const Note& note) { return note[2] != 0; });
}

// The cached days from the local date of the noted span's first instant to that of its last.
Result<void> clear_noted_days(Connection& conn, const Note& note) {
  const std::int64_t first_ms = saturating_mul(note[0], kMsPerDay);
  const std::int64_t last_ms = saturating_add(saturating_mul(note[1], kMsPerDay), kMsPerDay - 1);
  if (last_ms < kFirstCalendarMs || first_ms > kLastCalendarMs) return {};
  return clear_daily_cache_dates(conn, local_date_text(std::max(first_ms, kFirstCalendarMs)),
                                 local_date_text(std::min(last_ms, kLastCalendarMs)));
}

// A row's note starts on the day of its start; a day either side takes in a start before 1970,
// whose day number SQLite rounds towards zero.
constexpr std::string_view kLongestNoted =
    "SELECT MAX(end_time - start_time) FROM activity_intervals WHERE start_time BETWEEN ?1 AND ?2";

// The longest span of the rows starting on the note's first day, as MAX(end_time - start_time)
// weighs it (a span beyond the 64-bit range counts as the largest); none when it has no row.
Result<std::optional<std::int64_t>> longest_noted_span(Connection& conn, const Note& note) {
  auto stmt = conn.prepare(kLongestNoted);
  if (!stmt) return fail(stmt.error());
  const std::int64_t day_ms = saturating_mul(note[0], kMsPerDay);
  stmt->bind(1, saturating_sub(day_ms, kMsPerDay - 1))
      .bind(2, saturating_add(day_ms, kMsPerDay - 1));
  auto row = stmt->step();
  if (!row) return fail(row.error());
  if (!*row) return std::optional<std::int64_t>();
  switch (stmt->column_type(0)) {
    case SQLITE_INTEGER:
      return std::optional<std::int64_t>(stmt->column_int64(0));
    case SQLITE_FLOAT:
      return std::optional<std::int64_t>(
          stmt->column_double(0) > 0 ? std::numeric_limits<std::int64_t>::max() : 0);
    default:
      return std::optional<std::int64_t>();
  }
}

// Deletes the note's cached days, then reads the longest span of the rows on its first day.
Result<std::optional<std::int64_t>> clear_and_measure(Connection& conn, const Note& note) {
  if (auto cleared = clear_noted_days(conn, note); !cleared) return fail(cleared.error());
  return longest_noted_span(conn, note);
}

constexpr std::string_view kRaiseMark =
    "UPDATE row_span_mark SET longest = MAX(longest, ?1) WHERE id = 1";

// What the catch-up did to the row span bound.
struct TakenIn {
  bool rebuilt_all = false;
  std::int64_t longest_noted = 0;
};

Result<void> rebuild_everything(Connection& conn) {
  if (auto cleared = empty_daily_caches(conn); !cleared) return cleared;
  if (auto forgot = run_statement(conn, "DELETE FROM row_span_mark"); !forgot) return forgot;
  return recount_devices(conn);
}

Result<void> take_in_notes(Connection& conn, TakenIn& taken) {
  auto notes = read_notes(conn);
  if (!notes) return fail(notes.error());
  for (const Note& note : *notes) {
    auto longest = clear_and_measure(conn, note);
    if (!longest) return fail(longest.error());
    if (!*longest) continue;
    taken.longest_noted = std::max(taken.longest_noted, **longest);
    if (auto raised = run_statement(conn, kRaiseMark, **longest); !raised) return raised;
  }
  if (any_replaced(*notes)) return recount_devices(conn);
  return {};
}

// Makes the private copies without the noted days (every day when the notes cannot be trusted)
// and follows the notes in this connection's bound and device list.
Result<void> shadow_notes(Connection& conn, bool trusted, const std::vector<Note>& notes) {
  NotesBehind& behind = conn.notes_behind();
  if (auto made = shadow_cached_days(conn, trusted); !made) return made;
  if (!trusted) {
    forget_row_span_mark(conn);
  } else {
    for (const Note& note : notes) {
      auto longest = clear_and_measure(conn, note);
      if (!longest) return fail(longest.error());
      if (*longest) note_row_span_written(conn, **longest);
    }
  }
  behind.every_day = !trusted;
  behind.count_devices = !trusted || any_replaced(notes);
  behind.left_out = notes;
  return {};
}

// Reads the trust and the notes and makes the copies when they differ from what the copies
// leave out; in one read of the file.
Result<void> shadow_unless_same(Connection& conn) {
  if (auto begun = conn.exec_batch("BEGIN"); !begun) return begun;
  Result<void> done;
  const bool trusted = notes_trusted(conn);
  auto notes = trusted ? read_notes(conn) : Result<std::vector<Note>>(std::vector<Note>{});
  const NotesBehind& behind = conn.notes_behind();
  if (!notes) {
    done = fail(notes.error());
  } else if (!behind.behind || behind.every_day != !trusted || behind.left_out != *notes) {
    done = shadow_notes(conn, trusted, *notes);
  }
  if (done) done = conn.exec_batch("COMMIT");
  if (!done) (void)conn.exec_batch("ROLLBACK");
  return done;
}

}  // namespace

Result<void> leave_no_own_notes(Connection& conn) {
  if (conn.notes_behind().behind) return {};
  return conn.exec_batch(kOwnNotesTrigger);
}

Result<void> catch_up_with_written_days(Connection& conn) {
  TakenIn taken;
  auto done = run_in_transaction(conn, [&]() -> Result<void> {
    // The file's own tables, for a connection that read private copies meanwhile.
    if (auto dropped = drop_cache_shadows(conn); !dropped) return dropped;
    taken.rebuilt_all = !notes_trusted(conn);
    auto rebuilt = taken.rebuilt_all ? rebuild_everything(conn) : take_in_notes(conn, taken);
    if (!rebuilt) return rebuilt;
    if (auto forgot = run_statement(conn, "DELETE FROM written_days"); !forgot) return forgot;
    if (auto stored = store_triggers(conn); !stored) return stored;
    return mark_schema(conn);
  });
  if (!done) return done;
  if (taken.rebuilt_all) {
    forget_row_span_mark(conn);
  } else if (taken.longest_noted > 0) {
    note_row_span_written(conn, taken.longest_noted);
  }
  forgot_written_days(conn);
  return {};
}

Result<void> fall_behind_written_days(Connection& conn) {
  if (auto shadowed = shadow_unless_same(conn); !shadowed) return shadowed;
  conn.notes_behind().behind = true;
  return conn.exec_batch("DROP TRIGGER IF EXISTS temp.quorlane_own_written_days");
}

bool behind_written_days(Connection& conn) { return conn.notes_behind().behind; }

Result<void> follow_new_notes(Connection& conn) {
  if (!conn.notes_behind().behind) return {};
  return shadow_unless_same(conn);
}

Result<void> lift_written_day_inserts(Connection& conn) {
  if (conn.notes_behind().behind) return {};
  if (auto lifted = drop_stored_trigger(conn, kTriggers[0].name); !lifted) return lifted;
  return drop_stored_trigger(conn, kTriggers[1].name);
}

Result<void> note_inserts_again(Connection& conn) {
  if (conn.notes_behind().behind) return {};
  if (auto made = conn.exec_batch(kTriggers[0].sql); !made) return made;
  return conn.exec_batch(kTriggers[1].sql);
}

Result<void> forget_written_days(Connection& conn) {
  if (auto dropped = drop_cache_shadows(conn); !dropped) return dropped;
  return run_statement(conn, "DELETE FROM written_days");
}

void forgot_written_days(Connection& conn) {
  if (!conn.notes_behind().behind) return;
  conn.notes_behind() = NotesBehind{};
  (void)leave_no_own_notes(conn);
}

Result<void> lift_written_day_deletes(Connection& conn) {
  return drop_stored_trigger(conn, kTriggers[3].name);
}

Result<void> note_deletes_again(Connection& conn) { return conn.exec_batch(kTriggers[3].sql); }

}  // namespace quorlane::db

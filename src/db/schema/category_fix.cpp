/*
 * Rewrites stored intervals in two passes. A fixed list of SQL statements runs in order, each able
 * to override what an earlier one set, some with a site text bound as ?1 and some with a
 * search-page exclusion appended. Then every readable row is loaded in start order and consecutive
 * rows of one activity are grouped into runs. Each run's first row takes the run's end and total
 * seconds, and the other rows are deleted, all inside one transaction.
 */
#include "db/schema/category_fix.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/saturating.hpp"
#include "db/sqlite/row_reader.hpp"
#include "db/sqlite/run_statement.hpp"
#include "tracker/parser/process_names.hpp"
#include "tracker/parser/site_texts.hpp"

namespace quorlane::db {
namespace {

namespace site = tracker::parser::site;

// A title about an AI product on a search-results page is the search, not the product.
constexpr std::string_view kSearchExclusion =
    " AND LOWER(window_title) NOT LIKE '%tìm trên google%' AND "
    "LOWER(window_title) NOT LIKE '%google search%'";

// One statement of the script; `site_text`, when not empty, is bound as ?1.
struct ScriptStatement {
  // An empty site text, the default, means the statement is run with nothing bound.
  constexpr ScriptStatement(std::string_view sql_text, std::string_view site = {},
                            bool search_excluded = false)
      : sql(sql_text), site_text(site), excludes_search(search_excluded) {}
  std::string_view sql;
  std::string_view site_text;
  bool excludes_search;  // kSearchExclusion is appended
};

// In order: a later statement wins over an earlier one.
constexpr std::array<ScriptStatement, 28> kCategoryScript{{
    {"UPDATE activity_intervals SET category = 'Core Work' WHERE category IN ('Development', "
     "'Productivity', 'Design') OR LOWER(app_name) LIKE '%joplin%' OR LOWER(process_name) LIKE "
     "'%joplin%' OR LOWER(window_title) LIKE '%joplin%'"},
    {"UPDATE activity_intervals SET category = 'AI & LLMs' WHERE LOWER(app_name) LIKE "
     "'%chatgpt%' OR LOWER(app_name) LIKE '%claude%' OR LOWER(app_name) LIKE '%gemini%' OR "
     "LOWER(app_name) LIKE '%perplexity%' OR LOWER(app_name) LIKE '%copilot%' OR "
     "LOWER(app_name) LIKE '%ollama%' OR LOWER(process_name) LIKE '%chatgpt%' OR "
     "LOWER(process_name) LIKE '%claude%' OR LOWER(process_name) LIKE '%ollama%' OR "
     "LOWER(site_domain) LIKE '%openai%' OR LOWER(site_domain) LIKE '%anthropic%' OR "
     "LOWER(site_domain) LIKE '%chatgpt%' OR LOWER(site_domain) LIKE '%claude%' OR "
     "LOWER(site_domain) LIKE '%perplexity%' OR LOWER(site_domain) LIKE '%gemini%'"},
    {"UPDATE activity_intervals SET category = 'Research & Reading' WHERE category IN "
     "('Browser / Search', 'News & Information', 'Reading & Reference', 'Knowledge & AI')"},
    {"UPDATE activity_intervals SET category = 'Leisure & Social' WHERE category IN "
     "('Entertainment', 'Media / Video', 'Social', 'Social Media')"},
    {"UPDATE activity_intervals SET category = 'Other' WHERE category IN ('System', "
     "'System & Tools', 'System & Utilities', 'Browser / Navigation', 'Browser / Web')"},
    // A sync client that held the foreground for two days in late September 2026 (UTC).
    {"DELETE FROM activity_intervals WHERE (LOWER(app_name) LIKE '%googledrive%' OR "
     "LOWER(process_name) LIKE '%googledrive%') AND start_time >= 1790730000000 AND start_time "
     "<= 1790900000000"},
    {"UPDATE activity_intervals SET category = 'Core Work' WHERE LOWER(process_name) LIKE "
     "'%unity%' OR LOWER(process_name) LIKE '%studio64%' OR LOWER(process_name) LIKE "
     "'%studio.exe%' OR LOWER(process_name) LIKE '%godot%' OR LOWER(app_name) LIKE '%unity%' OR "
     "LOWER(app_name) LIKE '%android studio%'"},
    {"UPDATE activity_intervals SET category = 'Research & Reading' WHERE category = 'Other' AND "
     "(LOWER(process_name) IN ('chrome.exe', 'msedge.exe', 'firefox.exe', 'brave.exe', "
     "'opera.exe', 'coccoc.exe') OR LOWER(app_name) IN ('google chrome', 'microsoft edge', "
     "'mozilla firefox', 'brave', 'opera', 'cốc cốc'))"},
    {"UPDATE activity_intervals SET category = 'Gaming' WHERE LOWER(process_name) LIKE '%steam%' "
     "OR LOWER(process_name) LIKE '%epicgames%' OR LOWER(process_name) LIKE '%riot%' OR "
     "LOWER(process_name) LIKE '%league%' OR LOWER(process_name) LIKE '%valorant%' OR "
     "LOWER(process_name) LIKE '%cs2%' OR LOWER(process_name) LIKE '%csgo%' OR "
     "LOWER(process_name) LIKE '%dota%' OR LOWER(process_name) LIKE '%genshin%' OR "
     "LOWER(process_name) LIKE '%starrail%' OR LOWER(process_name) LIKE '%minecraft%' OR "
     "LOWER(process_name) LIKE '%roblox%' OR LOWER(app_name) LIKE '%steam%' OR "
     "LOWER(site_domain) LIKE '%steampowered%' OR LOWER(site_domain) LIKE '%epicgames%' OR "
     "LOWER(site_domain) LIKE '%roblox%' OR LOWER(site_domain) LIKE '%riot%' OR "
     "LOWER(site_domain) LIKE '%leagueoflegends%' OR LOWER(site_domain) LIKE '%valorant%' OR "
     "LOWER(site_domain) LIKE '%garena%' OR LOWER(site_domain) LIKE '%poki%' OR "
     "LOWER(site_domain) LIKE '%crazygames%' OR LOWER(site_domain) LIKE '%y8%' OR "
     "instr(LOWER(site_domain), ?1) > 0 OR LOWER(window_title) LIKE '%riot games%' OR "
     "LOWER(window_title) LIKE '%riot game%' OR LOWER(window_title) LIKE '%riotgame%' OR "
     "LOWER(window_title) LIKE '%league of legends%' OR LOWER(window_title) LIKE '%valorant%' OR "
     "LOWER(window_title) LIKE '%steampowered%' OR LOWER(window_title) LIKE '%welcome to steam%'",
     site::kBattleNet},
    {"UPDATE activity_intervals SET site_domain = ?1 WHERE (LOWER(site_domain) LIKE '%riot%' OR "
     "LOWER(window_title) LIKE '%riot game%' OR LOWER(window_title) LIKE '%riotgame%') AND "
     "(site_domain IS NULL OR site_domain != ?1)",
     site::kRiotGames},
    // Idle periods of 20 minutes or more were time away, not idleness.
    {"DELETE FROM activity_intervals WHERE is_idle = 1 AND duration_seconds >= 1200"},
    {"UPDATE activity_intervals SET category = 'Other' WHERE LOWER(process_name) = "
     "'quorlane.exe' OR LOWER(app_name) = 'quorlane'"},
    {"UPDATE activity_intervals SET category = 'AI & LLMs', site_domain = ?1 WHERE "
     "(LOWER(window_title) LIKE '%google ai studio%' OR LOWER(window_title) LIKE '%ai studio%' "
     "OR LOWER(site_domain) LIKE '%aistudio%')",
     site::kGoogleAiStudio, true},
    {"UPDATE activity_intervals SET category = 'AI & LLMs', site_domain = ?1 WHERE "
     "(LOWER(window_title) LIKE '%qwen%' OR LOWER(window_title) LIKE '%tongyi%' OR "
     "LOWER(site_domain) LIKE '%qwen%')",
     site::kQwen, true},
    {"UPDATE activity_intervals SET category = 'AI & LLMs', site_domain = ?1 WHERE "
     "(LOWER(window_title) LIKE '%meta ai%' OR instr(LOWER(site_domain), ?1) > "
     "0)",
     site::kMetaAi, true},
    {"UPDATE activity_intervals SET category = 'AI & LLMs', site_domain = ?1 WHERE "
     "(LOWER(window_title) LIKE '%grok%' OR LOWER(site_domain) LIKE '%grok%' OR "
     "instr(LOWER(site_domain), 'x.ai') > 0) AND LOWER(window_title) NOT LIKE '%知乎%' AND "
     "LOWER(window_title) NOT LIKE '%zhihu%'",
     site::kGrok, true},
    {"UPDATE activity_intervals SET category = 'AI & LLMs', site_domain = ?1 WHERE "
     "(LOWER(window_title) LIKE '%deepseek%' OR LOWER(site_domain) LIKE '%deepseek%') AND "
     "LOWER(window_title) NOT LIKE '%.pdf%' AND LOWER(window_title) NOT LIKE '%知乎%' AND "
     "LOWER(window_title) NOT LIKE '%zhihu%'",
     site::kDeepSeek, true},
    {"UPDATE activity_intervals SET category = 'AI & LLMs', site_domain = ?1 WHERE "
     "(LOWER(window_title) LIKE '%kimi%' OR LOWER(window_title) LIKE '%moonshot%' OR "
     "LOWER(site_domain) LIKE '%kimi%')",
     site::kKimi, true},
    {"UPDATE activity_intervals SET category = 'AI & LLMs', site_domain = ?1 WHERE "
     "(LOWER(window_title) LIKE '%chatglm%' OR LOWER(window_title) LIKE '%zhipu%' OR "
     "LOWER(window_title) LIKE '%glm-4%' OR LOWER(site_domain) LIKE '%glm%')",
     site::kChatGlm, true},
    {"UPDATE activity_intervals SET category = 'AI & LLMs', site_domain = ?1 WHERE "
     "(LOWER(window_title) LIKE '%manus%' OR LOWER(site_domain) LIKE '%manus%') AND "
     "LOWER(window_title) NOT LIKE '%manuscript%'",
     site::kManus, true},
    {"UPDATE activity_intervals SET category = 'Core Work', app_name = 'MobaXterm' WHERE "
     "(LOWER(process_name) LIKE '%mobaxterm%' OR LOWER(app_name) LIKE '%mobaxterm%') AND "
     "category != 'Core Work'"},
    {"UPDATE activity_intervals SET category = 'Core Work', app_name = 'ServBay' WHERE "
     "(LOWER(process_name) LIKE '%servbay%' OR LOWER(app_name) LIKE '%servbay%') AND "
     "category != 'Core Work'"},
    {"UPDATE activity_intervals SET category = 'Core Work', app_name = 'Podman Desktop' WHERE "
     "(LOWER(process_name) LIKE '%podman%' OR LOWER(app_name) LIKE '%podman%') AND "
     "category != 'Core Work'"},
    {"UPDATE activity_intervals SET category = 'Core Work', app_name = 'Paint.NET' WHERE "
     "(LOWER(process_name) LIKE '%paintdotnet%' OR LOWER(app_name) LIKE '%paint.net%') AND "
     "category != 'Core Work'"},
    {"UPDATE activity_intervals SET category = 'Leisure & Social', app_name = 'SMPlayer' WHERE "
     "(LOWER(process_name) LIKE '%smplayer%' OR LOWER(app_name) LIKE '%smplayer%') AND "
     "category != 'Leisure & Social'"},
    {"UPDATE activity_intervals SET category = 'Other' WHERE (LOWER(process_name) IN "
     "('mstsc.exe', 'msrdc.exe', 'rustdesk.exe', 'teamviewer.exe', 'anydesk.exe') OR "
     "LOWER(app_name) IN ('remote desktop', 'rustdesk', 'teamviewer', 'anydesk')) AND "
     "category != 'Other'"},
    {"UPDATE activity_intervals SET category = 'Core Work' WHERE (LOWER(process_name) IN "
     "('acad.exe', 'revit.exe', 'inventor.exe', '3dsmax.exe', 'maya.exe', 'sldworks.exe', "
     "'sketchup.exe', 'rhino.exe', 'archicad.exe', 'freecad.exe', 'kicad.exe', 'dxp.exe', "
     "'coreldrw.exe', 'gimp.exe', 'gimp-2.10.exe', 'inkscape.exe', 'cinema 4d.exe') OR "
     "LOWER(app_name) IN ('autocad', 'revit', 'autodesk inventor', '3ds max', 'maya', "
     "'solidworks', 'sketchup', 'rhino', 'archicad', 'freecad', 'kicad', 'altium designer', "
     "'coreldraw', 'gimp', 'inkscape', 'cinema 4d')) AND category != 'Core Work'"},
    {"UPDATE activity_intervals SET category = 'Core Work' WHERE (LOWER(process_name) IN "
     "('mysqlworkbench.exe', 'ssms.exe', 'mongodbcompass.exe', 'pgadmin4.exe', 'pgadmin.exe', "
     "'resp.exe', 'rdm.exe', 'sqlitestudio.exe', 'studio3t.exe', 'sqldeveloper.exe', "
     "'sqldeveloper64w.exe', 'beekeeper-studio.exe') OR LOWER(app_name) IN ('mysql workbench', "
     "'sql server management studio', 'mongodb compass', 'pgadmin', 'redis desktop manager', "
     "'sqlitestudio', 'studio 3t', 'oracle sql developer', 'beekeeper studio')) AND "
     "category != 'Core Work'"},
}};

// Runs the script in order and stops at its first failing statement, as a batch would.
void run_category_script(Connection& conn) {
  // Each statement's text is rebuilt here; the exclusion is added at the end of the WHERE clause,
  // which is why those statements wrap their OR conditions in parentheses: AND binds tighter than
  // OR, so without them it would restrict only the last condition.
  for (const ScriptStatement& statement : kCategoryScript) {
    std::string sql(statement.sql);
    if (statement.excludes_search) sql += kSearchExclusion;
    // A set site text is bound once as ?1 and may be used several times, as the site_domain rename
    // does in both SET and WHERE.
    const auto done = statement.site_text.empty() ? run_statement(conn, sql)
                                                  : run_statement(conn, sql, statement.site_text);
    // A failure ends the script without a report; the caller still goes on to the merge pass.
    if (!done) return;
  }
}

// One interval row holding the fields that the join test and the run's update need.
struct MergeRow {
  std::int64_t id = 0;
  std::int64_t start_time = 0;
  std::int64_t end_time = 0;
  std::int64_t duration_seconds = 0;
  std::string app_name;
  bool is_idle = false;  // any value but 0
  // Compared only for browser rows; two missing sites compare equal, so two browser rows without a
  // site can join.
  std::optional<std::string> site_domain;
};

// Columns follow the SELECT order of read_merge_rows. If any typed read fails, say a NULL app_name
// or a REAL start_time, the whole row is dropped and is neither merged nor absorbed.
std::optional<MergeRow> map_merge_row(const Statement& stmt) {
  auto id = read_int64(stmt, 0);
  auto start = read_int64(stmt, 1);
  auto end = read_int64(stmt, 2);
  auto duration = read_int64(stmt, 3);
  auto app_name = read_text(stmt, 4);
  auto title = read_text(stmt, 5);
  auto idle = read_int64(stmt, 6);
  auto site_domain = read_optional_text(stmt, 7);
  if (!id || !start || !end || !duration || !app_name || !title || !idle || !site_domain) {
    return std::nullopt;
  }
  return MergeRow{
      *id, *start, *end, *duration, std::move(*app_name), *idle != 0, std::move(*site_domain)};
}

// Ordering by start time and then id fixes the walk when two rows share a start. A failed prepare
// yields no rows, and a failed step ends the read with the rows read so far, so the merge works on
// whatever was read.
std::vector<MergeRow> read_merge_rows(Connection& conn) {
  std::vector<MergeRow> rows;
  auto stmt = conn.prepare(
      "SELECT id, start_time, end_time, duration_seconds, app_name, window_title, is_idle, "
      "site_domain FROM activity_intervals ORDER BY start_time ASC, id ASC");
  if (!stmt) return rows;
  for (auto more = stmt->step(); more && *more; more = stmt->step()) {
    if (auto row = map_merge_row(*stmt)) rows.push_back(std::move(*row));
  }
  return rows;
}

// A run of adjacent rows of one activity, held as its first row grows.
struct MergeRun {
  // Points into the vector read_merge_rows returned, which stays unchanged for the whole pass;
  // this row keeps its id, start and title.
  const MergeRow* first = nullptr;
  // The largest end seen in the run, not the last row's, since an overlapping row can end before
  // the rows it follows.
  std::int64_t end_time = 0;
  // The sum of the run's durations; when rows overlap it can exceed the run's span in seconds.
  std::int64_t duration_seconds = 0;
  // Set once a row has joined; only such runs need their first row updated.
  bool absorbed = false;
};

// The new end and duration written to the run's first row, found by id.
struct MergeUpdate {
  std::int64_t end_time = 0;
  std::int64_t duration_seconds = 0;
  std::int64_t id = 0;
};

// The gap is measured from the run's largest end and may be negative, so a run grows while each
// next row starts within 5 s of it on either side: rows 0–10000 and 14000–20000 join (gap 4000),
// and a row starting at 26000 does not (gap 6000). Application and idle flag are compared with the
// run's first row, not with the previous row.
bool joins(const MergeRun& run, const MergeRow& row) {
  const std::int64_t gap = saturating_sub(row.start_time, run.end_time);
  if (gap > 5000 || gap < -5000) return false;
  if (row.app_name != run.first->app_name || row.is_idle != run.first->is_idle) return false;
  return !tracker::parser::is_browser_app_name(row.app_name) ||
         row.site_domain == run.first->site_domain;
}

// Joins runs of rows no more than 5 s apart with the same application, idle flag and (for
// browsers) site into their first row, which keeps its own start, title, category and the rest.
void merge_adjacent_rows(Connection& conn) {
  const std::vector<MergeRow> rows = read_merge_rows(conn);
  // With fewer than two rows no run can grow.
  if (rows.size() < 2) return;
  std::vector<MergeUpdate> updates;
  std::vector<std::int64_t> absorbed;
  // The first row opens the first run; each later row either joins the open run or closes it and
  // opens a new one, so every row lies in exactly one run.
  MergeRun run{&rows.front(), rows.front().end_time, rows.front().duration_seconds};
  // A run made of a lone row leaves that row untouched.
  auto close_run = [&] {
    if (run.absorbed) updates.push_back({run.end_time, run.duration_seconds, run.first->id});
  };
  for (auto row = rows.begin() + 1; row != rows.end(); ++row) {
    if (joins(run, *row)) {
      run.end_time = std::max(run.end_time, row->end_time);
      run.duration_seconds = saturating_add(run.duration_seconds, row->duration_seconds);
      run.absorbed = true;
      // Absorbed ids are deleted only after all updates, inside the same transaction.
      absorbed.push_back(row->id);
    } else {
      close_run();
      run = MergeRun{&*row, row->end_time, row->duration_seconds};
    }
  }
  // The last run has no following row to close it.
  close_run();
  // All or nothing: a first row that has taken its run's seconds while the rows it absorbed
  // remain would count those seconds twice.
  (void)run_in_transaction(conn, [&]() -> Result<void> {
    for (const MergeUpdate& update : updates) {
      auto done =
          run_statement(conn,
                        "UPDATE activity_intervals SET end_time = ?1, duration_seconds = ?2 "
                        "WHERE id = ?3",
                        update.end_time, update.duration_seconds, update.id);
      // Returning the error ends the transaction body early; its result is then discarded, so a
      // failed merge goes unreported.
      if (!done) return done;
    }
    for (const std::int64_t id : absorbed) {
      auto done = run_statement(conn, "DELETE FROM activity_intervals WHERE id = ?1", id);
      if (!done) return done;
    }
    return {};
  });
}

}  // namespace

// Each step takes its own lock, released at the end of its statement, so the lock is free between
// the two steps and the merge reads the rows as the script left them.
void fix_categories_and_merge_rows(Guarded<Connection>& cell) {
  run_category_script(*cell.lock());
  merge_adjacent_rows(*cell.lock());
}

}  // namespace quorlane::db

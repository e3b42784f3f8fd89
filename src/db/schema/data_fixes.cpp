/*
 * Applies one-off data fixes. Each fix takes the connection lock once for all its statements and
 * ignores every statement's result, so one failing statement does not stop the rest. Two fixes
 * reuse the same pair of rename statements with a different category bound as ?1. The desktop fix
 * deletes shell and screensaver rows before it reclassifies placeholder rows.
 */
#include "db/schema/data_fixes.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite/row_reader.hpp"
#include "db/sqlite/run_statement.hpp"
#include "tracker/parser/categories.hpp"
#include "tracker/parser/classifier.hpp"
#include "tracker/parser/process_names.hpp"
#include "tracker/parser/site_texts.hpp"

namespace quorlane::db {
namespace {

namespace category = tracker::parser::category;
namespace site = tracker::parser::site;

// The two renames, with the category as ?1.
constexpr std::string_view kRenameVodo =
    "UPDATE activity_intervals SET app_name = 'Vodo', category = ?1 "
    "WHERE (LOWER(process_name) LIKE '%kiro%' AND LOWER(process_name) NOT LIKE '%kirocrew%' "
    "AND LOWER(process_name) NOT LIKE '%setup%' AND LOWER(process_name) NOT LIKE '%.tmp') "
    "OR LOWER(app_name) = 'kiro'";
// Runs after the first rename in both fixes, so a row that both match ends under this name.
constexpr std::string_view kRenameRezuVida =
    "UPDATE activity_intervals SET app_name = 'RezuVida', category = ?1 "
    "WHERE (LOWER(process_name) LIKE '%kirocrew%' AND LOWER(process_name) NOT LIKE '%setup%' "
    "AND LOWER(process_name) NOT LIKE '%.tmp') "
    "OR LOWER(app_name) IN ('kirocrew', 'kiro-crew', 'kiro crew')";

// Deletes rows of desktop shells, portals and screensavers outright. File-manager rows go only
// when their title is empty, NULL or names the desktop, and the last two process names only when
// their title is blank after trimming.
constexpr std::string_view kDeleteDesktopRows =
    "DELETE FROM activity_intervals WHERE LOWER(process_name) IN ('nemo-desktop', "
    "'nemo-desktop (deleted)', 'xdg-desktop-portal-gtk', 'xdg-desktop-portal-gnome', "
    "'cinnamon-screensaver', 'gnome-screensaver', 'mate-screensaver', 'xfce4-screensaver', "
    "'xscreensaver', 'light-locker', 'xfdesktop', 'desktop_window') "
    "OR (LOWER(process_name) IN ('nemo', 'nautilus', 'caja', 'pcmanfm') "
    "AND (LOWER(window_title) IN ('desktop', 'x-caja-desktop', '') OR window_title IS NULL)) "
    "OR (LOWER(process_name) = 'conky' AND TRIM(COALESCE(window_title, '')) = '') "
    "OR (LOWER(process_name) = 'unknown' AND TRIM(COALESCE(window_title, '')) = '')";

struct PlaceholderRow {
  std::int64_t id = 0;
  std::string window_title;
};

// Only non-idle rows under a placeholder process or app name are read. A row whose title or
// process is NULL or not text fails its read and is skipped.
std::vector<PlaceholderRow> read_placeholder_rows(Connection& conn) {
  std::vector<PlaceholderRow> rows;
  auto stmt = conn.prepare(
      "SELECT id, process_name, window_title FROM activity_intervals WHERE is_idle = 0 AND "
      "(LOWER(process_name) IN ('kthreadd', 'unknown', 'flatpak', 'bwrap', 'xdg-dbus-proxy') "
      "OR LOWER(app_name) IN ('kthreadd', 'unknown'))");
  if (!stmt) return rows;
  for (auto more = stmt->step(); more && *more; more = stmt->step()) {
    auto id = read_int64(*stmt, 0);
    auto process = read_text(*stmt, 1);
    auto title = read_text(*stmt, 2);
    if (id && process && title) rows.push_back(PlaceholderRow{*id, std::move(*title)});
  }
  return rows;
}

// Rows recorded under a placeholder process before the classifier looked at the title: those
// whose title names a browser become rows of that browser.
void reclassify_placeholder_rows(Connection& conn) {
  for (const PlaceholderRow& row : read_placeholder_rows(conn)) {
    const auto browser = tracker::parser::detect_browser_from_title(row.window_title);
    // A title naming no browser leaves the row as it is.
    if (!browser) continue;
    // The detected browser is written as the process name and is also the classifier's input,
    // which supplies the app name, site and category written with it.
    const auto classified = tracker::parser::classify_activity(*browser, row.window_title);
    (void)run_statement(conn,
                        "UPDATE activity_intervals SET process_name = ?1, app_name = ?2, "
                        "site_domain = ?3, category = ?4 WHERE id = ?5",
                        *browser, std::string_view(classified.app_name), classified.site_domain,
                        std::string_view(classified.category), row.id);
  }
}

}  // namespace

// Binds the AI category; fix_vodo_category_and_tray_rows runs the same two renames with kCoreWork
// instead.
void fix_vodo_names(Guarded<Connection>& cell) {
  auto conn = cell.lock();
  (void)run_statement(*conn, kRenameVodo, category::kAiLlms);
  (void)run_statement(*conn, kRenameRezuVida, category::kAiLlms);
}

// Also moves rows whose lower-cased site equals site::kVodo to core work, and deletes rows whose
// title starts with the tray overflow window's name.
void fix_vodo_category_and_tray_rows(Guarded<Connection>& cell) {
  auto conn = cell.lock();
  (void)run_statement(*conn, kRenameVodo, category::kCoreWork);
  (void)run_statement(*conn, kRenameRezuVida, category::kCoreWork);
  (void)run_statement(*conn,
                      "UPDATE activity_intervals SET category = ?1 WHERE LOWER(site_domain) = ?2",
                      category::kCoreWork, site::kVodo);
  (void)run_statement(*conn,
                      "DELETE FROM activity_intervals "
                      "WHERE LOWER(window_title) LIKE 'system tray overflow window%'");
}

// Shortens rows whose span exceeds their recorded seconds by more than 5 s down to exactly those
// seconds. For example, start 0, end 20000 and duration 10 gives 20 > 15, so end becomes 10000;
// end 15000 gives 15, not above 15, so it stays. Rows with zero or negative duration are left
// alone.
void fix_stretched_rows(Guarded<Connection>& cell) {
  auto conn = cell.lock();
  (void)run_statement(*conn,
                      "UPDATE activity_intervals SET end_time = start_time + (duration_seconds * "
                      "1000) WHERE ((end_time - start_time) / 1000) > (duration_seconds + 5) AND "
                      "duration_seconds > 0");
}

// Cuts non-idle browser rows longer than 30 minutes whose titles match the two listed pages to 30
// s from their start. The app name test works by substring, so any app name containing one of the
// three texts counts as a browser.
void fix_long_browser_rows(Guarded<Connection>& cell) {
  auto conn = cell.lock();
  (void)run_statement(
      *conn,
      "UPDATE activity_intervals SET end_time = start_time + 30000, duration_seconds = 30 "
      "WHERE is_idle = 0 AND duration_seconds > 1800 AND (LOWER(app_name) LIKE '%chrome%' OR "
      "LOWER(app_name) LIKE '%edge%' OR LOWER(app_name) LIKE '%browser%') AND "
      "(LOWER(window_title) LIKE '%links collections%' OR LOWER(window_title) LIKE '%zalo%')");
}

void fix_desktop_rows(Guarded<Connection>& cell) {
  auto conn = cell.lock();
  (void)run_statement(*conn, kDeleteDesktopRows);
  // Runs after the deletion, so unknown rows with blank titles are already gone and are never
  // classified. The terminal and viewer statements after it also fold the "(deleted)" process
  // variants into one name, and the last statement replaces a site text equal to the search-page
  // title with site::kGoogleSearch.
  reclassify_placeholder_rows(*conn);
  (void)run_statement(*conn,
                      "UPDATE activity_intervals SET process_name = 'gnome-terminal-server', "
                      "app_name = 'Terminal', category = 'Core Work' WHERE LOWER(process_name) IN "
                      "('gnome-terminal-server', 'gnome-terminal-server (deleted)')");
  (void)run_statement(*conn,
                      "UPDATE activity_intervals SET process_name = 'xreader', app_name = "
                      "'Document Viewer', category = 'Research & Reading' WHERE "
                      "LOWER(process_name) IN ('xreader', 'xreader (deleted)')");
  (void)run_statement(*conn,
                      "UPDATE activity_intervals SET site_domain = ?1, category = 'Research & "
                      "Reading' WHERE LOWER(COALESCE(site_domain, '')) = 'tìm trên google'",
                      site::kGoogleSearch);
}

}  // namespace quorlane::db

#pragma once
// The statements of the one-off data fixes that rename, re-categorise, shorten, merge and delete
// stored intervals written under earlier rules (the category script and merge pass live in
// category_fix.hpp). Each runs its statements one by one in autocommit
// mode; a failing statement is skipped (or, for the category script, ends the script) and the
// rest still run. Whether a fix runs at all, and the cache clearing after it, is decided by
// `run_startup_migrations`. Thread: the start-up thread; each fix takes `conn` itself.
#include "common/guarded.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::db {

// Renames the Vodo and RezuVida rows recorded under their old names and files them under
// "AI & LLMs".
void fix_vodo_names(Guarded<Connection>& conn);

// Files the Vodo and RezuVida rows (and rows on Vodo's site) under "Core Work" and deletes the
// rows of the system tray's overflow window.
void fix_vodo_category_and_tray_rows(Guarded<Connection>& conn);

// Shortens rows whose span exceeds their seconds by more than 5 s to start + seconds.
void fix_stretched_rows(Guarded<Connection>& conn);

// Cuts long browser rows on two pages that used to hold the foreground to 30 seconds.
void fix_long_browser_rows(Guarded<Connection>& conn);

// Deletes desktop-shell and screen-saver rows, re-classifies rows of placeholder processes
// whose title names a browser, and renames terminal, document viewer and search rows.
void fix_desktop_rows(Guarded<Connection>& conn);

}  // namespace quorlane::db

#pragma once
// The page's file chooser (its backup import) as the desktop's own dialog: titled in the page's
// language (the `lang` of its root element) and opening in the Downloads folder, where the
// program saves its backups. The program learns which files the user chose, so that it can read
// them itself.
// Thread: the GTK main thread.
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <vector>

namespace quorlane::shell::gtk {

// The paths the user chose, told before the page hears of them.
using ChosenFiles = std::function<void(std::vector<std::filesystem::path> paths)>;

// Answers every file chooser that `view`'s page opens from now on, telling `chosen` of each choice.
void choose_files_natively(WebKitWebView* view, ChosenFiles chosen);

}  // namespace quorlane::shell::gtk

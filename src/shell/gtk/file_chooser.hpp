#pragma once
// The page's file chooser (its backup import) as the desktop's own dialog: titled in the page's
// language (the `lang` of its root element) and opening in the Downloads folder, where the
// program saves its backups.
// Thread: the GTK main thread.
#include <webkit2/webkit2.h>

namespace quorlane::shell::gtk {

// Answers every file chooser that `view`'s page opens from now on.
void choose_files_natively(WebKitWebView* view);

}  // namespace quorlane::shell::gtk

#pragma once
// Small helpers over the toolkit: images between our RGBA rows and GdkPixbuf, the tray's status
// icon (deprecated in GTK 3 but the only place a tray host without indicators delivers clicks),
// a native window's background, and idle callbacks that run a closure. The backend files read
// straight through because of them. Thread: the GTK main thread, except post_to_main_loop(), which
// any thread may call.
#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <span>

#include "shell/shell.hpp"

namespace quorlane::shell::gtk {

// Runs `task` once on the main loop. Thread: any.
void post_to_main_loop(std::function<void()> task);

// Decodes PNG bytes into RGBA rows; none when the bytes are not a readable image.
[[nodiscard]] std::optional<Image> decode_png_bytes(std::span<const std::uint8_t> png);
// A new pixbuf (owned by the caller) holding the image.
[[nodiscard]] GdkPixbuf* pixbuf_from_image(const Image& image);

// GtkStatusIcon, kept behind these calls so the deprecation stays in one place.
[[nodiscard]] GObject* status_icon_new(GdkPixbuf* icon_or_null, const char* tooltip);

// The colour the display server fills `window` with before GTK draws it (deprecated in GTK 3, but
// the only way to set it): otherwise a new window shows black, or what was beneath it.
void set_native_background(GdkWindow* window, const GdkRGBA& colour);

}  // namespace quorlane::shell::gtk

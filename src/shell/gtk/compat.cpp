#include "shell/gtk/compat.hpp"

#include <cstring>

namespace quorlane::shell::gtk {

namespace {

using Task = std::function<void()>;

// Returning G_SOURCE_REMOVE detaches the source after one run, and GLib then passes the same
// pointer to drop_task, which ends the task's lifetime.
gboolean run_task(gpointer data) {
  (*static_cast<Task*>(data))();
  return G_SOURCE_REMOVE;
}

void drop_task(gpointer data) { delete static_cast<Task*>(data); }

}  // namespace

void post_to_main_loop(std::function<void()> task) {
  // The destroy notify runs whether or not the source was dispatched, so the heap copy is freed
  // either way.
  g_idle_add_full(G_PRIORITY_DEFAULT, &run_task, new Task(std::move(task)), &drop_task);
}

std::optional<Image> decode_png_bytes(std::span<const std::uint8_t> png) {
  if (png.empty()) return std::nullopt;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (loader == nullptr) return std::nullopt;
  const bool written = gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr);
  // Closing flushes the loader and reports incomplete data; the pixbuf is taken only when both the
  // write and the close succeed.
  const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf* decoded = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  std::optional<Image> image;
  if (decoded != nullptr) {
    // gdk_pixbuf_add_alpha returns a new four-channel pixbuf, so an RGB image gains opaque alpha
    // (substitute is FALSE, so black is not made transparent); the loader still owns `decoded`.
    GdkPixbuf* rgba = gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0);
    Image out;
    out.width = gdk_pixbuf_get_width(rgba);
    out.height = gdk_pixbuf_get_height(rgba);
    const int stride = gdk_pixbuf_get_rowstride(rgba);
    const guchar* pixels = gdk_pixbuf_read_pixels(rgba);
    out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
    // Pixbuf rows may be padded up to the rowstride, so rows are copied one by one and packed to
    // width*4 bytes; width 3 gives 12 bytes per row even when the stride is 16.
    for (int y = 0; y < out.height; ++y) {
      std::memcpy(out.rgba.data() + static_cast<std::size_t>(y) * out.width * 4,
                  pixels + static_cast<std::size_t>(y) * stride,
                  static_cast<std::size_t>(out.width) * 4);
    }
    g_object_unref(rgba);
    image = std::move(out);
  }
  // Unreffing the loader also releases `decoded`, which the loader owned; only `rgba` needed its
  // own unref.
  g_object_unref(loader);
  return image;
}

GdkPixbuf* pixbuf_from_image(const Image& image) {
  // g_bytes_new copies the rows, and the pixbuf holds its own reference to the bytes, so ours is
  // dropped and `image` may go away afterwards.
  GBytes* bytes = g_bytes_new(image.rgba.data(), image.rgba.size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, image.width,
                                                image.height, image.width * 4);
  g_bytes_unref(bytes);
  return pixbuf;
}

GObject* status_icon_new(GdkPixbuf* icon_or_null, const char* tooltip) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkStatusIcon* icon = icon_or_null != nullptr ? gtk_status_icon_new_from_pixbuf(icon_or_null)
                                                : gtk_status_icon_new();
  gtk_status_icon_set_tooltip_text(icon, tooltip);
  gtk_status_icon_set_title(icon, tooltip);
  gtk_status_icon_set_visible(icon, TRUE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  return G_OBJECT(icon);
}

void set_native_background(GdkWindow* window, const GdkRGBA& colour) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_set_background_rgba(window, &colour);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

}  // namespace quorlane::shell::gtk

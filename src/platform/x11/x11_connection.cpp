#include "platform/x11/x11_connection.hpp"

#include <poll.h>
#include <xcb/randr.h>
#include <xcb/res.h>
#include <xcb/screensaver.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace quorlane::platform::x11 {
namespace {

// How long one wait for a bounded reply sleeps before looking again: another thread may take
// our reply off the shared socket without waking us.
constexpr int kReplySliceMs = 2;

constexpr std::array<std::string_view, kAtomCount> kAtomNames = {
    "_NET_ACTIVE_WINDOW",
    "_NET_WM_NAME",
    "UTF8_STRING",
    "_NET_WM_STATE",
    "_NET_WM_STATE_MAXIMIZED_VERT",
    "_NET_WM_STATE_MAXIMIZED_HORZ",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_DESKTOP",
    "_NET_CURRENT_DESKTOP",
    "_NET_WM_PID",
    "WM_STATE",
    "_MOTIF_WM_HINTS",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_WM_WINDOW_TYPE_DOCK",
    "_NET_WM_WINDOW_TYPE_TOOLBAR",
    "_NET_WM_WINDOW_TYPE_MENU",
    "_NET_WM_WINDOW_TYPE_UTILITY",
    "_NET_WM_WINDOW_TYPE_SPLASH",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_NET_WM_WINDOW_TYPE_TOOLTIP",
    "_NET_WM_WINDOW_TYPE_NOTIFICATION",
    "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_WINDOW_TYPE_DND",
};

std::string latin1_to_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out.push_back(ch);
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// The top-level window (a child of the root) that holds `w`; none when gone.
xcb_window_t top_level_of(const Connection& x, xcb_window_t w) {
  // Bounded: a tree is never this deep, and a vanishing window must not loop us forever.
  for (int depth = 0; depth < 64; ++depth) {
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), w), nullptr));
    if (!tree) return XCB_NONE;
    if (tree->parent == x.root() || tree->parent == XCB_NONE) return w;
    w = tree->parent;
  }
  return XCB_NONE;
}

}  // namespace

std::unique_ptr<Connection> Connection::open(const std::string& display_name) {
  int screen_number = 0;
  xcb_connection_t* c =
      xcb_connect(display_name.empty() ? nullptr : display_name.c_str(), &screen_number);
  std::unique_ptr<Connection> conn(new Connection(c));
  if (conn->broken() || !conn->find_screen(screen_number)) return nullptr;
  conn->intern_atoms();
  conn->probe_extensions();
  return conn->broken() ? nullptr : std::move(conn);
}

bool Connection::find_screen(int number) {
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
  for (int i = 0; i < number && it.rem > 0; ++i) xcb_screen_next(&it);
  if (it.rem <= 0) return false;
  root_ = it.data->root;
  screen_ = {.width = it.data->width_in_pixels, .height = it.data->height_in_pixels};
  return true;
}

void Connection::intern_atoms() {
  std::array<xcb_intern_atom_cookie_t, kAtomCount> cookies{};
  for (std::size_t i = 0; i < kAtomCount; ++i) {
    cookies[i] = xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(kAtomNames[i].size()),
                                 kAtomNames[i].data());
  }
  for (std::size_t i = 0; i < kAtomCount; ++i) {
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c_, cookies[i], nullptr));
    atoms_[i] = reply ? reply->atom : XCB_NONE;
  }
}

void Connection::probe_extensions() {
  xcb_prefetch_extension_data(c_, &xcb_res_id);
  xcb_prefetch_extension_data(c_, &xcb_screensaver_id);
  xcb_prefetch_extension_data(c_, &xcb_randr_id);
  const auto present = [this](xcb_extension_t* ext) {
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(c_, ext);
    return data != nullptr && data->present != 0;
  };
  has_res_ = present(&xcb_res_id);
  has_screensaver_ = present(&xcb_screensaver_id);
  if (present(&xcb_randr_id)) {
    // Monitors arrived with RandR 1.5.
    const Reply<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(c_, xcb_randr_query_version(c_, 1, 5), nullptr));
    has_monitors_ = version && (version->major_version > 1 || version->minor_version >= 5);
  }
}

std::vector<std::uint32_t> Property::values32() const {
  if (format != 32) return {};
  std::vector<std::uint32_t> out(bytes.size() / 4);
  std::memcpy(out.data(), bytes.data(), out.size() * 4);
  return out;
}

Property to_property(const xcb_get_property_reply_t& reply) {
  const auto* data = static_cast<const char*>(xcb_get_property_value(&reply));
  const auto size = static_cast<std::size_t>(xcb_get_property_value_length(&reply));
  return {.type = reply.type, .format = reply.format, .bytes = std::string(data, size)};
}

xcb_get_property_cookie_t request_property(const Connection& x, xcb_window_t w, xcb_atom_t prop,
                                           std::uint32_t max_units) {
  return xcb_get_property(x.get(), 0, w, prop, XCB_GET_PROPERTY_TYPE_ANY, 0, max_units);
}

std::optional<Property> read_property(const Connection& x, xcb_window_t w, xcb_atom_t prop,
                                      std::uint32_t max_units) {
  if (prop == XCB_NONE) return Property{};
  const Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(x.get(), request_property(x, w, prop, max_units), nullptr));
  if (!reply) return std::nullopt;
  return to_property(*reply);
}

std::optional<std::uint32_t> read_cardinal(const Connection& x, xcb_window_t w, xcb_atom_t prop) {
  const auto values = read_property(x, w, prop).value_or(Property{}).values32();
  if (values.empty()) return std::nullopt;
  return values.front();
}

Reply<void> wait_for_reply_until(const Connection& x, unsigned int sequence,
                                 SteadyClock::time_point deadline) {
  xcb_flush(x.get());
  for (;;) {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (xcb_poll_for_reply(x.get(), sequence, &reply, &error) != 0) {
      std::free(error);
      return Reply<void>(reply);
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now());
    if (x.broken() || left.count() <= 0) {
      xcb_discard_reply(x.get(), sequence);
      return nullptr;
    }
    pollfd fd{.fd = xcb_get_file_descriptor(x.get()), .events = POLLIN, .revents = 0};
    poll(&fd, 1, static_cast<int>(std::min<std::int64_t>(left.count(), kReplySliceMs)));
  }
}

std::string property_text(const Connection& x, const Property& p) {
  if (p.type == x.atom(kUtf8String)) return p.bytes;
  return latin1_to_utf8(p.bytes);
}

xcb_window_t active_window(const Connection& x) {
  const auto active = read_property(x, x.root(), x.atom(kNetActiveWindow));
  if (!active) return XCB_NONE;
  if (active->present()) {
    const auto values = active->values32();
    return values.empty() ? XCB_NONE : values.front();
  }
  const Reply<xcb_get_input_focus_reply_t> focus(
      xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr));
  if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT ||
      focus->focus == x.root()) {
    return XCB_NONE;
  }
  return top_level_of(x, focus->focus);
}

}  // namespace quorlane::platform::x11

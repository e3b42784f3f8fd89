#include "platform/x11/x11_desktop.hpp"

#include <sys/stat.h>
#include <unistd.h>
#include <xcb/randr.h>
#include <xcb/res.h>
#include <xcb/screensaver.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/x11/x11_connection.hpp"
#include "platform/x11/x11_window_events.hpp"

namespace quorlane::platform {
namespace {

using x11::Connection;
using x11::Property;
using x11::Reply;
using x11::SteadyClock;

// Text properties are read up to 16 KiB (in 32-bit units): far more than any title kept.
constexpr std::uint32_t kMaxTextUnits = 4096;
// ICCCM WM_STATE value of an iconified window.
constexpr std::uint32_t kIconicState = 3;
// _MOTIF_WM_HINTS: the decorations field is valid; "all but the listed"; the title bar.
constexpr std::uint32_t kMotifDecorationsFlag = 1U << 1;
constexpr std::uint32_t kMotifDecorAll = 1U << 0;
constexpr std::uint32_t kMotifDecorTitle = 1U << 3;
// _NET_WM_DESKTOP of a window shown on every desktop.
constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;

bool has_atom(const std::vector<std::uint32_t>& atoms, xcb_atom_t atom) {
  return atom != XCB_NONE && std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

std::optional<xcb_get_window_attributes_reply_t> attributes(const Connection& x, xcb_window_t w) {
  const Reply<xcb_get_window_attributes_reply_t> reply(
      xcb_get_window_attributes_reply(x.get(), xcb_get_window_attributes(x.get(), w), nullptr));
  if (!reply) return std::nullopt;
  return *reply;
}

// The window's _NET_WM_STATE atoms; empty when unset or gone.
std::vector<std::uint32_t> wm_state_atoms(const Connection& x, xcb_window_t w) {
  return x11::read_property(x, w, x.atom(x11::kNetWmState)).value_or(Property{}).values32();
}

// The process id the X-Resource extension knows for the client that made `w`; 0 when unknown.
std::uint32_t xres_pid(const Connection& x, xcb_window_t w) {
  if (!x.has_res()) return 0;
  xcb_res_client_id_spec_t spec{.client = w, .mask = XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
  const Reply<xcb_res_query_client_ids_reply_t> reply(xcb_res_query_client_ids_reply(
      x.get(), xcb_res_query_client_ids(x.get(), 1, &spec), nullptr));
  if (!reply) return 0;
  for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem > 0;
       xcb_res_client_id_value_next(&it)) {
    if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0 &&
        xcb_res_client_id_value_value_length(it.data) >= 1) {
      return *xcb_res_client_id_value_value(it.data);
    }
  }
  return 0;
}

// The monitors RandR reports; empty when unknown.
std::vector<xcb_randr_monitor_info_t> monitors(const Connection& x) {
  if (!x.has_monitors()) return {};
  const Reply<xcb_randr_get_monitors_reply_t> reply(
      xcb_randr_get_monitors_reply(x.get(), xcb_randr_get_monitors(x.get(), x.root(), 1), nullptr));
  if (!reply) return {};
  std::vector<xcb_randr_monitor_info_t> out;
  for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem > 0;
       xcb_randr_monitor_info_next(&it)) {
    out.push_back(*it.data);
  }
  return out;
}

class X11Desktop final : public Desktop {
 public:
  explicit X11Desktop(std::string display_name)
      : display_name_(display_name), events_(x11::make_window_events(std::move(display_name))) {}

  WindowId foreground() override;
  bool exists(WindowId w) override;
  bool is_visible(WindowId w) override;
  bool is_minimized(WindowId w) override;
  bool is_maximized(WindowId w) override;
  bool has_caption(WindowId w) override;
  std::optional<WindowRect> rect(WindowId w) override;
  std::optional<bool> is_cloaked(WindowId w) override;
  std::optional<std::string> title(WindowId w, std::chrono::milliseconds limit) override;
  WindowType window_type(WindowId w) override;
  std::string class_name(WindowId w) override;
  std::uint32_t owner_pid(WindowId w) override;
  std::expected<std::string, ImageError> process_image(std::uint32_t pid) override;
  std::uint32_t monitor_count() override;
  std::optional<ScreenSize> screen_size() override;
  std::optional<std::uint32_t> input_idle_ms() override;
  SessionEventSource& window_events() override { return *events_; }

 private:
  // The query connection, connecting first when it is missing and an attempt is due; null
  // without a display. The caller's share keeps it open while a reconnect replaces it.
  std::shared_ptr<const Connection> connection();

  const std::string display_name_;
  std::mutex mutex_;
  std::shared_ptr<const Connection> query_;  // guarded by mutex_
  SteadyClock::time_point next_attempt_;     // guarded by mutex_
  const std::unique_ptr<SessionEventSource> events_;
};

std::shared_ptr<const Connection> X11Desktop::connection() {
  std::lock_guard lock(mutex_);
  if (query_ && !query_->broken()) return query_;
  query_.reset();
  if (SteadyClock::now() < next_attempt_) return nullptr;
  query_ = Connection::open(display_name_);
  if (!query_) next_attempt_ = SteadyClock::now() + x11::kRetryDelay;
  return query_;
}

WindowId X11Desktop::foreground() {
  const auto x = connection();
  return x ? x11::active_window(*x) : kNoWindow;
}

bool X11Desktop::exists(WindowId w) {
  const auto x = connection();
  return x && w != kNoWindow && attributes(*x, w).has_value();
}

bool X11Desktop::is_visible(WindowId w) {
  const auto x = connection();
  if (!x || w == kNoWindow) return false;
  const auto attrs = attributes(*x, w);
  return attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool X11Desktop::is_minimized(WindowId w) {
  const auto x = connection();
  if (!x || w == kNoWindow) return false;
  if (has_atom(wm_state_atoms(*x, w), x->atom(x11::kStateHidden))) return true;
  return x11::read_cardinal(*x, w, x->atom(x11::kWmState)) == kIconicState;
}

bool X11Desktop::is_maximized(WindowId w) {
  const auto x = connection();
  if (!x || w == kNoWindow) return false;
  const auto state = wm_state_atoms(*x, w);
  return has_atom(state, x->atom(x11::kStateMaxVert)) &&
         has_atom(state, x->atom(x11::kStateMaxHorz));
}

bool X11Desktop::has_caption(WindowId w) {
  const auto x = connection();
  if (!x || w == kNoWindow || !attributes(*x, w)) return false;
  if (has_atom(wm_state_atoms(*x, w), x->atom(x11::kStateFullscreen))) return false;
  const auto hints =
      x11::read_property(*x, w, x->atom(x11::kMotifWmHints)).value_or(Property{}).values32();
  if (hints.size() < 3 || (hints[0] & kMotifDecorationsFlag) == 0) return true;
  const bool listed = (hints[2] & kMotifDecorTitle) != 0;
  return (hints[2] & kMotifDecorAll) != 0 ? !listed : listed;
}

std::optional<WindowRect> X11Desktop::rect(WindowId w) {
  const auto x = connection();
  if (!x || w == kNoWindow) return std::nullopt;
  const auto geometry_cookie = xcb_get_geometry(x->get(), w);
  const auto origin_cookie = xcb_translate_coordinates(x->get(), w, x->root(), 0, 0);
  const Reply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(x->get(), geometry_cookie, nullptr));
  const Reply<xcb_translate_coordinates_reply_t> origin(
      xcb_translate_coordinates_reply(x->get(), origin_cookie, nullptr));
  if (!geometry || !origin) return std::nullopt;
  return WindowRect{.left = origin->dst_x,
                    .top = origin->dst_y,
                    .right = origin->dst_x + geometry->width,
                    .bottom = origin->dst_y + geometry->height};
}

std::optional<bool> X11Desktop::is_cloaked(WindowId w) {
  const auto x = connection();
  if (!x || w == kNoWindow) return std::nullopt;
  const auto window_desktop = x11::read_cardinal(*x, w, x->atom(x11::kNetWmDesktop));
  const auto current = x11::read_cardinal(*x, x->root(), x->atom(x11::kNetCurrentDesktop));
  if (!window_desktop || !current) return std::nullopt;
  return *window_desktop != kAllDesktops && *window_desktop != *current;
}

std::optional<std::string> X11Desktop::title(WindowId w, std::chrono::milliseconds limit) {
  const auto x = connection();
  if (!x || w == kNoWindow) return std::nullopt;
  const auto deadline = SteadyClock::now() + limit;
  const auto net_name = x11::request_property(*x, w, x->atom(x11::kNetWmName), kMaxTextUnits);
  const auto icccm_name = x11::request_property(*x, w, XCB_ATOM_WM_NAME, kMaxTextUnits);
  const Reply<void> net_reply = x11::wait_for_reply_until(*x, net_name.sequence, deadline);
  if (!net_reply) {
    xcb_discard_reply(x->get(), icccm_name.sequence);
    return std::nullopt;
  }
  const Property net = x11::to_property(*static_cast<xcb_get_property_reply_t*>(net_reply.get()));
  if (net.present() && net.type == x->atom(x11::kUtf8String)) {
    xcb_discard_reply(x->get(), icccm_name.sequence);
    return net.bytes;
  }
  const Reply<void> icccm_reply = x11::wait_for_reply_until(*x, icccm_name.sequence, deadline);
  if (!icccm_reply) return std::nullopt;
  return x11::property_text(
      *x, x11::to_property(*static_cast<xcb_get_property_reply_t*>(icccm_reply.get())));
}

WindowType X11Desktop::window_type(WindowId w) {
  const auto x = connection();
  if (!x || w == kNoWindow) return WindowType::normal;
  static_assert(x11::kFirstWindowType + kWindowTypeCount == x11::kAtomCount);
  const auto listed =
      x11::read_property(*x, w, x->atom(x11::kNetWmWindowType)).value_or(Property{}).values32();
  for (const std::uint32_t atom : listed) {
    for (std::size_t i = 0; i < kWindowTypeCount; ++i) {
      const auto name = static_cast<x11::AtomName>(x11::kFirstWindowType + i);
      if (atom != XCB_NONE && atom == x->atom(name)) return static_cast<WindowType>(i);
    }
  }
  return WindowType::normal;
}

std::string X11Desktop::class_name(WindowId w) {
  const auto x = connection();
  if (!x || w == kNoWindow) return {};
  const Property p =
      x11::read_property(*x, w, XCB_ATOM_WM_CLASS, kMaxTextUnits).value_or(Property{});
  // WM_CLASS holds the instance name and then the class name, each ending in a zero byte.
  const std::string_view both = p.bytes;
  const auto split = both.find('\0');
  std::string_view name = both.substr(0, split);
  if (split != std::string_view::npos && split + 1 < both.size()) {
    name = both.substr(split + 1);
    name = name.substr(0, name.find('\0'));
  }
  return x11::property_text(
      *x, Property{.type = p.type, .format = p.format, .bytes = std::string(name)});
}

std::uint32_t X11Desktop::owner_pid(WindowId w) {
  const auto x = connection();
  // The extension answers for the id of a window that is gone, so ask whether it exists first.
  if (!x || w == kNoWindow || !attributes(*x, w)) return 0;
  if (const std::uint32_t pid = xres_pid(*x, w); pid != 0) return pid;
  return x11::read_cardinal(*x, w, x->atom(x11::kNetWmPid)).value_or(0);
}

std::expected<std::string, ImageError> X11Desktop::process_image(std::uint32_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  struct stat info {};
  if (pid == 0 || stat(proc.c_str(), &info) != 0) return std::unexpected(ImageError::cannot_open);
  std::array<char, 4097> path{};
  const ssize_t size = readlink((proc + "/exe").c_str(), path.data(), path.size());
  if (size < 0) {
    const bool denied = errno == EACCES || errno == EPERM;
    return std::unexpected(denied ? ImageError::cannot_open : ImageError::cannot_read);
  }
  if (static_cast<std::size_t>(size) >= path.size())
    return std::unexpected(ImageError::cannot_read);
  return std::string(path.data(), static_cast<std::size_t>(size));
}

std::uint32_t X11Desktop::monitor_count() {
  const auto x = connection();
  return x ? static_cast<std::uint32_t>(monitors(*x).size()) : 0;
}

std::optional<ScreenSize> X11Desktop::screen_size() {
  const auto x = connection();
  if (!x) return std::nullopt;
  const auto all = monitors(*x);
  if (all.empty()) return x->screen();
  const auto primary =
      std::find_if(all.begin(), all.end(), [](const auto& m) { return m.primary; });
  const auto& chosen = primary != all.end() ? *primary : all.front();
  return ScreenSize{.width = chosen.width, .height = chosen.height};
}

std::optional<std::uint32_t> X11Desktop::input_idle_ms() {
  const auto x = connection();
  if (!x || !x->has_screensaver()) return std::nullopt;
  const Reply<xcb_screensaver_query_info_reply_t> info(xcb_screensaver_query_info_reply(
      x->get(), xcb_screensaver_query_info(x->get(), x->root()), nullptr));
  if (!info) return std::nullopt;
  return info->ms_since_user_input;
}

}  // namespace

Result<std::unique_ptr<Desktop>> make_x11_desktop(const std::string& display_name) {
  if (!display_name.empty()) {
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    const int parsed = xcb_parse_display(display_name.c_str(), &host, &display, &screen);
    std::free(host);
    if (parsed == 0) return fail("Invalid X display name: " + display_name);
  }
  return std::make_unique<X11Desktop>(display_name);
}

}  // namespace quorlane::platform

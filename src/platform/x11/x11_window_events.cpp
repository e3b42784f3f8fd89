#include "platform/x11/x11_window_events.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/x11/x11_connection.hpp"

namespace quorlane::platform::x11 {
namespace {

// Only the listener thread touches it, so no member needs a lock.
class X11WindowEvents final : public SessionEventSource {
 public:
  explicit X11WindowEvents(std::string display_name) : display_name_(std::move(display_name)) {}

  int prepare(std::vector<pollfd>& fds) override;
  void collect(std::span<const pollfd> fds, std::vector<SessionEvent>& out) override;

 private:
  void connect();
  void drain(std::vector<SessionEvent>& out);
  void handle(const xcb_generic_event_t& event, std::vector<SessionEvent>& out);
  // Follows the active window: moves the title watch and reports a change of the front window.
  void refresh_front(std::vector<SessionEvent>& out);
  void select(xcb_window_t w, std::uint32_t mask);

  std::string display_name_;
  std::unique_ptr<Connection> conn_;
  SteadyClock::time_point next_attempt_;
  xcb_window_t front_ = XCB_NONE;
  std::vector<SessionEvent> pending_;  // found while connecting, handed over at the next collect
};

int X11WindowEvents::prepare(std::vector<pollfd>& fds) {
  if (!conn_ && SteadyClock::now() >= next_attempt_) connect();
  if (!conn_) {
    const auto wait =
        std::chrono::ceil<std::chrono::milliseconds>(next_attempt_ - SteadyClock::now());
    return static_cast<int>(std::max<std::int64_t>(wait.count(), 1));
  }
  fds.push_back({.fd = xcb_get_file_descriptor(conn_->get()), .events = POLLIN, .revents = 0});
  return pending_.empty() ? -1 : 0;
}

void X11WindowEvents::collect(std::span<const pollfd> /*fds*/, std::vector<SessionEvent>& out) {
  out.insert(out.end(), pending_.begin(), pending_.end());
  pending_.clear();
  if (!conn_) return;
  drain(out);
  if (conn_->broken()) {
    conn_.reset();
    front_ = XCB_NONE;
    next_attempt_ = SteadyClock::now() + kRetryDelay;
  }
}

void X11WindowEvents::connect() {
  conn_ = Connection::open(display_name_);
  if (!conn_) {
    next_attempt_ = SteadyClock::now() + kRetryDelay;
    return;
  }
  // Root: the active window property and the coming and going of top-level windows; top-level
  // windows: focus, which stands in for the active window where no window manager keeps it.
  select(conn_->root(), XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
  const Reply<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(conn_->get(), xcb_query_tree(conn_->get(), conn_->root()), nullptr));
  if (tree) {
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
      select(children[i], XCB_EVENT_MASK_FOCUS_CHANGE);
    }
  }
  refresh_front(pending_);
}

void X11WindowEvents::drain(std::vector<SessionEvent>& out) {
  xcb_connection_t* c = conn_->get();
  for (;;) {
    while (const Reply<xcb_generic_event_t> event{xcb_poll_for_event(c)}) handle(*event, out);
    // Handling sends requests; flushing them may read events that poll() will not announce.
    xcb_flush(c);
    const Reply<xcb_generic_event_t> queued{xcb_poll_for_queued_event(c)};
    if (!queued) return;
    handle(*queued, out);
  }
}

void X11WindowEvents::handle(const xcb_generic_event_t& event, std::vector<SessionEvent>& out) {
  switch (event.response_type & 0x7F) {
    case XCB_PROPERTY_NOTIFY: {
      const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
      if (e.window == conn_->root() && e.atom == conn_->atom(kNetActiveWindow)) {
        refresh_front(out);
      } else if (e.window == front_ && front_ != XCB_NONE &&
                 (e.atom == conn_->atom(kNetWmName) || e.atom == XCB_ATOM_WM_NAME)) {
        out.push_back({.kind = SessionEventKind::title_changed, .window = front_});
      }
      break;
    }
    case XCB_CREATE_NOTIFY: {
      const auto& e = reinterpret_cast<const xcb_create_notify_event_t&>(event);
      if (e.parent == conn_->root()) select(e.window, XCB_EVENT_MASK_FOCUS_CHANGE);
      break;
    }
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT:
    case XCB_DESTROY_NOTIFY:
      refresh_front(out);
      break;
    default:  // errors of selections on windows that are already gone, and the rest
      break;
  }
}

void X11WindowEvents::refresh_front(std::vector<SessionEvent>& out) {
  const xcb_window_t front = active_window(*conn_);
  if (front == front_) return;
  if (front_ != XCB_NONE) select(front_, XCB_EVENT_MASK_FOCUS_CHANGE);
  if (front != XCB_NONE) {
    select(front, XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_PROPERTY_CHANGE);
    out.push_back({.kind = SessionEventKind::foreground_changed, .window = front});
  }
  front_ = front;
}

void X11WindowEvents::select(xcb_window_t w, std::uint32_t mask) {
  xcb_change_window_attributes(conn_->get(), w, XCB_CW_EVENT_MASK, &mask);
}

}  // namespace

std::unique_ptr<SessionEventSource> make_window_events(std::string display_name) {
  return std::make_unique<X11WindowEvents>(std::move(display_name));
}

}  // namespace quorlane::platform::x11

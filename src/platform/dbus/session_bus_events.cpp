#include "platform/dbus/session_bus_events.hpp"

#include <gio/gio.h>

#include <cstring>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace quorlane::platform {
namespace {

constexpr const char* kLogin = "org.freedesktop.login1";
constexpr const char* kLoginPath = "/org/freedesktop/login1";
constexpr const char* kLoginManager = "org.freedesktop.login1.Manager";
constexpr const char* kLoginSession = "org.freedesktop.login1.Session";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr int kCallTimeoutMs = 1000;

// The screensavers whose ActiveChanged counts as a lock: (service and interface, object path).
constexpr std::pair<const char*, const char*> kScreensavers[] = {
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"},
};

// Connects to the bus at `address`, or to the bus of `type` when it is empty; null when neither
// can be reached.
GDBusConnection* connect_bus(const std::string& address, GBusType type) {
  gchar* found = address.empty() ? g_dbus_address_get_for_bus_sync(type, nullptr, nullptr)
                                 : g_strdup(address.c_str());
  if (found == nullptr) return nullptr;
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      found,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  g_free(found);
  return bus;
}

// The object path of the logind session this process belongs to; empty when logind cannot say.
std::string current_login_session(GDBusConnection* system) {
  GVariant* reply = g_dbus_connection_call_sync(
      system, kLogin, kLoginPath, kLoginManager, "GetSession", g_variant_new("(s)", "auto"),
      G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr);
  if (reply == nullptr) return {};
  const gchar* path = nullptr;
  g_variant_get(reply, "(&o)", &path);
  std::string out = path;
  g_variant_unref(reply);
  return out;
}

// Waits until the bus has handled everything this connection sent before, subscriptions
// included, so that no signal sent after construction is missed.
void settle(GDBusConnection* bus) {
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Peer", "Ping",
      nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr);
  if (reply != nullptr) g_variant_unref(reply);
}

// The boolean of a "(b)" signal body; none for any other body.
std::optional<bool> single_bool(GVariant* parameters) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return std::nullopt;
  gboolean value = FALSE;
  g_variant_get(parameters, "(b)", &value);
  return value != FALSE;
}

// LockedHint from a PropertiesChanged body of the session interface; none when absent.
std::optional<bool> locked_hint(GVariant* parameters) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)"))) return std::nullopt;
  GVariant* changed = g_variant_get_child_value(parameters, 1);
  GVariant* hint = g_variant_lookup_value(changed, "LockedHint", G_VARIANT_TYPE_BOOLEAN);
  g_variant_unref(changed);
  if (hint == nullptr) return std::nullopt;
  const bool value = g_variant_get_boolean(hint) != FALSE;
  g_variant_unref(hint);
  return value;
}

class SessionBusEvents final : public SessionEventSource {
 public:
  explicit SessionBusEvents(const SessionBusOptions& options);
  ~SessionBusEvents() override;

  int prepare(std::vector<pollfd>& fds) override;
  void collect(std::span<const pollfd> fds, std::vector<SessionEvent>& out) override;

 private:
  using Handler = void (SessionBusEvents::*)(const char* member, GVariant* parameters);

  // One subscription: which signal, and the member function that takes it.
  struct Subscription {
    SessionBusEvents* owner;
    Handler handler;
  };

  void subscribe(GDBusConnection* bus, const char* sender, const char* interface,
                 const char* member, const char* path, const char* arg0, Handler handler);
  static void on_signal(GDBusConnection* bus, const gchar* sender, const gchar* path,
                        const gchar* interface, const gchar* member, GVariant* parameters,
                        gpointer data);

  void on_sleep(const char* member, GVariant* parameters);
  void on_session(const char* member, GVariant* parameters);
  void on_session_properties(const char* member, GVariant* parameters);
  void on_screensaver(const char* member, GVariant* parameters);
  void set_locked(bool locked);
  void set_sleeping(bool sleeping);

  GMainContext* context_ = g_main_context_new();
  GDBusConnection* system_ = nullptr;
  GDBusConnection* session_ = nullptr;
  std::vector<std::pair<GDBusConnection*, guint>> subscriptions_;
  // What each subscription calls; a deque keeps the addresses GDBus holds stable. They are not
  // handed to GDBus to free: it would free them in `context_`, which is no longer run then.
  std::deque<Subscription> handlers_;
  std::vector<GPollFD> poll_fds_;
  gint max_priority_ = 0;
  bool locked_ = false;
  bool sleeping_ = false;
  std::vector<SessionEvent> arrived_;  // filled by the handlers during dispatch
};

SessionBusEvents::SessionBusEvents(const SessionBusOptions& options)
    : system_(connect_bus(options.system_bus_address, G_BUS_TYPE_SYSTEM)),
      session_(connect_bus(options.session_bus_address, G_BUS_TYPE_SESSION)) {
  // Signal handlers run in the context that is the thread default while subscribing.
  g_main_context_push_thread_default(context_);
  if (system_ != nullptr) {
    subscribe(system_, kLogin, kLoginManager, "PrepareForSleep", kLoginPath, nullptr,
              &SessionBusEvents::on_sleep);
    const std::string path = options.login_session_path.empty() ? current_login_session(system_)
                                                                : options.login_session_path;
    if (!path.empty()) {
      subscribe(system_, kLogin, kLoginSession, nullptr, path.c_str(), nullptr,
                &SessionBusEvents::on_session);
      subscribe(system_, kLogin, kProperties, "PropertiesChanged", path.c_str(), kLoginSession,
                &SessionBusEvents::on_session_properties);
    }
    settle(system_);
  }
  if (session_ != nullptr) {
    for (const auto& [service, path] : kScreensavers) {
      subscribe(session_, service, service, "ActiveChanged", path, nullptr,
                &SessionBusEvents::on_screensaver);
    }
    settle(session_);
  }
  g_main_context_pop_thread_default(context_);
}

SessionBusEvents::~SessionBusEvents() {
  for (const auto& [bus, id] : subscriptions_) g_dbus_connection_signal_unsubscribe(bus, id);
  for (GDBusConnection* bus : {system_, session_}) {
    if (bus == nullptr) continue;
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
  }
  g_main_context_unref(context_);
}

void SessionBusEvents::subscribe(GDBusConnection* bus, const char* sender, const char* interface,
                                 const char* member, const char* path, const char* arg0,
                                 Handler handler) {
  // A well-known sender name makes GDBus pass on only signals from that name's current owner.
  const guint id = g_dbus_connection_signal_subscribe(
      bus, sender, interface, member, path, arg0, G_DBUS_SIGNAL_FLAGS_NONE,
      &SessionBusEvents::on_signal, &handlers_.emplace_back(Subscription{this, handler}), nullptr);
  subscriptions_.emplace_back(bus, id);
}

void SessionBusEvents::on_signal(GDBusConnection* /*bus*/, const gchar* /*sender*/,
                                 const gchar* /*path*/, const gchar* /*interface*/,
                                 const gchar* member, GVariant* parameters, gpointer data) {
  const auto* subscription = static_cast<Subscription*>(data);
  (subscription->owner->*subscription->handler)(member, parameters);
}

void SessionBusEvents::on_sleep(const char* /*member*/, GVariant* parameters) {
  if (const auto starting = single_bool(parameters)) set_sleeping(*starting);
}

void SessionBusEvents::on_session(const char* member, GVariant* /*parameters*/) {
  if (std::strcmp(member, "Lock") == 0) set_locked(true);
  if (std::strcmp(member, "Unlock") == 0) set_locked(false);
}

void SessionBusEvents::on_session_properties(const char* /*member*/, GVariant* parameters) {
  if (const auto hint = locked_hint(parameters)) set_locked(*hint);
}

void SessionBusEvents::on_screensaver(const char* /*member*/, GVariant* parameters) {
  if (const auto active = single_bool(parameters)) set_locked(*active);
}

void SessionBusEvents::set_locked(bool locked) {
  if (locked == locked_) return;
  locked_ = locked;
  arrived_.push_back({.kind = locked ? SessionEventKind::locked : SessionEventKind::unlocked});
}

void SessionBusEvents::set_sleeping(bool sleeping) {
  if (sleeping == sleeping_) return;
  sleeping_ = sleeping;
  arrived_.push_back({.kind = sleeping ? SessionEventKind::suspending : SessionEventKind::resumed});
}

int SessionBusEvents::prepare(std::vector<pollfd>& fds) {
  g_main_context_acquire(context_);
  g_main_context_prepare(context_, &max_priority_);
  gint timeout = -1;
  for (;;) {
    const gint needed = g_main_context_query(context_, max_priority_, &timeout, poll_fds_.data(),
                                             static_cast<gint>(poll_fds_.size()));
    if (static_cast<std::size_t>(needed) <= poll_fds_.size()) {
      poll_fds_.resize(static_cast<std::size_t>(needed));
      break;
    }
    poll_fds_.resize(static_cast<std::size_t>(needed));
  }
  for (const GPollFD& p : poll_fds_) {
    fds.push_back({.fd = p.fd, .events = static_cast<short>(p.events), .revents = 0});
  }
  return timeout;
}

void SessionBusEvents::collect(std::span<const pollfd> fds, std::vector<SessionEvent>& out) {
  for (std::size_t i = 0; i < poll_fds_.size() && i < fds.size(); ++i) {
    poll_fds_[i].revents = static_cast<gushort>(fds[i].revents);
  }
  if (g_main_context_check(context_, max_priority_, poll_fds_.data(),
                           static_cast<gint>(poll_fds_.size()))) {
    g_main_context_dispatch(context_);
  }
  g_main_context_release(context_);
  out.insert(out.end(), arrived_.begin(), arrived_.end());
  arrived_.clear();
}

}  // namespace

std::unique_ptr<SessionEventSource> make_session_bus_events(const SessionBusOptions& options) {
  return std::make_unique<SessionBusEvents>(options);
}

}  // namespace quorlane::platform

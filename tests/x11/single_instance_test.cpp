// The whole program twice on a private Xvfb with one data folder: the second start brings back
// the first one's window (hidden by its close button, as on a desktop without a tray host) and
// ends, and no second window appears.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/child_process.hpp"
#include "support/test_support.hpp"
#include "support/x_client.hpp"

namespace quorlane::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kTitle = "Quorlane - Productivity & Activity Monitor";

// Polls `condition` every 50 ms until it holds or `limit` has passed; the program starts slowly
// under the sanitizers, so the limits are generous and only bound a failing run.
bool eventually(const std::function<bool()>& condition, std::chrono::seconds limit) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= give_up) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

bool viewable(XClient& x, xcb_window_t w) {
  auto* attrs =
      xcb_get_window_attributes_reply(x.get(), xcb_get_window_attributes(x.get(), w), nullptr);
  const bool shown = attrs != nullptr && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(attrs);
  return shown;
}

// Top-level windows whose WM_NAME is `name`.
int windows_named(XClient& x, const std::string& name) {
  auto* tree = xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), x.root()), nullptr);
  if (tree == nullptr) return 0;
  int found = 0;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
    auto* p = xcb_get_property_reply(
        x.get(), xcb_get_property(x.get(), 0, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 256),
        nullptr);
    if (p == nullptr) continue;
    const std::string text(static_cast<const char*>(xcb_get_property_value(p)),
                           static_cast<std::size_t>(xcb_get_property_value_length(p)));
    std::free(p);
    if (text == name) ++found;
  }
  std::free(tree);
  return found;
}

// Sets environment variables for the scope (the started programs inherit them), then restores
// them, so that later tests in this process see what they saw before.
class ScopedEnvironment {
 public:
  ScopedEnvironment(std::initializer_list<std::pair<const char*, std::string>> values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name);
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      ::setenv(name, value.c_str(), 1);
    }
  }
  ~ScopedEnvironment() {
    for (const auto& [name, old] : saved_) {
      if (old) {
        ::setenv(name, old->c_str(), 1);
      } else {
        ::unsetenv(name);
      }
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// What a window manager sends when the user clicks the close button.
void request_close(XClient& x, xcb_window_t w) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = w;
  event.type = x.atom("WM_PROTOCOLS");
  event.data.data32[0] = x.atom("WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(x.get(), 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  x.sync();
}

TEST(SingleInstanceTest, ASecondStartShowsTheFirstWindowAndEnds) {
  XvfbServer server;
  TempDir home;
  const ScopedEnvironment env({
      {"DISPLAY", server.display()},
      {"HOME", home.path().string()},
      {"XDG_DATA_HOME", (home.path() / "data").string()},
      {"XDG_CONFIG_HOME", (home.path() / "config").string()},
      {"XDG_CACHE_HOME", (home.path() / "cache").string()},
      {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (home.path() / "no-bus").string()},
      {"ASAN_OPTIONS", "detect_leaks=0"},
  });

  ChildProcess first({QUORLANE_PROGRAM_PATH});
  XClient x(server.display());
  xcb_window_t window = 0;
  ASSERT_TRUE(eventually(
      [&] {
        window = x.wait_for_window(kTitle);
        return window != 0 && viewable(x, window);
      },
      90s))
      << "the first start never showed its window";

  request_close(x, window);
  ASSERT_TRUE(eventually([&] { return !viewable(x, window); }, 30s))
      << "closing did not hide the window";
  EXPECT_FALSE(first.exited());

  ChildProcess second({QUORLANE_PROGRAM_PATH});
  std::optional<int> code;
  ASSERT_TRUE(eventually([&] { return (code = second.exit_status()).has_value(); }, 90s))
      << "the second start kept running";
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(eventually([&] { return viewable(x, window); }, 30s))
      << "the first window was not shown again";
  EXPECT_EQ(windows_named(x, kTitle), 1);
  EXPECT_FALSE(first.exited());
}

}  // namespace
}  // namespace quorlane::testing

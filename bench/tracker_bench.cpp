// What the tracker costs on a real X server (an Xvfb it starts itself): the CPU time of the session
// listener and the idle poll over ten seconds of a desktop where nothing changes, beside a thread
// that only sleeps as often; and the time from a foreground change to the sample on the channel,
// beside one bare round trip to the X server.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <thread>

#include "../tests/x11/support/child_process.hpp"
#include "platform/wake_fd.hpp"
#include "platform/x11/x11_desktop.hpp"
#include "tracker/idle_poll.hpp"
#include "tracker/session_listener.hpp"
#include "tracker/tracker_state.hpp"

namespace {

using namespace quorlane;
using namespace std::chrono_literals;

constexpr auto kStretch = 10s;
// Left out before measuring: connecting and the first sample.
constexpr auto kWarmUp = 2s;

// The CPU time one thread has used so far.
std::int64_t thread_cpu_ns(std::thread& thread) {
  clockid_t clock = 0;
  pthread_getcpuclockid(thread.native_handle(), &clock);
  timespec t{};
  clock_gettime(clock, &t);
  return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

// User and system time of another process, from /proc/<pid>/stat.
std::int64_t child_cpu_ns(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string skip;
  for (int i = 0; i < 11; ++i) fields >> skip;  // state .. cmajflt
  std::int64_t user = 0;
  std::int64_t system = 0;
  fields >> user >> system;
  return (user + system) * (1'000'000'000 / sysconf(_SC_CLK_TCK));
}

// An Xvfb with two windows of two programs: one of this benchmark and one of xev.
class Desk {
 public:
  Desk() {
    setenv("DISPLAY", server_.display().c_str(), 1);
    xev_ =
        std::make_unique<testing::ChildProcess>(std::vector<std::string>{"xev", "-name", "Viewer"});
    int screen = 0;
    c_ = xcb_connect(server_.display().c_str(), &screen);
    const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    root_ = s->root;
    own_ = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, own_, root_, 0, 0, 400, 300, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual, 0, nullptr);
    set_title(own_, "Notes");
    xcb_map_window(c_, own_);
    active_atom_ = intern("_NET_ACTIVE_WINDOW");
    viewer_ = find("Viewer");
    activate(own_);
    desktop_ = platform::make_x11_desktop(server_.display()).value();
  }
  ~Desk() { xcb_disconnect(c_); }

  void activate(xcb_window_t w) {
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, active_atom_, XCB_ATOM_WINDOW, 32, 1, &w);
    xcb_flush(c_);
  }
  void round_trip() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }
  [[nodiscard]] xcb_window_t own() const { return own_; }
  [[nodiscard]] xcb_window_t viewer() const { return viewer_; }
  [[nodiscard]] platform::Desktop& desktop() { return *desktop_; }
  [[nodiscard]] pid_t server_pid() const { return server_.pid(); }

 private:
  xcb_atom_t intern(const char* name) {
    auto* reply = xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
  }
  void set_title(xcb_window_t w, const std::string& title) {
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(title.size()), title.data());
  }
  xcb_window_t find(const std::string& name) {
    for (int attempt = 0; attempt < 500; ++attempt) {
      auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr);
      for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        const xcb_window_t w = xcb_query_tree_children(tree)[i];
        auto* p = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 64), nullptr);
        const bool match =
            p != nullptr && std::string(static_cast<const char*>(xcb_get_property_value(p)),
                                        xcb_get_property_value_length(p)) == name;
        std::free(p);
        if (match) {
          std::free(tree);
          return w;
        }
      }
      std::free(tree);
      std::this_thread::sleep_for(10ms);
    }
    return XCB_NONE;
  }

  testing::XvfbServer server_;
  std::unique_ptr<testing::ChildProcess> xev_;
  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_window_t own_ = 0;
  xcb_window_t viewer_ = 0;
  xcb_atom_t active_atom_ = 0;
  std::unique_ptr<platform::Desktop> desktop_;
};

// The listener thread, running until destroyed.
class Listener {
 public:
  explicit Listener(platform::Desktop& desktop)
      : thread_(tracker::session_listener_thread, tracker::TrackerContext{.desktop = &desktop},
                running_, tracker::ListenerInputs{.quit_fd = quit_.fd()}) {}
  ~Listener() {
    quit_.signal();
    thread_.join();
  }
  [[nodiscard]] std::thread& thread() { return thread_; }

 private:
  std::shared_ptr<std::atomic<bool>> running_ = std::make_shared<std::atomic<bool>>(true);
  platform::WakeFd quit_;
  std::thread thread_;
};

// The share of one core that `threads` used over the stretch, once start-up work (connecting,
// the first sample) has passed.
double cpu_percent_over_stretch(std::initializer_list<std::thread*> threads) {
  const auto used = [&] {
    std::int64_t sum = 0;
    for (std::thread* t : threads) sum += thread_cpu_ns(*t);
    return sum;
  };
  std::this_thread::sleep_for(kWarmUp);
  const std::int64_t before = used();
  std::this_thread::sleep_for(kStretch);
  return 100.0 * static_cast<double>(used() - before) /
         static_cast<double>(std::chrono::nanoseconds(kStretch).count());
}

void BM_UnchangingDesktopCpu(benchmark::State& state) {
  Desk desk;
  auto channel = std::make_shared<tracker::TrackerChannel>();
  tracker::install_tracker_sender(channel);
  for (auto _ : state) {
    auto idle_running = std::make_shared<std::atomic<bool>>(true);
    Listener listener(desk.desktop());
    std::thread idle(tracker::idle_poll_loop, tracker::TrackerContext{.desktop = &desk.desktop()},
                     idle_running, make_shared_cell<std::uint64_t>(30), tracker::thread_sleep());
    const std::int64_t server_before = child_cpu_ns(desk.server_pid());
    state.counters["listener_and_idle_poll_cpu_percent"] =
        cpu_percent_over_stretch({&listener.thread(), &idle});
    state.counters["xserver_cpu_percent"] =
        100.0 * static_cast<double>(child_cpu_ns(desk.server_pid()) - server_before) /
        static_cast<double>(std::chrono::nanoseconds(kStretch + kWarmUp).count());
    idle_running->store(false);
    idle.join();
  }
}
BENCHMARK(BM_UnchangingDesktopCpu)->Iterations(1)->Unit(benchmark::kSecond);

// Reference: a thread that does nothing but sleep one second at a time.
void BM_SleepingThreadCpu(benchmark::State& state) {
  for (auto _ : state) {
    std::atomic<bool> running = true;
    std::thread sleeper([&running] {
      while (running.load()) std::this_thread::sleep_for(1s);
    });
    state.counters["cpu_percent"] = cpu_percent_over_stretch({&sleeper});
    running.store(false);
    sleeper.join();
  }
}
BENCHMARK(BM_SleepingThreadCpu)->Iterations(1)->Unit(benchmark::kSecond);

// One pass of the idle poll on an unchanging desktop (no idleness, nothing sent).
void BM_IdlePollPass(benchmark::State& state) {
  Desk desk;
  tracker::IdlePoll poll(tracker::TrackerContext{.desktop = &desk.desktop()},
                         make_shared_cell<std::uint64_t>(30));
  for (auto _ : state) poll.pass();
}
BENCHMARK(BM_IdlePollPass)->Unit(benchmark::kMicrosecond);

void BM_ForegroundChangeToSample(benchmark::State& state) {
  Desk desk;
  auto channel = std::make_shared<tracker::TrackerChannel>();
  tracker::install_tracker_sender(channel);
  tracker::clear_last_sample();  // the library may run this function more than once
  Listener listener(desk.desktop());
  (void)channel->receive();  // the sample taken at start
  bool own = true;
  for (auto _ : state) {
    own = !own;
    const auto start = std::chrono::steady_clock::now();
    desk.activate(own ? desk.own() : desk.viewer());
    benchmark::DoNotOptimize(channel->receive());
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_ForegroundChangeToSample)->UseManualTime()->Unit(benchmark::kMillisecond);

// Reference: one bare request and reply to the same X server.
void BM_XRoundTrip(benchmark::State& state) {
  Desk desk;
  for (auto _ : state) desk.round_trip();
}
BENCHMARK(BM_XRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

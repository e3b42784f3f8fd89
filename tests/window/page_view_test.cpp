// The page view in a real GTK window with WebKit, on an Xvfb this program starts: a test page
// (served on the program's scheme under the program's security policy) hands files to the program
// to save the way the page does, starts downloads that the window refuses, follows links out of
// the program, and writes its local storage. Each case runs with HOME and the XDG folders in a
// fresh temporary folder.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "common/clock.hpp"
#include "common/file_util.hpp"
#include "common/json_reader.hpp"
#include "common/json_writer.hpp"
#include "platform/fakes/fake_url_opener.hpp"
#include "shell/app_context.hpp"
#include "shell/embedded_files.hpp"
#include "shell/fakes/fake_shell.hpp"
#include "shell/gtk/page_view.hpp"
#include "shell/page_background.hpp"
#include "shell/view_stopped_message.hpp"
#include "support/ready_wait.hpp"
#include "support/test_support.hpp"
#include "x11/support/child_process.hpp"

namespace quorlane::shell::gtk {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

constexpr const char* kCsv = "a,b\n1,2\n";

// The test page: hands the CSV to the program to save under the name in the address's fragment,
// or downloads it through a link of its own, or, on links.html, leaves for a remote page and shows
// a link to a new window over the whole view; then reports "done" through the command bridge.
std::optional<std::string> test_page_file(std::string_view path) {
  static const std::map<std::string, std::string, std::less<>> files = {
      {"/save.html", "<!doctype html><html><body><script src=\"save.js\"></script>"},
      {"/save.js",
       "(async () => {\n"
       "  const bridge = window.webkit.messageHandlers.quorlane;\n"
       "  await bridge.postMessage({cmd: 'save_file', args: {base64: btoa('a,b\\n1,2\\n')},\n"
       "                            saveAs: decodeURIComponent(location.hash.slice(1))});\n"
       "  bridge.postMessage({cmd: 'done', args: {}});\n"
       "})();\n"},
      {"/download.html", "<!doctype html><html><body><script src=\"download.js\"></script>"},
      {"/download.js",
       "const a = document.createElement('a');\n"
       "a.href = URL.createObjectURL(new Blob(['a,b\\n1,2\\n'], {type: 'text/csv'}));\n"
       "a.download = decodeURIComponent(location.hash.slice(1));\n"
       "document.body.appendChild(a);\n"
       "a.click();\n"
       "window.webkit.messageHandlers.quorlane.postMessage({cmd: 'done', args: {}});\n"},
      // Calls "big", "small" and "listing" as the page's transport does (a frame as JSON text, a
      // large text answer fetched piece by piece, each decoded on its own, the first read again),
      // and reports them.
      {"/answers.html", "<!doctype html><html><body><script src=\"answers.js\"></script>"},
      {"/answers.js",
       "const bridge = window.webkit.messageHandlers.quorlane;\n"
       "async function call(cmd) {\n"
       "  const frame = JSON.parse(await bridge.postMessage({cmd, args: {}}));\n"
       "  if (!('fetch' in frame)) return frame;\n"
       "  const pieces = [];\n"
       "  for (const address of frame.fetch) pieces.push(await (await fetch(address)).text());\n"
       "  const again = await fetch(frame.fetch[0]);\n"
       "  return {ok: pieces.join(''), pieces: pieces.length, again: again.status};\n"
       "}\n"
       "(async () => {\n"
       "  const big = await call('big');\n"
       "  const small = await call('small');\n"
       "  const listing = await call('listing');\n"
       "  bridge.postMessage({cmd: 'done', args: {big, small, listing}});\n"
       "})();\n"},
      // Asks for "big" and leaves for after.html without reading it; after.html tries the first
      // piece and reports what it got.
      {"/leave.html", "<!doctype html><html><body><script src=\"leave.js\"></script>"},
      {"/leave.js",
       "(async () => {\n"
       "  const frame = JSON.parse(await window.webkit.messageHandlers.quorlane.postMessage(\n"
       "      {cmd: 'big', args: {}}));\n"
       "  location.href = 'after.html#' + encodeURIComponent(frame.fetch[0]);\n"
       "})();\n"},
      {"/after.html", "<!doctype html><html><body><script src=\"after.js\"></script>"},
      {"/after.js",
       "(async () => {\n"
       "  const left = await fetch(decodeURIComponent(location.hash.slice(1)));\n"
       "  window.webkit.messageHandlers.quorlane.postMessage(\n"
       "      {cmd: 'done', args: {left: left.status}});\n"
       "})();\n"},
      // Reports whether its first script could hand a task to `setImmediate` and the task ran.
      {"/tasks.html", "<!doctype html><html><head><script src=\"tasks.js\"></script></head>"},
      {"/tasks.js",
       "const report = (ran) =>\n"
       "  window.webkit.messageHandlers.quorlane.postMessage({cmd: 'done', args: {ran}});\n"
       "if (typeof window.setImmediate === 'function') window.setImmediate(() => report(true));\n"
       "else report(false);\n"},
      // Alerts a failed import, and reports once the alert is closed.
      {"/alert.html", "<!doctype html><html><body><script src=\"alert.js\"></script>"},
      {"/alert.js",
       "window.alert('Import error: <b>not a backup</b>');\n"
       "window.webkit.messageHandlers.quorlane.postMessage({cmd: 'done', args: {}});\n"},
      {"/links.html",
       "<!doctype html><html><head><link rel=\"stylesheet\" href=\"links.css\"></head><body>"
       "<a id=\"out\" href=\"https://example.com/new-window\" target=\"_blank\">out</a>"
       "<script src=\"links.js\"></script>"},
      {"/links.css", "#out { display: block; position: fixed; inset: 0; }"},
      {"/links.js",
       "localStorage.setItem('language', 'vi');\n"
       "location.href = 'https://example.com/same-window';\n"
       "window.webkit.messageHandlers.quorlane.postMessage({cmd: 'done', args: {}});\n"},
  };
  const auto it = files.find(path);
  if (it == files.end()) return std::nullopt;
  return it->second;
}

// The page's own files without its script (under /assets/): what shows is what the window paints
// before the page script runs.
std::optional<std::string> page_without_its_script(std::string_view path) {
  if (path.starts_with("/assets/") && path.ends_with(".js")) return std::nullopt;
  return find_page_file(path);
}

// The window's pixel at (`x`, `y`) as the X server shows it; none before the window is viewable.
std::optional<Rgb> window_pixel(GtkWidget* window, int x, int y) {
  GdkWindow* gdk = gtk_widget_get_window(window);
  if (gdk == nullptr || gdk_window_is_viewable(gdk) == FALSE) return std::nullopt;
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk, x, y, 1, 1);
  if (pixbuf == nullptr) return std::nullopt;
  const guint8* p = gdk_pixbuf_read_pixels(pixbuf);
  const Rgb colour{p[0], p[1], p[2]};
  g_object_unref(pixbuf);
  return colour;
}

bool is_light(Rgb colour) {
  constexpr int kMiddle = 128;
  return (colour.red * 299 + colour.green * 587 + colour.blue * 114) / 1000 >= kMiddle;
}

std::string hex(Rgb colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
  return text;
}

// Runs `body` as the body of an async function in the page and waits for what it returns, as
// text; none when it throws or the page is gone.
std::optional<std::string> page_result(WebKitWebView* view, const std::string& body) {
  struct Outcome {
    bool done = false;
    std::optional<std::string> text;
  } outcome;
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), static_cast<gssize>(body.size()), nullptr, nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer out) {
        auto& outcome = *static_cast<Outcome*>(out);
        outcome.done = true;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, nullptr);
        if (value == nullptr) return;
        gchar* text = jsc_value_to_string(value);
        outcome.text = text;
        g_free(text);
        g_object_unref(value);
      },
      &outcome);
  while (!outcome.done) g_main_context_iteration(nullptr, TRUE);
  return outcome.text;
}

// The program's answers for the dashboard of a busy day: twelve applications, more than the
// list shows without scrolling, three sites and a few busy hours.
std::map<std::string, Answer> busy_dashboard_answers() {
  std::string apps;
  for (int i = 0; i < 12; ++i) {
    if (i > 0) apps += ',';
    apps += R"({"name":"Application )" + std::to_string(i + 1) +
            R"(","category":"Core Work","total_seconds":)" + std::to_string(3600 - i * 240) +
            R"(,"percentage":)" + std::to_string(20 - i) + R"(,"session_count":3})";
  }
  std::string hourly;
  for (int hour = 0; hour < 24; ++hour) {
    if (hour > 0) hourly += ',';
    const bool busy = hour >= 9 && hour < 17;
    hourly += R"({"hour":)" + std::to_string(hour) + R"(,"active_seconds":)" +
              (busy ? "3000" : "0") + R"(,"idle_seconds":0,"categories":)" +
              (busy ? R"({"Core Work":2400,"Communication":600})" : "{}") + "}";
  }
  const std::string summary =
      R"({"total_active_seconds":24000,"total_idle_seconds":1200,"productive_percentage":80,)"
      R"("longest_core_work_streak_seconds":3600,"context_switches_count":40,)"
      R"("context_switching_rate":6,"total_sessions":30,"top_apps":[)" +
      apps +
      R"(],"top_websites":[{"domain":"github.com","total_seconds":1800,"percentage":50},)"
      R"({"domain":"Other Websites","total_seconds":1800,"percentage":50}],)"
      R"("top_categories":[{"category":"Core Work","total_seconds":19200,"percentage":80,)"
      R"("color":"#1d4ed8"},{"category":"Communication","total_seconds":4800,"percentage":20,)"
      R"("color":"#ea580c"}],"hourly":[)" +
      hourly + "]}";
  return {
      {"get_settings",
       {true, R"({"idle_threshold_seconds":30,"autostart":false,"language":"en","theme":"light",)"
              R"("palette":"default"})"}},
      {"get_available_devices",
       {true, R"([{"device_name":"desk","os_platform":"linux","interval_count":10,)"
              R"("last_active_ms":0}])"}},
      {"get_platform_info",
       {true, R"({"os_platform":"linux","device_name":"desk","db_path":"/tmp/quorlane.db",)"
              R"("accessibility_granted":true,"is_wayland":false,"is_gnome_wayland":false,)"
              R"("wayland_bridge_installed":false,"wayland_bridge_active":false})"}},
      {"get_current_status",
       {true, R"({"app_name":"Editor","window_title":"main.cpp","site_domain":null,)"
              R"("category":"Core Work","is_idle":false,"is_paused":false,"elapsed_seconds":60,)"
              R"("current_idle_seconds":0})"}},
      {"get_company_info", {true, R"({"name":"","logo_url":"","website_url":""})"}},
      {"get_profile",
       {true, R"({"name":"Ann","role":"","company":"","bio":"","avatar_base64":"",)"
              R"("daily_target_hours":6})"}},
      {"get_dashboard_summary", {true, summary}},
      {"get_day_timeline", {true, R"({"change_key":"","kept":0,"intervals":[]})"}},
  };
}

// A lifetime overview with activity, so that its picture can be exported.
constexpr const char* kLifetimeOverview =
    R"({"total_active_seconds":7200,"total_idle_seconds":0,"total_days_tracked":2,)"
    R"("all_time_longest_streak_seconds":1800,"peak_day_date":"2026-01-05",)"
    R"("peak_day_active_seconds":3600,"top_categories":[{"category":"Core Work",)"
    R"("total_seconds":3600,"percentage":50,"color":"#1d4ed8"}],"day_type_counts":)"
    R"({"hard_work_days":1,"light_days":0,"online_days":0,"lazy_work_days":0,)"
    R"("zen_master_days":0,"offline_days":1,"other_days":0,"total_days":2},)"
    R"("golden_focus_hour_start":9,"golden_focus_hour_end":11,"peak_day_of_week":"Monday",)"
    R"("top_apps":[{"name":"Editor","category":"Core Work","total_seconds":3600,)"
    R"("percentage":50,"session_count":3}],"top_websites":[]})";

// What the program's own file steps did, in order: "sync <inode>" for each flush, and
// "link <inode> <name>" for each name a file was given.
std::vector<std::string> file_steps;

std::string inode_of(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 ? std::to_string(info.st_ino) : "?";
}

const files::AtomicWriteCalls kRecordedCalls = [] {
  files::AtomicWriteCalls calls = files::system_atomic_write_calls();
  calls.fsync = [](int fd) {
    file_steps.push_back("sync " + inode_of(fd));
    return ::fsync(fd);
  };
  calls.link = [](const char* from, const char* to) {
    struct stat info {};
    const std::string inode = ::stat(from, &info) == 0 ? std::to_string(info.st_ino) : "?";
    const int linked = ::link(from, to);
    if (linked == 0) file_steps.push_back("link " + inode + " " + fs::path(to).filename().string());
    return linked;
  };
  return calls;
}();

// The program's file steps recorded for as long as it lives.
class RecordedFileSteps {
 public:
  RecordedFileSteps() : saved_(files::TEST_set_atomic_write_calls(kRecordedCalls)) {
    file_steps.clear();
  }
  ~RecordedFileSteps() { files::TEST_set_atomic_write_calls(saved_); }
  RecordedFileSteps(const RecordedFileSteps&) = delete;
  RecordedFileSteps& operator=(const RecordedFileSteps&) = delete;

 private:
  files::AtomicWriteCalls saved_;
};

using quorlane::testing::ScopedEnv;

// Runs the main loop until `done` holds; false when it does not within a minute (times the
// machine's factor).
bool spin_until(const std::function<bool()>& done) {
  const auto deadline =
      std::chrono::steady_clock::now() + quorlane::testing::ready_wait(std::chrono::minutes(1));
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  return true;
}

void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Every regular file below `folder` by its path relative to it, with its content. Files that
// WebKit renames or removes meanwhile are left out.
Files files_below(const fs::path& folder) {
  Files found;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    std::error_code gone;
    if (!it->is_regular_file(gone)) continue;
    std::ifstream in(it->path(), std::ios::binary);
    if (!in) continue;
    found[it->path().lexically_relative(folder).string()] = {std::istreambuf_iterator<char>(in),
                                                             std::istreambuf_iterator<char>()};
  }
  return found;
}

std::string names_of(const Files& files) {
  std::string names;
  for (const auto& [name, text] : files) names += "[" + name + "] ";
  return names;
}

// A window holding the page view over a fresh home folder; links go through the shell's rule to
// a fake opener, and every load the view starts is recorded.
class PageViewTest : public ::testing::Test {
 protected:
  PageViewTest()
      : home_("HOME", (dir_.path() / "home").string()),
        data_("XDG_DATA_HOME", (dir_.path() / "data").string()),
        config_("XDG_CONFIG_HOME", (dir_.path() / "config").string()),
        cache_("XDG_CACHE_HOME", (dir_.path() / "cache").string()) {
    shell_.set_url_opener(&opener_);
    for (const char* base : {"home", "cache"}) fs::create_directories(dir_.path() / base);
  }
  ~PageViewTest() override {
    if (window_ != nullptr) gtk_widget_destroy(window_);
  }

  // Opens `page` in a new window and runs the loop until the page reports "done".
  void open_page(const std::string& page) {
    show_page(page);
    ASSERT_TRUE(spin_until([this] { return done_; })) << "the page never reported done";
  }

  // Opens `page` of the context's page files (the test page when none are set) in a new window.
  void show_page(const std::string& page) {
    context_.window.label = "main";
    context_.window.url = page;
    context_.content_security_policy = kContentSecurityPolicy;
    if (context_.page_file == nullptr) context_.page_file = &test_page_file;
    context_.web_storage_folder = storage();
    view_ = std::make_unique<PageView>(
        context_,
        PageViewHooks{[this](const std::string& command, const Payload& payload, CallId id,
                             const std::optional<std::string>& save_as) {
                        if (command == "save_file") {
                          call_shell(command, payload, id, save_as);
                          return;
                        }
                        if (command == "done") {
                          done_ = true;
                          if (const auto* args = std::get_if<json::Value>(&payload)) {
                            reported_ = *args;
                          }
                        }
                        const auto it = answers_.find(command);
                        view_->reply(id, it != answers_.end() ? it->second : Answer{true, "null"});
                      },
                      [this](std::string_view url, bool new_window) {
                        return shell_.navigate(url, new_window);
                      },
                      [this] { quit_pressed_ = true; },
                      {}},
        clock_);
    g_signal_connect(
        view_->web_view(), "load-changed",
        G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
          if (event != WEBKIT_LOAD_STARTED) return;
          static_cast<PageViewTest*>(self)->loads_.emplace_back(webkit_web_view_get_uri(view));
        }),
        this);
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), "page view test");
    gtk_window_set_default_size(GTK_WINDOW(window_), 800, 600);
    gtk_container_add(GTK_CONTAINER(window_), view_->widget());
    gtk_widget_show_all(window_);
  }

  // Hands a page call to the shell, which serves it at once, and delivers its answer and events to
  // the view, as the program's shell does.
  void call_shell(const std::string& command, const Payload& payload, CallId id,
                  const std::optional<std::string>& save_as) {
    const std::size_t events_before = shell_.events().size();
    const CallId shell_id = shell_.call(command, payload, save_as);
    shell_.drain();
    const auto events = shell_.events();
    const auto payloads = shell_.event_payloads();
    for (std::size_t i = events_before; i < events.size(); ++i) {
      view_->dispatch_event(events[i], payloads[i]);
    }
    view_->reply(id, shell_.answer_of(shell_id).value_or(Answer{false, R"("no answer")"}));
  }

  // Ends the view's web process and waits for the page to load again and report "done".
  [[nodiscard]] bool page_comes_back_after_its_process_ends() {
    done_ = false;
    loads_.clear();
    webkit_web_view_terminate_web_process(view_->web_view());
    return spin_until([this] { return done_; }) &&
           loads_ == std::vector<std::string>{"quorlane://app/tasks.html"};
  }

  [[nodiscard]] fs::path home() const { return dir_.path() / "home"; }
  [[nodiscard]] fs::path storage() const { return dir_.path() / "data" / "Quorlane" / "WebView"; }
  [[nodiscard]] fs::path downloads() const { return home() / "Downloads"; }

  testing::TempDir dir_;
  ScopedEnv home_;
  ScopedEnv data_;
  ScopedEnv config_;
  ScopedEnv cache_;
  platform::FakeUrlOpener opener_;
  FakeShell shell_;
  FixedClock clock_;
  AppContext context_;
  std::unique_ptr<PageView> view_;
  GtkWidget* window_ = nullptr;
  bool done_ = false;
  bool quit_pressed_ = false;
  std::vector<std::string> loads_;
  // The answer to each command the page calls ("null" for any other), and the arguments of its
  // "done".
  std::map<std::string, Answer> answers_;
  json::Value reported_;
};

// A file the page hands over is saved by the program into the Downloads folder under the
// suggested name made safe and numbered, readable by the user alone, and nothing is written
// anywhere else.
TEST_F(PageViewTest, FilesThePageHandsOverAreSavedWithoutReplacingAnything) {
  struct Case {
    const char* suggested;  // encoded for the address's fragment
    Files before;           // in the Downloads folder
    Files after;
  };
  const Case cases[] = {
      {"quorlane_export_2024-03-05.csv", {}, {{"quorlane_export_2024-03-05.csv", kCsv}}},
      {"report.csv",
       {{"report.csv", "old"}, {"report (1).csv", "older"}},
       {{"report.csv", "old"}, {"report (1).csv", "older"}, {"report (2).csv", kCsv}}},
      {"..%2F..%2F.bashrc", {}, {{"bashrc", kCsv}}},
      {"%2Fetc%2Fpasswd", {}, {{"passwd", kCsv}}},
      {"", {}, {{"download", kCsv}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.suggested);
    testing::TempDir fresh;
    ScopedEnv home("HOME", fresh.path().string());
    for (const auto& [name, text] : c.before) write_text(fresh.path() / "Downloads" / name, text);
    done_ = false;
    open_page(std::string("save.html#") + c.suggested);
    const fs::path folder = fresh.path() / "Downloads";
    EXPECT_EQ(files_below(folder), c.after) << "found " << names_of(files_below(folder));
    // What the page saved holds the database's records: readable by the user alone.
    for (const auto& [name, text] : c.after) {
      if (c.before.contains(name)) continue;
      EXPECT_EQ(fs::status(folder / name).permissions() & fs::perms::all,
                fs::perms::owner_read | fs::perms::owner_write)
          << name;
    }
    // Nothing is written anywhere else in the home folder.
    EXPECT_EQ(files_below(fresh.path()).size(), c.after.size());
    gtk_widget_destroy(std::exchange(window_, nullptr));
  }
}

TEST_F(PageViewTest, FilesGoWhereUserDirsPointsAndTheFolderIsCreated) {
  write_text(dir_.path() / "config" / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Tải về\"\n");
  open_page("save.html#b%C3%A1o-c%C3%A1o.csv");
  EXPECT_EQ(files_below(home() / "Tải về"), (Files{{"báo-cáo.csv", kCsv}}));
  EXPECT_FALSE(fs::exists(downloads()));
}

// The window saves no download, not even of data the page made itself: WebKit wrote such a file
// behind the program's back, unsynced and unlocked.
TEST_F(PageViewTest, EveryDownloadIsCancelled) {
  open_page("download.html#first.csv");
  const auto blob = page_result(
      view_->web_view(), "return URL.createObjectURL(new Blob(['a,b\\n'], {type: 'text/csv'}));");
  ASSERT_TRUE(blob.has_value());
  for (const std::string& uri : {*blob, std::string("quorlane://app/download.html"),
                                 std::string("https://127.0.0.1:9/file.csv")}) {
    SCOPED_TRACE(uri);
    WebKitDownload* download = webkit_web_view_download_uri(view_->web_view(), uri.c_str());
    bool ended = false;
    const auto end = +[](WebKitDownload*, gpointer ended) { *static_cast<bool*>(ended) = true; };
    g_signal_connect(download, "finished", G_CALLBACK(end), &ended);
    ASSERT_TRUE(spin_until([&] { return ended; }));
    g_signal_handlers_disconnect_by_data(download, &ended);
    g_object_unref(download);
  }
  // The page's own link is refused as a navigation, and leaves the page where it is.
  EXPECT_EQ(files_below(home()), Files{});
  EXPECT_EQ(loads_, std::vector<std::string>{"quorlane://app/download.html#first.csv"});
}

// The overview's picture is written by the program, not by WebKit, which had unlinked the
// program's locked file and written its own under the name, so that the program flushed a file
// nobody kept and named one nobody flushed. The page hands the picture's bytes over; the file is
// a whole PNG four times the dossier's padded size, flushed as the very file that gets its name,
// numbered beside a file of that name, which stays; and the page says where it went.
TEST_F(PageViewTest, TheOverviewPictureIsSavedByTheProgramWholeFlushedAndNumbered) {
  write_text(downloads() / "Quorlane_Infographic_Ann.png", "kept");
  const RecordedFileSteps recorded;
  context_.page_file = &find_page_file;
  answers_ = busy_dashboard_answers();
  answers_["get_lifetime_overview"] = Answer{true, kLifetimeOverview};
  show_page("index.html");
  WebKitWebView* view = view_->web_view();
  ASSERT_TRUE(spin_until([&] {
    return page_result(view, R"(
      document.querySelector('[data-testid="nav-overview"]')?.click();
      const button = document.querySelector('[data-testid="export-button"]');
      return button !== null && !button.disabled;)") == "true";
  }));
  const auto dossier = page_result(view, R"(
    const area = document.querySelector('[data-testid="dossier"]');
    return (area.scrollWidth || area.offsetWidth) + ' ' + (area.scrollHeight || area.offsetHeight);)");
  ASSERT_TRUE(dossier.has_value());
  (void)page_result(view, R"(document.querySelector('[data-testid="export-button"]').click();)");
  const std::string name = "Quorlane_Infographic_Ann (1).png";
  const auto noticed = [&] {
    return page_result(view, R"(
      return document.querySelector('[data-testid="file-notice-name"]')?.textContent ?? '';)");
  };
  ASSERT_TRUE(spin_until([&] { return noticed() == name; })) << "the page shows " << *noticed();
  const fs::path picture = downloads() / name;
  GError* error = nullptr;
  GdkPixbuf* png = gdk_pixbuf_new_from_file(picture.c_str(), &error);
  ASSERT_NE(png, nullptr) << error->message;
  std::istringstream measured(*dossier);
  int width = 0;
  int height = 0;
  ASSERT_TRUE(measured >> width >> height) << *dossier;
  constexpr int kPadding = 24;
  EXPECT_EQ(gdk_pixbuf_get_width(png), 4 * (width + 2 * kPadding));
  EXPECT_EQ(gdk_pixbuf_get_height(png), 4 * (height + 2 * kPadding));
  g_object_unref(png);
  struct stat info {};
  ASSERT_EQ(::stat(picture.c_str(), &info), 0);
  const std::string inode = std::to_string(info.st_ino);
  EXPECT_EQ(file_steps, (std::vector<std::string>{"sync " + inode, "link " + inode + " " + name}));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(downloads())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{name, "Quorlane_Infographic_Ann.png"}));
  EXPECT_EQ(files_below(downloads())["Quorlane_Infographic_Ann.png"], "kept");
}

// A large text answer reaches the page whole and exact (escapes, characters above U+00FF cut
// nowhere, NUL) in fetched pieces, each served once; a small one still comes in the reply itself,
// and so does a JSON answer of any size.
TEST_F(PageViewTest, TextAnswersReachThePageExactlyWhateverTheirSize) {
  // A four-byte character across 8 MiB, where a piece would end.
  std::string big((std::size_t{8} << 20U) - 2, 'x');
  big += "\xf0\x9f\x98\x80";
  while (big.size() < std::size_t{9} << 20U) {
    big += "{\"title\":\"caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x98\x80 \\ path\",\n\t\"n\":1}\x01";
  }
  big += std::string("\0end", 4);
  const std::string small = "small \xe2\x80\x94 \"quoted\"";
  for (const auto& [command, text] : {std::pair{"big", big}, std::pair{"small", small}}) {
    answers_[command] = Answer{true, text, AnswerForm::text};
  }
  // A JSON list of more than a piece's worth of strings.
  json::Value listing = json::Value::array();
  while (listing.size() < 60'000)
    listing.push_back("item \xe2\x80\x94 \"" + std::to_string(listing.size()));
  answers_["listing"] = Answer{true, listing.dump()};
  open_page("answers.html");
  ASSERT_EQ(reported_["big"]["ok"].get<std::string>().size(), big.size());
  EXPECT_TRUE(reported_["big"]["ok"] == big);
  EXPECT_GT(reported_["big"]["pieces"], 1);
  EXPECT_EQ(reported_["big"]["again"], 404);
  EXPECT_EQ(reported_["small"], json::Value({{"ok", small}}));
  EXPECT_TRUE(reported_["listing"] == json::Value({{"ok", listing}}));
}

// The pieces of a large answer go with the page that left them unread: they do not wait in the
// program for a fetch that will never come.
TEST_F(PageViewTest, PiecesThePageLeftUnreadGoWithIt) {
  answers_["big"] = Answer{true, std::string(std::size_t{3} << 20U, 'x'), AnswerForm::text};
  open_page("leave.html");
  EXPECT_EQ(reported_["left"], 404);
}

// React's scheduler takes `setImmediate` only when it is there as its module loads.
TEST_F(PageViewTest, ThePagesFirstScriptCanScheduleAZeroDelayTask) {
  open_page("tasks.html");
  EXPECT_EQ(reported_["ran"], true);
}

TEST_F(PageViewTest, LinksOutOfTheProgramGoToTheOpenerAndNeverLoadInTheWindow) {
  open_page("links.html");
  // A real click: a new window opens only on the user's gesture.
  testing::ChildProcess({"xdotool", "search", "--name", "^page view test$", "mousemove", "--window",
                         "%1", "300", "300", "click", "1"})
      .wait();
  const std::vector<std::string> expected = {"https://example.com/new-window",
                                             "https://example.com/same-window"};
  EXPECT_TRUE(spin_until([&] { return opener_.opened().size() >= expected.size(); }));
  auto opened = opener_.opened();
  std::sort(opened.begin(), opened.end());
  EXPECT_EQ(opened, expected);
  EXPECT_EQ(loads_, std::vector<std::string>{"quorlane://app/links.html"});
  EXPECT_STREQ(webkit_web_view_get_uri(view_->web_view()), "quorlane://app/links.html");
}

// WebKit's own alert box was titled with the page's internal address.
TEST_F(PageViewTest, AnAlertIsTheProgramsOwnDialogTitledWithItsName) {
  context_.product_name = "Quorlane";
  show_page("alert.html");
  GtkWidget* alert = nullptr;
  ASSERT_TRUE(spin_until([&] {
    GList* windows = gtk_window_list_toplevels();
    for (GList* it = windows; it != nullptr; it = it->next) {
      if (GTK_IS_MESSAGE_DIALOG(it->data) && gtk_widget_get_visible(GTK_WIDGET(it->data))) {
        alert = GTK_WIDGET(it->data);
      }
    }
    g_list_free(windows);
    return alert != nullptr;
  }));
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(alert)), "Quorlane");
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(alert)), GTK_WINDOW(window_));
  gchar* text = nullptr;
  gboolean markup = TRUE;
  g_object_get(alert, "text", &text, "use-markup", &markup, nullptr);
  EXPECT_STREQ(text, "Import error: <b>not a backup</b>");
  EXPECT_FALSE(markup);
  g_free(text);
  // The page goes on only once the alert is answered.
  EXPECT_FALSE(done_);
  gtk_dialog_response(GTK_DIALOG(alert), GTK_RESPONSE_OK);
  EXPECT_TRUE(spin_until([this] { return done_; }));
}

TEST_F(PageViewTest, StorageStaysInsideTheProgramsOwnFolder) {
  open_page("links.html");
  // Local storage reaches the disk a little after the page wrote it.
  EXPECT_TRUE(spin_until([&] { return !files_below(storage()).empty(); }));
  std::vector<std::string> named_like_the_program;
  for (const char* base : {"data", "cache", "config", "home"}) {
    const fs::path folder = dir_.path() / base;
    if (!fs::exists(folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      std::string name = entry.path().filename().string();
      std::transform(name.begin(), name.end(), name.begin(), ::tolower);
      if (name == "quorlane") {
        named_like_the_program.push_back(entry.path().lexically_relative(dir_.path()).string());
      }
    }
  }
  EXPECT_EQ(named_like_the_program, std::vector<std::string>{"data/Quorlane"});
}

// A web process that ends (out of memory, a fault of WebKit) takes the page with it: the window
// loads it again, three times within any minute. The fourth end within a minute leaves the view
// stopped, and the window says so in the stored language instead of starting processes without
// end: in the stored dark theme under the desktop's light one, in lines of a readable width, with
// a button that quits (no tray menu needed).
TEST_F(PageViewTest, AnEndedWebProcessBringsThePageBackThenTheWindowSaysTheViewStopped) {
  context_.stored_appearance = [] { return StoredAppearance{"dark", "nord", "vi"}; };
  open_page("tasks.html");
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(page_comes_back_after_its_process_ends()) << i;
  // A minute after the first of them, one reload is due again, and two more.
  clock_.advance(60'000);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(page_comes_back_after_its_process_ends()) << i;
  ASSERT_EQ(gtk_stack_get_visible_child(GTK_STACK(view_->widget())), GTK_WIDGET(view_->web_view()));

  clock_.advance(59'999);
  loads_.clear();
  webkit_web_view_terminate_web_process(view_->web_view());
  GtkStack* stack = GTK_STACK(view_->widget());
  ASSERT_TRUE(spin_until([&] { return GTK_IS_BOX(gtk_stack_get_visible_child(stack)); }));
  GList* parts = gtk_container_get_children(GTK_CONTAINER(gtk_stack_get_visible_child(stack)));
  ASSERT_EQ(g_list_length(parts), 2U);
  GtkWidget* message = GTK_WIDGET(g_list_nth_data(parts, 0));
  GtkWidget* quit = GTK_WIDGET(g_list_nth_data(parts, 1));
  g_list_free(parts);
  ASSERT_TRUE(GTK_IS_LABEL(message));
  ASSERT_TRUE(GTK_IS_BUTTON(quit));
  EXPECT_EQ(std::string_view(gtk_label_get_text(GTK_LABEL(message))), view_stopped_message("vi"));
  EXPECT_EQ(std::string_view(gtk_button_get_label(GTK_BUTTON(quit))),
            view_stopped_quit_label("vi"));
  // Drawn: the page's dark background around light text, in several lines well inside the window.
  ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(message) == TRUE; }));
  // The window paints the message at its next frame, which can still be due once the events at
  // hand are handled; a busy machine delays it further.
  std::optional<Rgb> corner;
  const std::string stored_background = hex(page_background("dark", "nord", false));
  spin_until([&] {
    corner = window_pixel(window_, 5, 5);
    return corner && hex(*corner) == stored_background;
  });
  ASSERT_TRUE(corner.has_value());
  EXPECT_EQ(hex(*corner), stored_background);
  GdkRGBA text{};
  gtk_style_context_get_color(gtk_widget_get_style_context(message), GTK_STATE_FLAG_NORMAL, &text);
  constexpr double kFull = 255.0;
  EXPECT_TRUE(is_light(Rgb{static_cast<std::uint8_t>(text.red * kFull),
                           static_cast<std::uint8_t>(text.green * kFull),
                           static_cast<std::uint8_t>(text.blue * kFull)}));
  EXPECT_LT(gtk_widget_get_allocated_width(message), 640);
  EXPECT_GE(pango_layout_get_line_count(gtk_label_get_layout(GTK_LABEL(message))), 4);
  gtk_button_clicked(GTK_BUTTON(quit));
  EXPECT_TRUE(quit_pressed_);
  // Events for the page go nowhere now, and nothing loads it again.
  view_->dispatch_event("activity-updated", "null");
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_TRUE(loads_.empty());
}

// The accessibility engine (axe-core) run inside WebKit on the dashboard of a busy day finds
// nothing serious or critical. WebKit does not focus a scrolling box by itself, so a list that
// hides entries and is no tab stop of its own is such a finding here, while Chromium reaches it.
TEST_F(PageViewTest, TheDashboardHasNoSeriousAccessibilityFindingInWebKit) {
  std::ifstream axe_file(QUORLANE_AXE_SCRIPT);
  ASSERT_TRUE(axe_file) << QUORLANE_AXE_SCRIPT;
  const std::string axe{std::istreambuf_iterator<char>(axe_file), std::istreambuf_iterator<char>()};
  context_.page_file = &find_page_file;
  answers_ = busy_dashboard_answers();
  show_page("index.html");
  WebKitWebView* view = view_->web_view();
  ASSERT_TRUE(spin_until([&] {
    return page_result(view, R"(
      const list = document.querySelector('[data-testid="top-apps-list"]');
      return list !== null && list.scrollHeight > list.clientHeight;)") == "true";
  }));
  ASSERT_EQ(page_result(view, axe + "\nreturn typeof axe.run;"), "function");
  const auto found = page_result(view, R"(
    const result = await axe.run(document, {resultTypes: ['violations']});
    return JSON.stringify(result.violations
      .filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => v.id + ': ' + v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(' | ')));)");
  EXPECT_EQ(found.value_or("the scan did not finish"), "[]");
}

// From the window's mapping until the page has been drawn, no frame shows the other shade: the
// view's own background and the page's first paint both come from the program's settings before
// any page script runs. The first case starts with empty local storage (as after a loss of the web
// view's storage), the second with the first's values left in it.
TEST_F(PageViewTest, TheFirstFramesAreInTheStoredThemeAndPalette) {
  struct Case {
    StoredAppearance stored;
    bool dark;
    const char* root;  // the page's root class and language
  };
  const Case cases[] = {
      {{"dark", "nord", "vi"}, true, "dark vi"},
      {{"light", "gruvbox", "en"}, false, " en"},
  };
  context_.page_file = &page_without_its_script;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.theme);
    context_.stored_appearance = [&c] { return c.stored; };
    const Rgb expected = page_background(c.stored.theme, c.stored.palette, false);
    show_page("index.html");
    bool loaded = false;
    g_signal_connect(view_->web_view(), "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer loaded) {
                       if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(loaded) = true;
                     }),
                     &loaded);
    std::vector<Rgb> frames;
    const auto sample = [&] {
      for (const auto& [x, y] : {std::pair{400, 300}, std::pair{5, 5}, std::pair{794, 594}}) {
        if (auto colour = window_pixel(window_, x, y)) frames.push_back(*colour);
      }
    };
    ASSERT_TRUE(spin_until([&] {
      sample();
      return loaded;
    }));
    // The page as its web process drew it.
    std::optional<Rgb> drawn;
    webkit_web_view_get_snapshot(
        view_->web_view(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        +[](GObject* view, GAsyncResult* result, gpointer drawn) {
          cairo_surface_t* surface =
              webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
          if (surface == nullptr) return;
          cairo_surface_flush(surface);
          const auto* row =
              cairo_image_surface_get_data(surface) +
              static_cast<std::ptrdiff_t>(cairo_image_surface_get_stride(surface)) * 300;
          const guint8* p = row + static_cast<std::ptrdiff_t>(4 * 400);
          *static_cast<std::optional<Rgb>*>(drawn) = Rgb{p[2], p[1], p[0]};
          cairo_surface_destroy(surface);
        },
        &drawn);
    ASSERT_TRUE(spin_until([&] {
      sample();
      return drawn.has_value();
    }));
    // Until the window shows what the page drew.
    ASSERT_TRUE(spin_until([&] {
      sample();
      return !frames.empty() && frames.back() == *drawn;
    })) << "the window never showed "
        << hex(*drawn);
    std::string root;
    webkit_web_view_evaluate_javascript(
        view_->web_view(),
        "document.documentElement.className + ' ' + document.documentElement.lang", -1, nullptr,
        nullptr, nullptr,
        +[](GObject* view, GAsyncResult* result, gpointer root) {
          JSCValue* value =
              webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
          if (value == nullptr) return;
          gchar* text = jsc_value_to_string(value);
          *static_cast<std::string*>(root) = text;
          g_free(text);
          g_object_unref(value);
        },
        &root);
    ASSERT_TRUE(spin_until([&] {
      sample();
      return !root.empty();
    }));
    EXPECT_EQ(root, c.root);
    EXPECT_EQ(hex(*drawn), hex(expected));
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(hex(frames.back()), hex(expected));
    std::size_t other_shade = 0;
    std::size_t other_colour = 0;
    for (const Rgb& frame : frames) {
      other_shade += is_light(frame) == c.dark ? 1 : 0;
      other_colour += frame == expected ? 0 : 1;
    }
    EXPECT_EQ(other_shade, 0U) << "of " << frames.size();
    EXPECT_EQ(other_colour, 0U) << "of " << frames.size() << ", the first " << hex(frames.front());
    gtk_widget_destroy(std::exchange(window_, nullptr));
  }
}

// The program's answers for the overview of a lifetime whose applications, domains and profile
// have long names and Vietnamese texts, in `language` and `theme`.
std::map<std::string, Answer> long_lifetime_answers(const std::string& language,
                                                    const std::string& theme) {
  auto answers = busy_dashboard_answers();
  answers["get_settings"] = {
      true, R"({"idle_threshold_seconds":30,"autostart":false,"language":")" + language +
                R"(","theme":")" + theme + R"(","palette":"default"})"};
  answers["get_profile"] = {
      true, R"({"name":"Nguyễn Thị Phương Thảo",)"
            R"("role":"Kỹ sư phần mềm cao cấp, nhóm nền tảng dữ liệu",)"
            R"("company":"Công ty Cổ phần Công nghệ Morlith Việt Nam",)"
            R"("bio":"Tập trung sâu mới tạo nên những sản phẩm đáng nhớ; mỗi ngày một việc )"
            R"(quan trọng, làm đến nơi đến chốn.","avatar_base64":"","daily_target_hours":6})"};
  answers["get_lifetime_overview"] = {
      true,
      R"({"total_active_seconds":1131300,"total_idle_seconds":86400,"total_days_tracked":92,)"
      R"("all_time_longest_streak_seconds":11460,"peak_day_date":"2025-04-17",)"
      R"("peak_day_active_seconds":38100,"top_categories":[)"
      R"({"category":"Core Work","total_seconds":520000,"percentage":46,"color":"#1d4ed8"},)"
      R"({"category":"Communication","total_seconds":180000,"percentage":15.9,"color":"#ea580c"}],)"
      R"("day_type_counts":{"hard_work_days":31,"light_days":12,"online_days":9,)"
      R"("lazy_work_days":4,"zen_master_days":11,"offline_days":17,"other_days":8,)"
      R"("total_days":92},"golden_focus_hour_start":9,"golden_focus_hour_end":11,)"
      R"("peak_day_of_week":"Wednesday","top_apps":[)"
      R"({"name":"Visual Studio Code","category":"Core Work","total_seconds":402000,)"
      R"("percentage":35.5,"session_count":910},)"
      R"({"name":"Mozilla Firefox","category":"Research & Reading","total_seconds":301000,)"
      R"("percentage":26.6,"session_count":1200},)"
      R"({"name":"Telegram Desktop","category":"Communication","total_seconds":150000,)"
      R"("percentage":13.3,"session_count":640},)"
      R"({"name":"LibreOffice Calc","category":"Productivity","total_seconds":98000,)"
      R"("percentage":8.7,"session_count":420},)"
      R"({"name":"GNOME System Monitor","category":"Other","total_seconds":61000,)"
      R"("percentage":5.4,"session_count":90}],"top_websites":[)"
      R"({"domain":"wiki.internal-engineering-handbook.co.uk","total_seconds":120000,)"
      R"("percentage":39.9},)"
      R"({"domain":"news.ycombinator.com","total_seconds":80000,"percentage":26.6},)"
      R"({"domain":"developer.mozilla.org","total_seconds":50000,"percentage":16.6},)"
      R"({"domain":"dichvucong.gov.vn","total_seconds":30000,"percentage":10},)"
      R"({"domain":"stackoverflow.com","total_seconds":21000,"percentage":7}]})"};
  return answers;
}

// The overview's picture as WebKit draws it, with DejaVu (Debian's default sans, whose hinted
// advances change with the renderer's slightly smaller copy of a font size): its copy of the
// dossier, laid out in the page, breaks and places every line of text where the page does, so
// that no label breaks onto the bar below it. The comparison is the browser tests' own script.
TEST_F(PageViewTest, TheOverviewPictureBreaksEveryLineWhereThePageDoesWithDejaVu) {
  std::ifstream script_file(QUORLANE_PICTURE_LINES_SCRIPT);
  ASSERT_TRUE(script_file) << QUORLANE_PICTURE_LINES_SCRIPT;
  const std::string script{std::istreambuf_iterator<char>(script_file),
                           std::istreambuf_iterator<char>()};
  const fs::path fonts = dir_.path() / "fonts.conf";
  const std::string cache = "<cachedir>" + (dir_.path() / "fonts").string() + "</cachedir>";
  write_text(fonts, R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <dir>/usr/share/fonts/truetype/noto</dir>
  <alias binding="strong"><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="strong"><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  )" + cache + "\n</fontconfig>\n");
  ScopedEnv fontconfig("FONTCONFIG_FILE", fonts.string());
  context_.page_file = &find_page_file;
  // Opens the overview, exports its picture and compares it with the page, within `limit`.
  const auto limit = quorlane::testing::ready_wait(std::chrono::seconds(30));
  const std::string export_and_compare =
      script + "\nconst deadline = Date.now() + " + std::to_string(limit.count()) + ";\n" + R"(
    const until = async (ready) => {
      while (!ready()) {
        if (Date.now() > deadline) throw new Error('not in time');
        await new Promise((next) => setTimeout(next, 50));
      }
    };
    const find = (id) => document.querySelector(`[data-testid="${id}"]`);
    find('nav-overview').click();
    await until(() => find('export-button') && !find('export-button').disabled);
    const button = find('export-button');
    const before = button.textContent;
    pictureLines.watch();
    button.click();
    // Done once the button says the picture was saved.
    await until(() => !button.disabled && button.textContent !== before);
    return JSON.stringify(pictureLines.compare(find('dossier')));)";
  struct Case {
    const char* language;
    const char* theme;
    int width;
  };
  for (const Case& c : {Case{"vi", "dark", 1280}, Case{"en", "light", 900}}) {
    SCOPED_TRACE(c.language);
    answers_ = long_lifetime_answers(c.language, c.theme);
    show_page("index.html");
    gtk_window_resize(GTK_WINDOW(window_), c.width, 1000);
    WebKitWebView* view = view_->web_view();
    const std::string shown =
        "return innerWidth === " + std::to_string(c.width) +
        " && document.querySelector('[data-testid=\"nav-overview\"]') !== null;";
    ASSERT_TRUE(spin_until([&] { return page_result(view, shown) == "true"; }));
    EXPECT_EQ(page_result(view, export_and_compare).value_or("the picture was not made"), "[]");
    gtk_widget_destroy(std::exchange(window_, nullptr));
  }
}

}  // namespace
}  // namespace quorlane::shell::gtk

// GTK, fontconfig and WebKit keep process-long allocations that the leak check would report.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  quorlane::testing::XvfbServer display;
  ::setenv("DISPLAY", display.display().c_str(), 1);
  // A bus of our own, so that nothing starts a session bus that would outlive the tests.
  quorlane::testing::DbusDaemon bus;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
  ::setenv("NO_AT_BRIDGE", "1", 1);
  // Settings in memory: dconf would write below a test's cache folder after the test removed it.
  ::setenv("GSETTINGS_BACKEND", "memory", 1);
  // The program's name; WebKit's default storage would be named after it.
  g_set_prgname("quorlane");
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "cannot open the display %s\n", display.display().c_str());
    return 1;
  }
  return RUN_ALL_TESTS();
}

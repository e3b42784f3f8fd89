// The exit flush against servers that never answer: it ends within its budget, the open interval
// is stored, and what could not be sent stays queued for the next start.
#include "app/shutdown_flush.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "db/intervals/upload_rows.hpp"
#include "db/settings/settings.hpp"
#include "enterprise/enterprise_config.hpp"
#include "google_drive/google_status.hpp"
#include "shell/fakes/fake_shell.hpp"
#include "shell/tray_handlers.hpp"
#include "support/fake_http_server.hpp"
#include "support/fake_provider.hpp"
#include "support/interval_rows.hpp"
#include "support/sanitizer_slowdown.hpp"
#include "support/test_database.hpp"
#include "support/test_support.hpp"

namespace quorlane::app {
namespace {

// 2026-03-10 12:00:00 UTC.
constexpr std::int64_t kNow = 1773144000000;

// Holds every request until released; released at the latest by its watchdog, so that a flush
// that does not keep its budget shows as a failed check instead of a hung test.
class StalledServer {
 public:
  // The handler blocks each request until open_ is set. The watchdog waits up to 20 seconds for
  // that, then opens it itself and sets by_watchdog_, so a budget overrun shows up as a flag and
  // not as a hang. Members start in declaration order, so the lock, condition and flags exist
  // before server_ answers and before watchdog_ runs.
  StalledServer()
      : server_([this](const testing::RecordedRequest&, httplib::Response& response) {
          std::unique_lock lock(mutex_);
          released_.wait(lock, [this] { return open_; });
          response.status = 200;
        }),
        watchdog_([this] {
          std::unique_lock lock(mutex_);
          if (!released_.wait_for(lock, std::chrono::seconds(20), [this] { return open_; })) {
            open_ = true;
            by_watchdog_ = true;
            released_.notify_all();
          }
        }) {}
  // release must come before join, or the watchdog would sit out its full 20 seconds; it also
  // frees any handler still blocked.
  ~StalledServer() {
    release();
    watchdog_.join();
  }
  StalledServer(const StalledServer&) = delete;
  StalledServer& operator=(const StalledServer&) = delete;

  void release() {
    std::lock_guard lock(mutex_);
    open_ = true;
    released_.notify_all();
  }
  // Read under the lock because the watchdog thread writes the flag.
  [[nodiscard]] bool released_by_watchdog() {
    std::lock_guard lock(mutex_);
    return by_watchdog_;
  }
  [[nodiscard]] std::string base_url() const { return server_.base_url(); }
  // Counts held requests too, which the last test relies on when it polls while the server is
  // stalled.
  [[nodiscard]] std::size_t request_count() const { return server_.requests().size(); }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool open_ = false;
  bool by_watchdog_ = false;
  testing::FakeHttpServer server_;
  std::thread watchdog_;
};

// Each case gets a fresh database, config folder and stalled server. The flush's budget is 300 ms,
// scaled by kSanitizerSlowdown, against the watchdog's 20 s, so a watchdog release means the flush
// outlived its budget.
TEST(ShutdownFlushTest, UnansweredServersCannotHoldTheExitPastItsBudget) {
  const struct {
    const char* label;
    bool enrolled;
    bool backup_on_exit;
  } cases[] = {
      {"enterprise server silent", true, false},
      {"drive silent", false, true},
      {"both silent", true, true},
  };
  for (const auto& c : cases) {
    testing::TestDatabase store(kNow);
    testing::TempDir config_dir;
    StalledServer server;
    (void)testing::insert_row(*store.db().conn->lock(),
                              testing::span_row(kNow - 600'000, 60, "Editor", "Core Work"));
    // An interval still open at exit; the flush is expected to store it as a second row with end
    // reason shutdown.
    const db::ActivityInterval open = testing::record("Code", kNow - 30'000, kNow - 30'000, 0);
    *store.db().current_interval->lock() = open;
    // Only the third of the four places is set, to this case's temporary folder, where the
    // enrolment below is saved.
    const enterprise::ConfigPlaces places{std::nullopt, std::nullopt, config_dir.path(),
                                          std::nullopt};
    if (c.enrolled) {
      ASSERT_TRUE(enterprise::save_enterprise_config(places, server.base_url(), "tok-123456", "Org",
                                                     std::nullopt));
    }
    if (c.backup_on_exit) {
      // An on_exit schedule plus a refresh token makes the flush try a cloud backup, whose
      // endpoints below also lead to the stalled server.
      ASSERT_TRUE(db::set_setting(*store.db().conn, "google_backup_schedule", "on_exit"));
      ASSERT_TRUE(db::set_setting(*store.db().conn, "google_refresh_token", "refresh-1"));
    }
    const google_drive::CloudConfig cloud{google_drive::endpoints_at(server.base_url()), "id",
                                          "secret"};

    ::testing::internal::CaptureStderr();
    flush_within(store.db(), places, cloud,
                 std::chrono::milliseconds(300 * testing::kSanitizerSlowdown));
    const std::string said = ::testing::internal::GetCapturedStderr();
    // Taken before the test's own release; that release then frees the held request before this
    // case's server is destroyed.
    const bool held_past_budget = server.released_by_watchdog();
    server.release();

    EXPECT_FALSE(held_past_budget) << c.label;
    // Stopped by the budget, or skipped once the enterprise server took it all.
    EXPECT_EQ(said.starts_with("The cloud backup at exit did not "), c.backup_on_exit)
        << c.label << ": " << said;
    // Exactly one request in each case: with both silent, the enterprise upload spends the whole
    // budget and the cloud backup never sends.
    EXPECT_EQ(server.request_count(), 1u) << c.label << ": one request, cut at the deadline";
    const auto rows = store.intervals();
    ASSERT_EQ(rows.size(), 2u) << c.label;
    EXPECT_EQ(rows[1].end_reason, "shutdown") << c.label;
    // Both rows stay pending because no request was answered, so the next start can send them
    // again.
    EXPECT_EQ(db::count_pending_rows(store.db(), -1), 2) << c.label << ": nothing marked sent";
    // No last-backup time is recorded when no backup finished.
    EXPECT_EQ(db::get_setting(*store.db().conn, "google_last_backup_time", "<none>"), "<none>")
        << c.label;
  }
}

// With no schedule saved the cloud status shows "on_exit", but nothing was uploaded at exit: the
// exit follows the schedule the status shows.
TEST(ShutdownFlushTest, ExitBacksUpWhenTheShownScheduleIsOnExit) {
  // Every case saves a refresh token, so only the schedule decides whether the exit uploads.
  const struct {
    const char* label;
    std::optional<const char*> schedule;
    bool uploads;
  } cases[] = {
      {"nothing saved", std::nullopt, true},
      {"on_exit", "on_exit", true},
      {"off", "off", false},
      {"daily", "daily", false},
  };
  for (const auto& c : cases) {
    testing::TestDatabase store(kNow);
    testing::TempDir config_dir;
    testing::FakeProvider provider;
    ASSERT_TRUE(db::set_setting(*store.db().conn, "google_refresh_token", "refresh-1"));
    if (c.schedule) {
      ASSERT_TRUE(db::set_setting(*store.db().conn, "google_backup_schedule", *c.schedule));
    }
    const google_drive::CloudConfig cloud{google_drive::endpoints_at(provider.base_url()), "id",
                                          "secret"};
    const enterprise::ConfigPlaces places{std::nullopt, std::nullopt, config_dir.path(),
                                          std::nullopt};

    // A 20 s budget keeps time from deciding the outcome here.
    flush_within(store.db(), places, cloud, std::chrono::seconds(20));

    // With nothing saved, the status shows on_exit, and the upload count below must follow that
    // shown value.
    EXPECT_EQ(google_drive::read_google_status(store.db()).backup_schedule,
              c.schedule.value_or("on_exit"))
        << c.label;
    EXPECT_EQ(provider.files().size(), c.uploads ? 1u : 0u) << c.label;
    EXPECT_EQ(db::get_setting(*store.db().conn, "google_last_backup_time", "<none>") != "<none>",
              c.uploads)
        << c.label;
  }
}

// A backup at exit that fails says why on standard error, where the user who started the program
// from a terminal sees it; a stored backup, or an account that is not linked (nothing to send),
// says nothing.
TEST(ShutdownFlushTest, AnExitBackupThatFailsSaysWhy) {
  // upload is the reply the fake provider gives for the upload path; nullopt keeps its usual
  // reply, which stores the file. said is the exact expected standard error, empty when nothing
  // should be printed.
  const struct {
    const char* label;
    bool linked;
    std::optional<testing::FakeProvider::Reply> upload;
    const char* said;
  } cases[] = {
      {"stored", true, std::nullopt, ""},
      {"refused", true, testing::FakeProvider::Reply{403, R"({"error":{"message":"Quota"}})"},
       "The cloud backup at exit did not finish: Google Drive API lỗi (HTTP 403): Quota\n"},
      {"not linked", false, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    testing::TestDatabase store(kNow);
    testing::TempDir config_dir;
    testing::FakeProvider provider;
    if (c.linked) {
      ASSERT_TRUE(db::set_setting(*store.db().conn, "google_refresh_token", "r-1"));
    }
    // Set for every case, so each one starts from the same provider state apart from this reply.
    provider.answer("/upload/drive/v3/files", c.upload);
    const google_drive::CloudConfig cloud{google_drive::endpoints_at(provider.base_url()), "id",
                                          "secret"};
    const enterprise::ConfigPlaces places{std::nullopt, std::nullopt, config_dir.path(),
                                          std::nullopt};

    ::testing::internal::CaptureStderr();
    flush_within(store.db(), places, cloud, std::chrono::seconds(20));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said) << c.label;
    // A file is stored only when the account is linked and the upload is not refused.
    EXPECT_EQ(provider.files().size(), c.linked && !c.upload ? 1U : 0U) << c.label;
    // An unlinked account sends no request at all.
    EXPECT_EQ(provider.requests().empty(), !c.linked) << c.label;
  }
}

// A termination signal quits as the tray's quit does: the window is hidden at once and the flush
// waits on the silent server off the loop thread, which meanwhile answers the page; the loop ends
// only after the flush.
TEST(ShutdownFlushTest, TerminationSignalFlushesOffTheLoopWhileTheWindowAnswers) {
  // Enrolment points at the stalled server, and one stored row gives the flush something to send,
  // so it blocks until released.
  testing::TestDatabase store(kNow);
  testing::TempDir config_dir;
  StalledServer server;
  const enterprise::ConfigPlaces places{std::nullopt, std::nullopt, config_dir.path(),
                                        std::nullopt};
  ASSERT_TRUE(
      enterprise::save_enterprise_config(places, server.base_url(), "tok-123456", "Org", {}));
  (void)testing::insert_row(*store.db().conn->lock(),
                            testing::span_row(kNow - 600'000, 60, "Editor", "Core Work"));
  const google_drive::CloudConfig cloud{google_drive::endpoints_at(server.base_url()), "id",
                                        "secret"};
  shell::FakeShell shell;
  // Atomic because the flush may run on a thread other than the one that reads these values.
  std::atomic<bool> flushed{false};
  std::atomic<bool> hidden_when_flushing{false};
  std::thread::id flush_thread;
  std::once_flag once;
  // Both the tray's quit hook and every run event call this. call_once runs the flush for the
  // first caller and makes any concurrent caller wait until it finishes, so the Exit event can see
  // flushed already set.
  auto flush = [&] {
    std::call_once(once, [&] {
      flush_thread = std::this_thread::get_id();
      // An unknown window counts as visible, so this is true only when main is reported hidden.
      hidden_when_flushing = !shell.is_visible("main").value_or(true);
      flush_within(store.db(), places, cloud, std::chrono::seconds(15));
      flushed = true;
    });
  };
  // The first hook does nothing; the second, which gets the shell, runs the flush.
  const shell::TrayHooks hooks{[](EventSink&) {}, [&](shell::Shell&) { flush(); }};
  shell::AppContext context;
  context.window.label = "main";
  context.window.visible = true;
  std::thread::id loop_thread;
  // Setup runs on the loop thread: it records that thread's id, installs the tray with the hooks,
  // and posts the termination signal so that it is handled once the loop runs.
  shell.set_setup([&](shell::Shell& app) -> Result<void> {
    loop_thread = std::this_thread::get_id();
    auto set_up = shell::setup_tray_and_menu(app, hooks);
    app.post([&shell] { shell.signal_termination(); });
    return set_up;
  });
  bool flushed_before_loop_ended = false;
  int code = -1;
  std::thread loop([&] {
    // At Exit the test records whether the flush had already finished before the loop ended.
    code = shell.run(context, [&](shell::Shell&, shell::RunEvent event) {
      flush();
      if (event == shell::RunEvent::Exit) flushed_before_loop_ended = flushed;
    });
  });

  // Polls for up to 1000 × 10 ms, about 10 seconds, until the flush's request reaches the server.
  for (int i = 0; i < 1000 && server.request_count() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const bool reached = server.request_count() == 1;
  std::optional<shell::Answer> answer;
  // A page call made while the request is held must still be answered, showing that the loop
  // thread is not the one waiting.
  if (reached) answer = shell.take_answer(shell.call("get_settings"));
  // If the watchdog had opened the server, the answer might have come only after the hold ended.
  const bool answered_while_held = !server.released_by_watchdog();
  // Releasing lets the flush finish, so the loop can reach Exit and the thread can be joined.
  server.release();
  loop.join();

  ASSERT_TRUE(reached) << "the flush reached the server";
  ASSERT_TRUE(answer) << "the loop served the page while the flush waited";
  EXPECT_TRUE(answered_while_held);
  EXPECT_TRUE(hidden_when_flushing);
  // The flush must have run on a thread other than the loop's.
  EXPECT_NE(flush_thread, loop_thread);
  EXPECT_TRUE(flushed_before_loop_ended);
  EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace quorlane::app

/*
 * Checks how commands are matched, dispatched and fed their arguments. Some tests use the
 * fixture's program table, and others build a bare shell with no managed state or a small table of
 * their own. Names must match exactly, and long reads wait on the reading worker while quick
 * commands keep being answered. Arguments are read until the first failure, and that failure is
 * the answer. Task commands run on the runtime, several at once, on a shell loop running in its
 * own thread.
 */
#include "commands/command_table.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

#include "command_fixture.hpp"
#include "support/interval_rows.hpp"

namespace quorlane::commands {
namespace {

using CommandTableTest = CommandFixture;

TEST_F(CommandTableTest, NamesMatchExactlyOrTheShellRejectsThem) {
  for (const char* name : {"Get_settings", "get_settings ", " get_settings", "get_setting",
                           "google_backup", "enterprise_enrol", ""}) {
    // Case changes, stray spaces, prefixes and the empty name all fall through to the shell's own
    // "not found" text.
    EXPECT_EQ(call(name), std::string(R"({"err":"Command )") + name + R"( not found"})") << name;
  }
  EXPECT_TRUE(call("get_settings").starts_with(R"({"ok":{)"));
}

// A read that may walk many rows leaves the loop thread at once: quick commands go on being
// answered while it waits its turn on the reading worker, which then answers it.
TEST_F(CommandTableTest, ReadsAnswerFromTheReadingWorkerWithoutHoldingTheLoop) {
  // One row starting 60 s before kNow and lasting 30 s gives last_active_ms 1773144000000 - 60000
  // + 30000 = 1773143970000.
  testing::TestRow row = testing::span_row(kNow - 60'000, 30, "Code", "Core Work");
  (void)testing::insert_row(*db().conn->lock(), row);
  std::promise<void> release;
  // Occupies the reading worker until release is set, so any read posted after it has to queue.
  reads_.post([turn = release.get_future().share()] { turn.wait(); });

  const shell::CallId id = shell_.call("get_available_devices", json::Value::object());
  shell_.drain();
  // The device list has not been answered yet: it waits behind the blocked job.
  EXPECT_FALSE(shell_.answer_of(id).has_value());
  // This command is answered while the worker is still blocked, so it does not go through the
  // worker.
  EXPECT_TRUE(call("get_current_status").starts_with(R"({"ok":{)"));

  release.set_value();
  EXPECT_EQ(wait_for(id),
            R"({"ok":[{"device_name":"test-pc","os_platform":"windows","interval_count":1,)"
            R"("last_active_ms":1773143970000}]})");
}

TEST_F(CommandTableTest, LookupComparesOnlyNamesOfTheSameLength) {
  for (const auto& entry : command_table()) {
    // Each entry is found by its own name, and every name is 8 to 33 characters long.
    EXPECT_EQ(find_command(command_table(), entry.name), &entry);
    EXPECT_GE(entry.name.size(), 8u);
    EXPECT_LE(entry.name.size(), 33u);
  }
  // "exit_ap" is 7 characters, shorter than any entry, so the lookup finds nothing.
  EXPECT_EQ(find_command(command_table(), "exit_ap"), nullptr);
}

TEST_F(CommandTableTest, CommandsWithoutArgumentsIgnoreWhateverThePayloadHolds) {
  for (const char* name : {"get_platform_info", "open_macos_accessibility_settings",
                           "get_current_status", "get_profile"}) {
    const std::string plain = call(name);
    // An array, an object with an unexpected key and a bytes payload all give the same answer as
    // an empty object.
    EXPECT_EQ(call(name, R"([1,"x"])"), plain) << name;
    EXPECT_EQ(call(name, R"({"startMs":1.5})"), plain) << name;
    EXPECT_EQ(call_bytes(name), plain) << name;
  }
}

TEST_F(CommandTableTest, FirstUnreadableArgumentIsTheAnswerAndNothingIsSaved) {
  struct Case {
    const char* command;
    const char* args;
    const char* error;
  };
  const std::int64_t rows_before = settings_rows();
  // In the first case the negative threshold is reported and autostart "yes" is never reached. In
  // the second, the missing autostart is reported.
  const Case cases[] = {
      {"save_settings", R"({"idleThresholdSeconds":-5,"autostart":"yes"})",
       "invalid args `idleThresholdSeconds` for command `save_settings`: invalid value: integer "
       "`-5`, expected u64"},
      {"save_settings", R"({"idleThresholdSeconds":5,"language":"fr"})",
       "invalid args `autostart` for command `save_settings`: command save_settings missing "
       "required key autostart"},
      {"save_settings", R"({"idleThresholdSeconds":5,"autostart":true,"palette":3})",
       "invalid args `palette` for command `save_settings`: invalid type: integer `3`, expected a "
       "string"},
      {"save_theme", R"(["dark"])",
       "invalid args `theme` for command `save_theme`: command save_theme missing required key "
       "theme"},
      {"toggle_tracking", R"({"paused":1})",
       "invalid args `paused` for command `toggle_tracking`: invalid type: integer `1`, expected "
       "a boolean"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.command, c.args), c.error) << c.args;
  EXPECT_EQ(call_bytes("save_language"),
            R"({"err":"invalid args `language` for command `save_language`: command save_language )"
            R"(expected a value for key language but the IPC call used a bytes payload"})");
  // None of the rejected calls wrote a setting or touched autostart.
  EXPECT_EQ(settings_rows(), rows_before);
  EXPECT_EQ(autostart_.writes(), 0);
}

// The shell manages no AppState here, so a command that needs it is rejected with a text telling
// the caller to manage it first.
TEST(CommandTableStateTest, CommandsNamingStateNeedItManaged) {
  shell::FakeShell shell;
  TaskRuntime tasks;
  platform::Platform platform;
  shell.set_command_handler([&](shell::CommandRequest& request) {
    return invoke_handler(request, CommandEnv{&platform, &tasks, nullptr, {}});
  });
  const auto id = shell.call("get_settings", json::Value::object());
  shell.drain();
  EXPECT_EQ(shell::frame_answer(*shell.answer_of(id)),
            R"({"err":"state not managed for field `state` on command `get_settings`. You must )"
            R"(call `.manage()` before using this command"})");
}

// Task commands: answered from the runtime, several at once, failures with the task's prefix.
Result<std::string> echo_body(CommandCall& call) {
  // Echoes text. A missing key returns the reader's error, "throw" raises an exception and "error"
  // fails with the body's own message.
  auto text = call.args().text("text");
  if (!text) return fail(std::move(text.error()));
  if (*text == "throw") throw std::runtime_error("boom");
  if (*text == "error") return fail("the body's own error");
  return std::move(*text);
}

std::atomic<int> waiting{0};
// Every call adds one and spins until two have arrived, so the test only finishes if two calls run
// at the same moment.
Result<std::string> rendezvous_body(CommandCall&) {
  // Both calls must be under way at the same time to get past this point.
  ++waiting;
  while (waiting.load() < 2) std::this_thread::yield();
  return std::string(kNullAnswer);
}

// echo and echo_task differ only in the failure prefix, so a prefix makes the command a task.
// rendezvous_task leaves out the text form, and its null answer appears unquoted.
constexpr CommandEntry kTaskTable[] = {
    {"echo", echo_body, {}, shell::AnswerForm::text},
    {"echo_task", echo_body, "Echo task failed: ", shell::AnswerForm::text},
    {"rendezvous_task", rendezvous_body, "Rendezvous task failed: "},
};

TEST(CommandTableTaskTest, TasksAnswerFromTheRuntimeWithTheirOwnTexts) {
  shell::FakeShell shell;
  // Its idle threads wait forever, so the runtime is never destroyed, as in the program.
  TaskRuntime& tasks = *new TaskRuntime;
  platform::Platform platform;
  shell.set_command_handler([&](shell::CommandRequest& request) {
    return dispatch(request, kTaskTable, CommandEnv{&platform, &tasks, nullptr, {}});
  });
  // The shell loop runs on its own thread, so wait_answer can block the test thread until a call
  // is answered.
  std::thread loop(
      [&] { (void)shell.run(shell::AppContext{}, [](shell::Shell&, shell::RunEvent) {}); });
  const auto answer = [&](const char* name, const char* args) {
    return shell::frame_answer(shell.wait_answer(shell.call(name, *json::parse_strict(args))));
  };
  // A text answer is written as a JSON string, whether its command runs at once or as a task.
  for (const char* name : {"echo", "echo_task"}) {
    EXPECT_EQ(answer(name, R"({"text":"hi"})"), R"({"ok":"hi"})");
    // Quotes, the backslash, the newline and the control character come back escaped, while the
    // accented letter comes back as raw UTF-8.
    EXPECT_EQ(answer(name, R"({"text":"say \"h\u00e9\"\n\\ \u0001"})"), R"({"ok":"say \"h)"
                                                                        "\u00e9"
                                                                        R"(\"\n\\ \u0001"})");
  }
  // Neither the body's own error nor an argument error gets the task prefix.
  EXPECT_EQ(answer("echo_task", R"({"text":"error"})"), R"({"err":"the body's own error"})");
  EXPECT_EQ(answer("echo_task", R"({})"),
            R"({"err":"invalid args `text` for command `echo_task`: command echo_task missing )"
            R"(required key text"})");
  // Only an exception gets the prefix: the text starts with it and ends with the exception's
  // message, and the middle is left unchecked.
  const std::string thrown = answer("echo_task", R"({"text":"throw"})");
  EXPECT_TRUE(thrown.starts_with(R"({"err":"Echo task failed: task )")) << thrown;
  EXPECT_TRUE(thrown.ends_with(R"( failed: boom"})")) << thrown;
  // Both calls are sent before either is awaited, so they can reach the runtime together.
  const auto first = shell.call("rendezvous_task", json::Value::object());
  const auto second = shell.call("rendezvous_task", json::Value::object());
  EXPECT_EQ(shell::frame_answer(shell.wait_answer(first)), R"({"ok":null})");
  EXPECT_EQ(shell::frame_answer(shell.wait_answer(second)), R"({"ok":null})");
  // Exit is posted onto the loop's own thread, and the join waits for run to return.
  shell.post([&] { shell.exit(0); });
  loop.join();
}

}  // namespace
}  // namespace quorlane::commands

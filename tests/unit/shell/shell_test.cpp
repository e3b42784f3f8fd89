// The rules every shell backend shares, driven through the fake: call dispatch and the
// "not found" rejection, answer framing, the hop of answers and events to the loop, the setup
// step, close requests, the exit events and answers the page wants saved as files.
#include "shell/shell.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/json_writer.hpp"
#include "platform/fakes/fake_url_opener.hpp"
#include "shell/app_context.hpp"
#include "shell/fakes/fake_shell.hpp"
#include "support/test_support.hpp"

namespace quorlane::shell {
namespace {

namespace fs = std::filesystem;

// A minimal context that sets only the window label. That is enough for run(), and the
// close-request test addresses the window by this label "main".
AppContext test_context() {
  AppContext context;
  context.window.label = "main";
  return context;
}

// The handler returns false for any command it does not serve. The shell then rejects the call
// with "Command <name> not found", quoting the name exactly as sent, so "Echo " shows that no case
// folding or trimming takes place.
TEST(ShellTest, CallsReachTheHandlerOrAreRejectedByName) {
  FakeShell shell;
  shell.set_command_handler([](CommandRequest& request) {
    if (request.command != "echo") return false;
    // The payload here is a json::Value, and dump() turns it back into JSON text. A plain string
    // answer is framed as raw JSON under "ok", which gives {"ok":{"a":1}}.
    request.responder.answer(std::get<json::Value>(request.payload).dump());
    return true;
  });
  const CallId echo = shell.call("echo", json::Value{{"a", 1}});
  const CallId unknown = shell.call("Echo ", json::Value::object());
  // Answers are queued for the loop thread. drain() runs that queue, and answer_of sees an answer
  // only after it.
  shell.drain();

  EXPECT_EQ(frame_answer(*shell.answer_of(echo)), R"({"ok":{"a":1}})");
  EXPECT_EQ(frame_answer(*shell.answer_of(unknown)), R"({"err":"Command Echo  not found"})");
}

TEST(ShellTest, WithoutHandlerEveryCallIsRejected) {
  FakeShell shell;
  const CallId id = shell.call("get_current_status");
  shell.drain();
  // With no handler installed, every call falls to the not-found rejection. The stored body is the
  // error already encoded as a JSON string, quotes included.
  EXPECT_EQ(shell.answer_of(id)->body, R"("Command get_current_status not found")");
}

TEST(ShellTest, ErrorTextsAreFramedAsJsonStrings) {
  FakeShell shell;
  // fail() builds an error result. Its quotes, newline and backslash must come out JSON-escaped
  // inside "err".
  shell.answer(7, fail("line \"one\"\nback\\slash"));
  // A successful string answer counts as JSON text, so "null" is framed as JSON null rather than
  // as the string "null".
  shell.answer(8, std::string("null"));
  // answer() called outside the loop only queues, so nothing is visible until drain() runs.
  EXPECT_FALSE(shell.answer_of(7)) << "answers reach the page only on the loop thread";
  shell.drain();
  EXPECT_EQ(frame_answer(*shell.answer_of(7)), R"({"err":"line \"one\"\nback\\slash"})");
  EXPECT_EQ(frame_answer(*shell.answer_of(8)), R"({"ok":null})");
}

// A text answer travels as it stands and becomes a JSON string only in the frame; an error keeps
// its own framing whatever form the command answers in.
TEST(ShellTest, TextAnswersAreFramedAsJsonStrings) {
  struct Case {
    Result<std::string> result;
    const char* frame;
  };
  const Case cases[] = {
      {std::string("quorlane_backup_20260310_120000.qlbak"),
       R"({"ok":"quorlane_backup_20260310_120000.qlbak"})"},
      {std::string("b\xc3\xa1o \"c\xc3\xa1o\".qlbak"),
       "{\"ok\":\"b\xc3\xa1o \\\"c\xc3\xa1o\\\".qlbak\"}"},
      {std::string("a\nb\\c\td\x01\xf0\x9f\x98\x80"),
       "{\"ok\":\"a\\nb\\\\c\\td\\u0001\xf0\x9f\x98\x80\"}"},
      {std::string(), R"({"ok":""})"},
      {std::string("{\"a\":1}"), R"({"ok":"{\"a\":1}"})"},
      {fail("no \"drive\""), R"({"err":"no \"drive\""})"},
  };
  FakeShell shell;
  CallId id = 0;
  // Ids run from 1 to 6 in case order, so the second loop can pair each answer with its case by
  // counting again.
  for (const Case& c : cases) shell.answer(++id, c.result, AnswerForm::text);
  shell.drain();
  id = 0;
  for (const Case& c : cases) {
    const Answer answer = *shell.answer_of(++id);
    // For a successful text answer the stored body is the raw text unchanged; escaping happens
    // only in frame_answer. Error cases are checked only through their frame.
    if (c.result) {
      EXPECT_EQ(answer.body, *c.result);
    }
    EXPECT_EQ(frame_answer(answer), c.frame);
  }
}

TEST(ShellTest, ResponderAnswersOnceFromAnyThread) {
  FakeShell shell;
  std::optional<Responder> kept;
  shell.set_command_handler([&](CommandRequest& request) {
    // Moving the responder out and returning true leaves the call open. The page sees nothing
    // until the kept responder answers, possibly later and from another thread.
    kept.emplace(std::move(request.responder));
    return true;
  });
  const CallId id = shell.call("task");
  shell.drain();
  EXPECT_FALSE(shell.answer_of(id));

  std::thread worker([&] {
    // The first answer wins and the second is dropped, so the body stays "1", even though both
    // were sent from a worker thread.
    kept->answer(std::string("1"));
    kept->answer(std::string("2"));
  });
  worker.join();
  shell.drain();
  EXPECT_EQ(shell.answer_of(id)->body, "1");
}

TEST(ShellTest, EventsHopToTheLoopWithNullPayload) {
  FakeShell shell;
  std::vector<std::string> seen;
  shell.set_event_listener([&](std::string_view event) { seen.emplace_back(event); });
  // emit() from another thread does not record the event at once. events() stays empty until
  // drain() delivers it on the loop, where the listener also receives it.
  std::thread worker([&] { shell.emit("activity-updated"); });
  worker.join();
  EXPECT_TRUE(shell.events().empty());
  shell.drain();
  EXPECT_EQ(shell.events(), std::vector<std::string>{"activity-updated"});
  EXPECT_EQ(seen, shell.events());
}

// A call the page wants as a file is answered by the file: its text answer, given on the worker
// that made it, is saved into the Downloads folder under the page's name made safe and numbered,
// and only the notice and a null answer reach the page. An error is answered as it is, and a JSON
// answer is no file.
TEST(ShellTest, AnAnswerSavedAsAFileGoesToTheDownloadsFolderInsteadOfThePage) {
  // HOME points at the temporary folder and no user-dirs file applies, so the Downloads folder is
  // <temp>/Downloads, which the checks at the end read.
  testing::TempDir dir;
  testing::ScopedEnv home("HOME", dir.path().string());
  testing::ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
  const std::string csv = "id,title\n1,\"a \"\"b\"\", c\"\n";
  FakeShell shell;
  shell.set_command_handler([&](CommandRequest& request) {
    if (request.command == "export") {
      // The export answers from a separate thread, joined before the handler returns, so the
      // saving path is exercised with an answer given off the loop thread.
      std::thread([&csv, responder = std::move(request.responder)]() mutable {
        responder.answer(csv, AnswerForm::text);
      }).join();
    } else if (request.command == "listing") {
      request.responder.answer(std::string(R"(["a"])"));
    } else if (request.command == "broken") {
      request.responder.answer(fail("database is locked"), AnswerForm::text);
    } else {
      return false;
    }
    return true;
  });
  struct Case {
    const char* command;
    std::optional<std::string> save_as;
    std::string frame;
    const char* event;  // the notice's payload, when there is one
  };
  // Without a save name the CSV goes to the page. Its expected frame uses the same JSON string
  // writer, so quotes and newlines are escaped exactly as the shell does it.
  const std::string csv_frame = [&] {
    std::string frame = R"({"ok":)";
    json::append_string(frame, csv);
    return frame + "}";
  }();
  // The second "report.csv" becomes "report (1).csv" because the first file now exists, and
  // "../../.profile" loses its directories and leading dot. An error is passed through without a
  // file, and a JSON answer with a save name is refused. An unknown command keeps its usual
  // rejection.
  const Case cases[] = {
      {"export", "report.csv", R"({"ok":null})", R"({"name":"report.csv"})"},
      {"export", "report.csv", R"({"ok":null})", R"({"name":"report (1).csv"})"},
      {"export", "../../.profile", R"({"ok":null})", R"({"name":"profile"})"},
      {"export", std::nullopt, csv_frame, nullptr},
      {"broken", "b.csv", R"({"err":"database is locked"})", nullptr},
      {"listing", "l.json", R"({"err":"The answer cannot be saved as a file: it is not a text"})",
       nullptr},
      {"missing", "m.csv", R"({"err":"Command missing not found"})", nullptr},
  };
  std::vector<std::string> notices;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + std::string(" ") + c.save_as.value_or("-"));
    const CallId id = shell.call(c.command, json::Value::object(), c.save_as);
    shell.drain();
    EXPECT_EQ(frame_answer(*shell.answer_of(id)), c.frame);
    if (c.event != nullptr) notices.emplace_back(c.event);
  }
  // Only saved files send a notice. Each is a "file-saved" event whose payload is {"name":...}, in
  // call order, and no other events occur.
  EXPECT_EQ(shell.event_payloads(), notices);
  EXPECT_EQ(shell.events(), std::vector<std::string>(notices.size(), "file-saved"));
  const fs::path downloads = dir.path() / "Downloads";
  for (const char* name : {"report.csv", "report (1).csv", "profile"}) {
    std::ifstream in(downloads / name, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), csv) << name;
  }
  // Exactly the three saved files are in Downloads, and the traversal name did not reach the
  // temporary folder itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(downloads), fs::directory_iterator()), 3);
  EXPECT_FALSE(fs::exists(dir.path() / ".profile"));
}

// Where the file cannot be saved, the page hears why under the name it suggested, and its call
// still ends.
TEST(ShellTest, AnAnswerThatCannotBeSavedIsNoticedAsAFailedFile) {
  // With HOME unset, no Downloads folder can be found. The call still ends with a null answer, and
  // the failure reaches the page as a "file-save-failed" event carrying the suggested name and the
  // error text.
  testing::ScopedEnv home("HOME", std::nullopt);
  FakeShell shell;
  shell.set_command_handler([](CommandRequest& request) {
    request.responder.answer(std::string("a,b\n"), AnswerForm::text);
    return true;
  });
  const CallId id = shell.call("export", json::Value::object(), "report.csv");
  shell.drain();
  EXPECT_EQ(frame_answer(*shell.answer_of(id)), R"({"ok":null})");
  EXPECT_EQ(shell.events(), std::vector<std::string>{"file-save-failed"});
  EXPECT_EQ(shell.event_payloads(),
            std::vector<std::string>{R"({"name":"report.csv","error":"Cannot find the Downloads )"
                                     R"(folder: HOME is not set"})"});
}

// A file the page made itself (the overview's picture) comes as its bytes in base64 and is saved
// as a text answer saved as a file is: byte for byte, under the page's name made safe and
// numbered, and the page hears the notice and a null answer. A call that is not such a file is
// refused and nothing is written.
TEST(ShellTest, AFileThePageMadeIsSavedFromItsBytes) {
  testing::TempDir dir;
  testing::ScopedEnv home("HOME", dir.path().string());
  testing::ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
  // Ten bytes that include a NUL and 0xff. The test pairs them with the base64 of the first two
  // cases, so the save must be byte-exact rather than text-based.
  const std::string picture("\x89PNG\r\n\x1a\n\0\xff", 10);
  const std::string not_base64 =
      R"({"err":"invalid args `base64` for command `save_file`: expected base64 text"})";
  const std::string not_a_string =
      R"({"err":"invalid args `base64` for command `save_file`: expected a string"})";
  struct Case {
    json::Value args;
    std::optional<std::string> save_as;
    std::string frame;
    const char* saved;  // the file's name, when it is saved
    std::string content;
  };
  // Base64 must be well formed: a length that is a multiple of four ("QUJ"), only alphabet
  // characters ("QUJ!"), padding only at the end and at most two of it ("QQ=A", "Q==="), and no
  // trailing newline. Empty base64 saves an empty file. A missing or non-string field is "expected
  // a string", and a missing saveAs is refused.
  const Case cases[] = {
      {{{"base64", "iVBORw0KGgoA/w=="}}, "picture.png", R"({"ok":null})", "picture.png", picture},
      {{{"base64", "iVBORw0KGgoA/w=="}},
       "picture.png",
       R"({"ok":null})",
       "picture (1).png",
       picture},
      {{{"base64", "QUI="}}, "../ab.txt", R"({"ok":null})", "ab.txt", "AB"},
      {{{"base64", ""}}, "empty.png", R"({"ok":null})", "empty.png", ""},
      {{{"base64", "QUJD"}},
       std::nullopt,
       R"({"err":"command `save_file` needs the file's name in `saveAs`"})",
       nullptr,
       ""},
      {json::Value::object(), "x.png", not_a_string, nullptr, ""},
      {{{"base64", 5}}, "x.png", not_a_string, nullptr, ""},
      {{{"base64", "QUJ"}}, "x.png", not_base64, nullptr, ""},
      {{{"base64", "QUJ!"}}, "x.png", not_base64, nullptr, ""},
      {{{"base64", "QQ=A"}}, "x.png", not_base64, nullptr, ""},
      {{{"base64", "Q==="}}, "x.png", not_base64, nullptr, ""},
      {{{"base64", "QUJDRA=\n"}}, "x.png", not_base64, nullptr, ""},
  };
  FakeShell shell;
  // save_file is the shell's own command. This handler fails the test if it is ever reached, which
  // proves the call never goes to the command table.
  shell.set_command_handler([](CommandRequest&) -> bool {
    ADD_FAILURE() << "the command table never sees the shell's own command";
    return false;
  });
  std::vector<std::string> notices;
  std::map<std::string, std::string> expected;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.dump() + " " + c.save_as.value_or("-"));
    const CallId id = shell.call("save_file", c.args, c.save_as);
    shell.drain();
    EXPECT_EQ(frame_answer(*shell.answer_of(id)), c.frame);
    // Refused calls write nothing and send no notice, so only saved cases add to the expected
    // notices and files.
    if (c.saved == nullptr) continue;
    notices.push_back(std::string(R"({"name":")") + c.saved + R"("})");
    expected[c.saved] = c.content;
  }
  EXPECT_EQ(shell.event_payloads(), notices);
  std::map<std::string, std::string> found;
  for (const auto& entry : fs::directory_iterator(dir.path() / "Downloads")) {
    std::ifstream in(entry.path(), std::ios::binary);
    found[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
  }
  // Downloads must hold exactly the saved files, byte for byte, and nothing from the refused
  // calls.
  EXPECT_EQ(found, expected);
}

TEST(ShellTest, OpenUrlIsTheShellsOwnCommand) {
  struct Case {
    json::Value args;
    std::string frame;
    std::vector<std::string> opened;
  };
  // open_url under the "plugin:opener|" prefix is answered by the shell. https and mailto URLs go
  // to the opener, and extra arguments such as "with" are ignored. A file: URL is refused with
  // nothing opened, and an absent or non-string url is an argument error.
  const Case cases[] = {
      {{{"url", "https://example.com"}}, R"({"ok":null})", {"https://example.com"}},
      {{{"url", "mailto:a@example.com"}, {"with", nullptr}},
       R"({"ok":null})",
       {"mailto:a@example.com"}},
      {{{"url", "file:///etc/passwd"}},
       R"({"err":"Not allowed to open URL: file:///etc/passwd"})",
       {}},
      {json::Value::object(),
       R"({"err":"invalid args `url` for command `open_url`: expected a string"})",
       {}},
      {{{"url", 5}},
       R"({"err":"invalid args `url` for command `open_url`: expected a string"})",
       {}},
  };
  // A fresh shell and opener for each case, so opened() lists only that case's URL.
  for (const auto& c : cases) {
    FakeShell shell;
    platform::FakeUrlOpener opener;
    shell.set_url_opener(&opener);
    shell.set_command_handler([](CommandRequest&) -> bool {
      ADD_FAILURE() << "the command table never sees the shell's own command";
      return false;
    });
    const CallId id = shell.call("plugin:opener|open_url", c.args);
    shell.drain();
    EXPECT_EQ(frame_answer(*shell.answer_of(id)), c.frame) << c.args.dump();
    EXPECT_EQ(opener.opened(), c.opened) << c.args.dump();
  }
}

TEST(ShellTest, NavigationStaysOnThePageLinksGoToTheOpener) {
  struct Case {
    const char* url;
    bool new_window;
    Navigation expected;
    bool opened;
  };
  constexpr auto kLoad = Navigation::kLoad;
  constexpr auto kRefuse = Navigation::kRefuse;
  const Case cases[] = {
      {"quorlane://app/index.html", false, kLoad, false},
      {"quorlane://app/index.html#reports", false, kLoad, false},
      {"quorlane://app/index.html", true, kRefuse, false},
      {"quorlane://app.example.com/", false, kRefuse, false},
      {"quorlane://other/index.html", false, kRefuse, false},
      {"https://example.com/", false, kRefuse, true},
      {"https://example.com/", true, kRefuse, true},
      {"HTTP://example.com/", true, kRefuse, true},
      {"mailto:a@example.com", true, kRefuse, true},
      {"tel:+15550100", false, kRefuse, true},
      {"file:///etc/passwd", false, kRefuse, false},
      {"about:blank", false, kRefuse, false},
      {"javascript:alert(1)", true, kRefuse, false},
      {"data:text/html,<p>x</p>", false, kRefuse, false},
      {"ftp://example.com/x", true, kRefuse, false},
      // The page's own files are written by the program, never downloaded by the window.
      {"blob:quorlane://app/0b7c4c1e-1d2a-4f0e-9d55-5a6f0c2b7e10", false, kRefuse, false},
      {"blob:quorlane://app/0b7c4c1e-1d2a-4f0e-9d55-5a6f0c2b7e10", true, kRefuse, false},
      {"blob:quorlane://app/", false, kRefuse, false},
      {"blob:https://example.com/0b7c4c1e-1d2a-4f0e-9d55-5a6f0c2b7e10", false, kRefuse, false},
      {"blob:null/0b7c4c1e-1d2a-4f0e-9d55-5a6f0c2b7e10", true, kRefuse, false},
  };
  for (const auto& c : cases) {
    FakeShell shell;
    platform::FakeUrlOpener opener;
    shell.set_url_opener(&opener);
    EXPECT_EQ(shell.navigate(c.url, c.new_window), c.expected) << c.url;
    // Each case opens at most one URL, so the size tells whether the link was handed to the
    // opener.
    EXPECT_EQ(opener.opened().size(), c.opened ? 1U : 0U) << c.url;
  }
}

// The page names a file the user chose; only a file of the last choice, by its whole name, is
// found: never another path that merely ends the same way, nor one of an earlier choice.
TEST(ShellTest, AChosenFileIsFoundByItsWholeNameInTheLastChoiceOnly) {
  FakeShell shell;
  // Before any choice has been made, no name is found.
  EXPECT_EQ(shell.chosen_file("b.qlbak"), std::nullopt) << "nothing chosen yet";
  shell.choose_files({"/home/u/Tải về/old.qlbak"});
  // The second choice replaces the first, so the file from the earlier choice is no longer found.
  shell.choose_files({"/home/u/Tải về/sao lưu (1).qlbak", "/tmp/b.qlbak"});
  // A name must equal a chosen path's whole file name, with case respected. A bare suffix, a
  // partial path, a full path or an empty name never matches, even when a chosen path ends with
  // it.
  const struct {
    const char* name;
    std::optional<fs::path> found;
  } cases[] = {
      {"sao lưu (1).qlbak", fs::path("/home/u/Tải về/sao lưu (1).qlbak")},
      {"b.qlbak", fs::path("/tmp/b.qlbak")},
      {"old.qlbak", std::nullopt},
      {"qlbak", std::nullopt},
      {"B.qlbak", std::nullopt},
      {"tmp/b.qlbak", std::nullopt},
      {"/tmp/b.qlbak", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(shell.chosen_file(c.name), c.found) << c.name;
}

// Managed objects are kept by their type. Asking for a type that was never managed gives null, and
// managing a second object of the same type is fatal, with a message containing "already being
// managed".
TEST(ShellTest, ManagedStateIsFoundByType) {
  FakeShell shell;
  shell.manage(std::make_shared<int>(42));
  ASSERT_NE(shell.state<int>(), nullptr);
  EXPECT_EQ(*shell.state<int>(), 42);
  EXPECT_EQ(shell.state<double>(), nullptr);
  // EXPECT_DEATH runs the duplicate manage() in a child process, so the abort does not end this
  // test.
  EXPECT_DEATH(shell.manage(std::make_shared<int>(1)), "already being managed");
}

TEST(ShellTest, ExitReportsRequestedThenExitAndReturnsTheCode) {
  FakeShell shell;
  std::vector<RunEvent> seen;
  // Setup runs before the loop. post() queues the exit for the loop, so exit(3) is called from
  // inside the running loop.
  shell.set_setup([](Shell& app) -> Result<void> {
    app.post([&app] { app.exit(3); });
    return {};
  });
  const AppContext context = test_context();
  // run() reports ExitRequested and then Exit to the callback and returns the code passed to
  // exit().
  const int code = shell.run(context, [&](Shell&, RunEvent event) { seen.push_back(event); });
  EXPECT_EQ(code, 3);
  EXPECT_EQ(seen, (std::vector<RunEvent>{RunEvent::ExitRequested, RunEvent::Exit}));
  // The shell keeps the address of the context it was given, not a copy, so the context must
  // outlive the shell's use of it.
  EXPECT_EQ(shell.context(), &context);
}

// A failed setup prints "Failed to setup app: <error>" to stderr and returns 101. The loop is
// never entered, so the task posted during setup never runs.
TEST(ShellTest, FailedSetupIsFatalWithoutRunningTheLoop) {
  FakeShell shell;
  bool loop_ran = false;
  shell.set_setup([&](Shell& app) -> Result<void> {
    app.post([&] { loop_ran = true; });
    return fail("no tray");
  });
  ::testing::internal::CaptureStderr();
  // A null run-event callback is accepted.
  const int code = shell.run(test_context(), nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Failed to setup app: no tray\n");
  EXPECT_EQ(code, 101);
  EXPECT_FALSE(loop_ran);
}

TEST(ShellTest, ExitWithoutLoopEndsTheProcessThroughTheBackend) {
  FakeShell shell;
  // exit() with no running loop goes straight to the backend's termination, which the fake records
  // instead of ending the test process.
  shell.exit(0);
  EXPECT_EQ(shell.terminated_with(), 0);
}

TEST(ShellTest, PreventedCloseKeepsTheWindowAnUnpreventedOneExits) {
  FakeShell shell;
  std::vector<RunEvent> seen;
  int handled = 0;
  shell.set_setup([&](Shell& app) -> Result<void> {
    app.on_close_requested("main", [&](CloseRequest& request) {
      // Only the first close request is prevented; the handler runs again for the second one.
      if (++handled == 1) request.prevent();
    });
    app.post([&] {
      // A prevented close returns false and leaves the window in place. The unprevented second
      // close returns true, and the run then ends with code 0 and the same two exit events.
      EXPECT_FALSE(shell.request_close("main"));
      EXPECT_TRUE(shell.window("main"));
      EXPECT_TRUE(shell.request_close("main"));
    });
    return {};
  });
  EXPECT_EQ(shell.run(test_context(), [&](Shell&, RunEvent event) { seen.push_back(event); }), 0);
  EXPECT_EQ(handled, 2);
  EXPECT_EQ(seen, (std::vector<RunEvent>{RunEvent::ExitRequested, RunEvent::Exit}));
}

}  // namespace
}  // namespace quorlane::shell

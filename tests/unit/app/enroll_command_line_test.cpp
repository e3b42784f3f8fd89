/*
 * Tests how a command line is sorted into starting the program, an enrolment or a usage error, and
 * what run_enroll_command_line prints and returns. The parsing test compares each parsed field
 * case by case. The outcome tests write into a temporary configuration directory with fresh output
 * streams, either against an unreachable port or against a fake server whose scripted reply
 * changes per case, so that escaping of server texts and refusal of badly encoded typed texts can
 * be seen in the exact text written to out and err.
 */
#include "app/enroll_command_line.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "support/fake_http_server.hpp"
#include "support/test_support.hpp"

namespace quorlane::app {
namespace {

// The usage line closing every message about the enroll subcommand; the older --enroll form has
// its own usage text.
constexpr const char* kOptionUsage =
    "Usage: quorlane enroll --server <url> [--token <tok>] [--name <device>] [--org <org>] "
    "[--allow-pause]";

TEST(EnrollCommandLineTest, RecognitionAndParsing) {
  using Args = std::vector<std::string>;
  struct Case {
    Args args;
    std::string usage;  // the message, when the line cannot be carried out
    enterprise::EnrollmentRequest request;
  };
  // The same message whether --server is absent, has no value after it, or is only spaces and
  // tabs.
  const std::string missing = std::string("Missing --server <url>. ") + kOptionUsage;
  // The cases show these rules. A capitalised "Enroll" is not recognised. A repeated -s keeps the
  // last value, untrimmed. --server takes "--token" as its value, which leaves 'x' unknown. A
  // value starting with a dash, such as "-pc", is still taken. With --enroll, three positionals
  // are required, a fourth counts as allow-pause only when it is "true" or "--allow-pause", later
  // extras are ignored, and empty strings pass.
  const Case cases[] = {
      {{"q", "Enroll", "--server", "s"}, "", {}},
      {{"q", "enroll"}, missing, {}},
      {{"q", "enroll", "--server"}, missing, {}},
      {{"q", "enroll", "-s", " \t "}, missing, {}},
      {{"q", "enroll", "-s", "a", "-s", " b/ "}, "", {" b/ ", {}, {}, {}, false}},
      {{"q", "enroll", "--server", "--token", "x"},
       std::string("Unknown option 'x'. ") + kOptionUsage,
       {}},
      {{"q", "enroll", "--allow-pause", "--device", "-pc", "-s", "u", "-t", "tok", "-o", "Org"},
       "",
       {"u", "tok", "-pc", "Org", true}},
      {{"q", "enroll", "-s", "u", "--help"},
       std::string("Unknown option '--help'. ") + kOptionUsage,
       {}},
      {{"q", "--enroll", "u", "t"},
       "Usage: quorlane --enroll <server_url> <employee_token> <organization_name> [--allow-pause]",
       {}},
      {{"q", "--enroll", "u", "t", "o"}, "", {"u", "t", {}, "o", false}},
      {{"q", "--enroll", "u", "t", "o", "yes"}, "", {"u", "t", {}, "o", false}},
      {{"q", "--enroll", "u", "t", "o", "true", "x"}, "", {"u", "t", {}, "o", true}},
      {{"q", "--enroll", "", "", "", "--allow-pause"}, "", {"", "", {}, "", true}},
  };
  for (const auto& c : cases) {
    const CommandLine line = parse_command_line(c.args);
    // A label for failure messages: the second argument and the argument count.
    const std::string where =
        c.args.size() > 1 ? c.args[1] + " #" + std::to_string(c.args.size()) : "";
    if (c.args[1] == "Enroll") {
      EXPECT_TRUE(std::holds_alternative<StartProgram>(line));
    } else if (!c.usage.empty()) {
      ASSERT_TRUE(std::holds_alternative<EnrollUsageError>(line)) << where;
      EXPECT_EQ(std::get<EnrollUsageError>(line).message, c.usage);
    } else {
      ASSERT_TRUE(std::holds_alternative<EnrollCommand>(line)) << where;
      const auto& got = std::get<EnrollCommand>(line).request;
      EXPECT_EQ(got.server_url, c.request.server_url);
      EXPECT_EQ(got.token, c.request.token);
      EXPECT_EQ(got.device_name, c.request.device_name);
      EXPECT_EQ(got.organization_name, c.request.organization_name);
      EXPECT_EQ(got.allow_pause, c.request.allow_pause);
    }
  }
  // A bare program name, with no arguments at all, also starts the program.
  EXPECT_TRUE(
      std::holds_alternative<StartProgram>(parse_command_line(std::vector<std::string>{"q"})));
}

TEST(EnrollCommandLineTest, ReportsOutcome) {
  testing::TempDir dir;
  const enterprise::ConfigPlaces places{std::nullopt, std::nullopt, dir.path(), std::nullopt};
  std::ostringstream out;
  std::ostringstream err;
  const std::vector<std::string> args{"q",  "enroll",      "-s", " http://127.0.0.1:1/ ",
                                      "-t", "secret-token"};
  // With a token given, this succeeds even though port 1 cannot be reached. The URL is printed
  // with its spaces, and the token keeps only its first and last three characters.
  EXPECT_EQ(run_enroll_command_line(args, places, out, err), 0);
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(out.str(), "Enterprise configuration saved successfully to: " +
                           (dir.path() / "Quorlane" / "enterprise.json").string() +
                           "\nOrganization: Enterprise Organization\n"
                           "Server URL:  http://127.0.0.1:1/ \nDevice Token: sec***ken\n");
  // Only out is cleared; err is still empty from the first run.
  out.str("");
  const std::vector<std::string> failing{"q", "enroll", "-s", "http://127.0.0.1:1"};
  EXPECT_EQ(run_enroll_command_line(failing, places, out, err), 1);
  EXPECT_TRUE(
      err.str().starts_with("Failed to enroll enterprise: Failed to reach enrollment server "
                            "http://127.0.0.1:1/api/v1/enrollment/register: "))
      << err.str();
  EXPECT_EQ(out.str(), "");
  // A line that is no enrolment gives no exit code, leaving the caller to go on.
  EXPECT_EQ(run_enroll_command_line(std::vector<std::string>{"q", "run"}, places, out, err),
            std::nullopt);
}

// Texts from the server reach the terminal with their control characters escaped, and a typed
// text the configuration file could not hold ends the enrolment before anything is sent.
TEST(EnrollCommandLineTest, ServerTextsAreEscapedAndBadTypedTextsRefused) {
  testing::TempDir dir;
  const enterprise::ConfigPlaces places{std::nullopt, std::nullopt, dir.path(), std::nullopt};
  testing::FakeHttpServer server;
  const struct {
    std::vector<std::string> extra;  // arguments after the server
    std::string reply;
    int code;
    std::string out;  // the "Organization:" line, when it succeeds
    std::string err;
  } cases[] = {
      {{},
       R"({"success":false,"error":"\u001b[2J\u001b]0;owned\u0007"})",
       1,
       "",
       "Failed to enroll enterprise: \\u001B[2J\\u001B]0;owned\\u0007\n"},
      {{},
       R"({"success":true,"token":"tok-1234","organization_name":"Ac\u009bme\r\n"})",
       0,
       "Organization: Ac\\u009Bme\\u000D\\u000A\n",
       ""},
      {{"--token",
        "abc\xFF\xFE"
        "def"},
       "",
       1,
       "",
       "Failed to enroll enterprise: The employee token is not valid UTF-8\n"},
      {{"--org", "Org\xC3"},
       "",
       1,
       "",
       "Failed to enroll enterprise: The organization name is not valid UTF-8\n"},
  };
  for (const auto& c : cases) {
    // Each case installs its own reply before running, so the server answers with that case's
    // text.
    server.set_script([reply = c.reply](const testing::RecordedRequest&, httplib::Response& res) {
      res.status = 200;
      res.set_content(reply, "application/json");
    });
    // The server URL comes first, and each case's extra arguments follow it.
    std::vector<std::string> args{"q", "enroll", "-s", server.base_url()};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(run_enroll_command_line(args, places, out, err), c.code) << c.reply;
    EXPECT_EQ(err.str(), c.err);
    // Output is checked only on success; it holds just the escaped "Organization:" line.
    if (c.code == 0) {
      EXPECT_NE(out.str().find(c.out), std::string::npos) << out.str();
    }
  }
  // Only the two cases without a typed fault reached the server.
  EXPECT_EQ(server.requests().size(), 2u);
}

}  // namespace
}  // namespace quorlane::app

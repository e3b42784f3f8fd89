// Commands as the page posts them, read from JavaScript values: string arguments are taken as
// they are, everything else as its JSON, and what is not a command is refused.
#include "shell/gtk/script_message.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace quorlane::shell::gtk {
namespace {

struct Unref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

class ScriptMessageTest : public ::testing::Test {
 protected:
  std::optional<ScriptMessage> read(const std::string& script) {
    const std::unique_ptr<JSCValue, Unref> value(
        jsc_context_evaluate(context_.get(), script.c_str(), -1));
    return read_script_message(value.get());
  }

  std::unique_ptr<JSCContext, Unref> context_{jsc_context_new()};
};

TEST_F(ScriptMessageTest, ReadsTheNameAndEveryArgument) {
  const auto message = read(R"js(({cmd: 'import_backup_data', args: {
      jsonContent: '{"intervals":[{"window_title":"a \\"b\\"\\n"}]}',
      title: 'Tiếng Việt ✓', n: 5, flag: true, nothing: null, gone: undefined, list: [1, 'x'],
      nested: {k: 'v'}, fn() {}}}))js");
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->name, "import_backup_data");
  EXPECT_EQ(message->args.dump(),
            R"({"jsonContent":"{\"intervals\":[{\"window_title\":\"a \\\"b\\\"\\n\"}]}",)"
            R"("title":"Tiếng Việt ✓","n":5,"flag":true,"nothing":null,"list":[1,"x"],)"
            R"("nested":{"k":"v"}})");
}

TEST_F(ScriptMessageTest, MissingArgumentsAreAnEmptyObjectAndOtherArgumentsAreKept) {
  const struct {
    const char* script;
    const char* args;
  } cases[] = {
      {"({cmd: 'get_devices'})", "{}"},           {"({cmd: 'get_devices', args: undefined})", "{}"},
      {"({cmd: 'x', args: null})", "null"},       {"({cmd: 'x', args: [1, 2]})", "[1,2]"},
      {"({cmd: 'x', args: 'text'})", "\"text\""},
  };
  for (const auto& c : cases) {
    const auto message = read(c.script);
    ASSERT_TRUE(message.has_value()) << c.script;
    EXPECT_EQ(message->args.dump(), c.args) << c.script;
  }
}

// The file name a call's answer is to be saved under is taken as it is (made safe where the file
// is made); a call without one is answered to the page.
TEST_F(ScriptMessageTest, TheFileNameOfASavedAnswerIsTakenAsItIs) {
  const struct {
    const char* script;
    std::optional<std::string> save_as;
  } cases[] = {
      {"({cmd: 'export_csv_data', args: {}, saveAs: 'quorlane_export_2026-03-10.csv'})",
       "quorlane_export_2026-03-10.csv"},
      {"({cmd: 'export_csv_data', args: {}, saveAs: '../../b\u00e1o c\u00e1o.csv'})",
       "../../b\xc3\xa1o c\xc3\xa1o.csv"},
      {"({cmd: 'export_csv_data', args: {}, saveAs: ''})", ""},
      {"({cmd: 'export_csv_data', args: {}})", std::nullopt},
      {"({cmd: 'export_csv_data', args: {}, saveAs: undefined})", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto message = read(c.script);
    ASSERT_TRUE(message.has_value()) << c.script;
    EXPECT_EQ(message->save_as, c.save_as) << c.script;
  }
}

TEST_F(ScriptMessageTest, WhatIsNotACommandIsRefused) {
  for (const char* script :
       {"42", "'get_devices'", "null", "[1, 2]", "({args: {}})", "({cmd: 5})", "({cmd: null})",
        "({cmd: 'export_csv_data', saveAs: null})", "({cmd: 'export_csv_data', saveAs: 1})",
        "({cmd: 'export_csv_data', saveAs: ['a.csv']})"}) {
    EXPECT_FALSE(read(script).has_value()) << script;
  }
}

}  // namespace
}  // namespace quorlane::shell::gtk

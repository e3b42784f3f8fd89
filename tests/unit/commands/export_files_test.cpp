// Both exports as the program's window asks for them, saved as files by the program: through the
// program's table (the CSV on the reading worker, the backup as a task), each file holds exactly
// the text the command answers when it is not saved, under the page's name numbered as a download
// is, in the Downloads folder and nowhere else; the page hears each file's name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "command_fixture.hpp"
#include "common/json_reader.hpp"
#include "support/interval_rows.hpp"

namespace quorlane::commands {
namespace {

namespace fs = std::filesystem;

class ExportFilesTest : public CommandFixture {
 protected:
  ExportFilesTest() {
    for (int i = 0; i < 40; ++i) {
      testing::TestRow row = testing::span_row(kNow - 7'200'000 + (std::int64_t{i} * 60'000), 30,
                                               i % 2 ? "Code" : "Ed\"it,or", "Core Work");
      row.window_title = "\"q\", x\r\ny\t\x02 Vi\u1ec7t \U0001F600";
      testing::insert_row(*db().conn->lock(), row);
    }
  }

  // The saved call's answer, once it has come.
  std::string save(std::string_view command, std::string_view args, const std::string& name) {
    auto payload = json::parse_strict(args);
    EXPECT_TRUE(payload) << args;
    return wait_for(shell_.call(std::string(command), std::move(*payload), name));
  }

  static std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  testing::TempDir home_;
  testing::ScopedEnv home_env_{"HOME", home_.path().string()};
  testing::ScopedEnv config_env_{"XDG_CONFIG_HOME", std::nullopt};
};

TEST_F(ExportFilesTest, EachExportSavesTheTextItAnswersUnderTheNumberedName) {
  struct Case {
    const char* command;
    const char* args;
    const char* suggested;
    const char* numbered;
  };
  const Case cases[] = {
      {"export_csv_data", "{}", "quorlane_export_2026-03-10.csv",
       "quorlane_export_2026-03-10 (1).csv"},
      {"export_backup_data", R"({"startMs":null,"endMs":null})",
       "quorlane_backup_20260310_120000.qlbak", "quorlane_backup_20260310_120000 (1).qlbak"},
  };
  const fs::path downloads = home_.path() / "Downloads";
  std::vector<std::string> notices;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const auto answered = json::parse_strict(call(c.command, c.args));
    ASSERT_TRUE(answered);
    const std::string text = answered->at("ok").get<std::string>();
    ASSERT_GT(text.size(), 1000U);
    for (const char* name : {c.suggested, c.numbered}) {
      EXPECT_EQ(save(c.command, c.args, c.suggested), R"({"ok":null})");
      EXPECT_EQ(read_text(downloads / name), text) << name;
      notices.push_back(std::string(R"({"name":")") + name + "\"}");
    }
  }
  EXPECT_EQ(shell_.event_payloads(), notices);
  EXPECT_EQ(std::distance(fs::directory_iterator(downloads), fs::directory_iterator()), 4);
}

// A failed export saves nothing and rejects the call with its own text, as when it is not saved.
TEST_F(ExportFilesTest, AFailedExportSavesNothing) {
  const std::string args = R"({"startMs":1.5})";
  const std::string rejected = call("export_backup_data", args);
  ASSERT_TRUE(rejected.starts_with(R"({"err":"invalid args `startMs`)")) << rejected;
  EXPECT_EQ(save("export_backup_data", args, "b.qlbak"), rejected);
  EXPECT_FALSE(fs::exists(home_.path() / "Downloads"));
  EXPECT_TRUE(shell_.events().empty());
}

}  // namespace
}  // namespace quorlane::commands

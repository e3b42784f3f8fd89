// The backup commands through the program's table on the task runtime, with a running shell loop:
// answers come from runtime threads once the work is done.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "backup/backup_export.hpp"
#include "backup/backup_import.hpp"
#include "command_fixture.hpp"
#include "commands/backup_pieces.hpp"
#include "common/json_reader.hpp"
#include "common/json_writer.hpp"
#include "support/interval_rows.hpp"

namespace quorlane::commands {
namespace {

// Encodes the text as a JSON string literal with its quotes and escapes, to build the expected
// {"ok":...} and {"err":...} frames.
std::string json_string(std::string_view text) {
  std::string out;
  json::append_string(out, text);
  return out;
}

// Each fixture instance shares one task runtime and runs its own shell loop, so calls made on the
// test thread are answered from other threads.
class BackupCommandsTest : public CommandFixture {
 protected:
  BackupCommandsTest() {
    // Each request goes to invoke_handler with the fixture's platform and the shared runtime.
    shell_.set_command_handler([this](shell::CommandRequest& request) {
      return invoke_handler(request, CommandEnv{&platform_, &runtime(), nullptr, {}});
    });
    // The loop runs on its own thread, and the wait calls on the test thread block until it
    // delivers answers. Run events are ignored.
    loop_ = std::thread(
        [this] { (void)shell_.run(shell::AppContext{}, [](shell::Shell&, shell::RunEvent) {}); });
  }
  // exit is posted so it runs on the loop thread. The join is needed, because destroying a
  // joinable std::thread calls std::terminate.
  ~BackupCommandsTest() override {
    shell_.post([this] { shell_.exit(0); });
    loop_.join();
  }

  // Idle runtime threads wait forever, so the runtime lives as long as the process, as in the
  // program.
  static TaskRuntime& runtime() {
    // The function-local static binds the reference once, so every test uses the same runtime.
    static TaskRuntime& tasks = *new TaskRuntime;
    return tasks;
  }

  // Returns the call id without waiting, so a test can keep several calls open at once.
  shell::CallId start(std::string_view command, std::string_view args) {
    auto payload = json::parse_strict(args);
    EXPECT_TRUE(payload) << args;
    return shell_.call(std::string(command), std::move(*payload));
  }
  // Waits for the call, then frames the answer as the JSON text the page receives.
  std::string answer(std::string_view command, std::string_view args) {
    return shell::frame_answer(shell_.wait_answer(start(command, args)));
  }
  // The row is inserted while the connection lock is held, with a fixed app and category.
  void add_row(std::int64_t start_ms, std::int64_t seconds) {
    testing::insert_row(*db().conn->lock(),
                        testing::span_row(start_ms, seconds, "Editor", "Core Work"));
  }

  std::thread loop_;
};

TEST_F(BackupCommandsTest, ExportAnswersTheBackupTextAsOneString) {
  // The rows are one hour apart, so a window that starts at kNow - 3'600'000 holds only the later
  // row. The ASSERT_NE makes sure the window case really differs from the whole export.
  add_row(kNow - 7'200'000, 60);
  add_row(kNow - 3'600'000, 60);
  const auto whole = backup::export_backup_json(db(), std::nullopt, std::nullopt);
  const auto window = backup::export_backup_json(db(), kNow - 3'600'000, kNow);
  ASSERT_TRUE(whole && window);
  ASSERT_NE(*whole, *window);
  struct Case {
    const char* args;
    const std::string& text;
  };
  // Null bounds, missing bounds and a start with no end all give the whole export. Only a start
  // and an end together give the window.
  const Case cases[] = {
      {R"({"startMs":null,"endMs":null})", *whole},
      {R"({})", *whole},
      {R"({"startMs":1773140400000})", *whole},
      {R"({"startMs":1773140400000,"endMs":1773144000000})", *window},
  };
  for (const Case& c : cases) {
    // The export text arrives as one JSON string inside the ok frame.
    EXPECT_EQ(answer("export_backup_data", c.args), R"({"ok":)" + json_string(c.text) + "}")
        << c.args;
  }
  // The window gets the text as it stands: no escaped copy is made on the way.
  const shell::Answer delivered = shell_.wait_answer(start("export_backup_data", "{}"));
  // The raw answer has the text form and carries the export unchanged. It is escaped only when it
  // is framed.
  EXPECT_EQ(delivered.form, shell::AnswerForm::text);
  EXPECT_EQ(delivered.body, *whole);
}

TEST_F(BackupCommandsTest, ImportAnswersItsResultOrTheBodysOwnText) {
  // Importing the export of an existing row finds that row already stored, so it counts as a
  // skipped duplicate with no day recalculated.
  add_row(kNow - 7'200'000, 60);
  const auto text = backup::export_backup_json(db(), std::nullopt, std::nullopt);
  ASSERT_TRUE(text);
  const std::string args = R"({"jsonContent":)" + json_string(*text) + "}";
  EXPECT_EQ(answer("import_backup_data", args),
            R"({"ok":{"total_records":1,"imported_count":0,"skipped_duplicates":1,)"
            R"("days_recalculated":0}})");
  EXPECT_EQ(answer("import_backup_data", R"({"jsonContent":"[]"})"),
            R"({"ok":{"total_records":0,"imported_count":0,"skipped_duplicates":0,)"
            R"("days_recalculated":0}})");
  // An object holding only metadata gets the backup-format error text.
  EXPECT_EQ(answer("import_backup_data", R"({"jsonContent":"{\"metadata\":{}}"})"),
            R"({"err":"Dữ liệu sao lưu không đúng định dạng JSON hợp lệ"})");
}

// In the program's window the page names the file the user chose and the program reads it: a name
// the chooser did not give, a file over the import ceiling and one that is gone are refused before
// any row is written.
TEST_F(BackupCommandsTest, AChosenFileIsImportedByTheProgramUnderTheCeiling) {
  const testing::TempDir dir;
  const std::string backup =
      R"([{"start_time":1773133200000,"end_time":1773133260000,"duration_seconds":60,)"
      R"("process_name":"code","app_name":"Code","window_title":"a.cpp","category":"Core Work",)"
      R"("is_idle":false}])";
  // The name holds a non-ASCII character. A second name is offered to the chooser but never
  // written to disk.
  const std::filesystem::path chosen = dir.path() / "sao lưu.qlbak";
  std::ofstream(chosen, std::ios::binary) << backup;
  shell_.choose_files({chosen, dir.path() / "gone.qlbak"});
  const std::string imported =
      R"({"ok":{"total_records":1,"imported_count":1,"skipped_duplicates":0,)"
      R"("days_recalculated":1}})";
  // The ceiling in the message is one byte below the file's size, which is the ceiling set for
  // that case.
  const std::string too_large = R"({"err":"The backup file is larger than the import limit of )" +
                                std::to_string(backup.size() - 1) + R"( bytes"})";
  const struct {
    const char* args;
    std::uint64_t ceiling;
    std::string answer;
  } refused[] = {
      {R"({"fileName":"other.qlbak"})", kImportCeilingBytes,
       R"({"err":"The file other.qlbak was not chosen in the program's file chooser"})"},
      {R"({"fileName":"sao lưu.qlbak"})", backup.size() - 1, too_large},
      {R"({"fileName":"gone.qlbak"})", kImportCeilingBytes,
       R"({"err":"Dữ liệu sao lưu không đúng định dạng JSON hợp lệ"})"},
      {R"({})", kImportCeilingBytes,
       R"({"err":"invalid args `fileName` for command `import_chosen_backup`: command )"
       R"(import_chosen_backup missing required key fileName"})"},
  };
  // Each refusal leaves the table empty, so nothing is written before the check fails.
  for (const auto& c : refused) {
    set_import_ceiling(c.ceiling);
    EXPECT_EQ(answer("import_chosen_backup", c.args), c.answer) << c.args;
    EXPECT_EQ(store_.query_int("SELECT COUNT(*) FROM activity_intervals"), 0) << c.args;
  }
  // A ceiling equal to the file's size is accepted, so a file exactly at the limit passes.
  set_import_ceiling(backup.size());
  EXPECT_EQ(answer("import_chosen_backup", R"({"fileName":"sao lưu.qlbak"})"), imported);
  // Puts back the default ceiling after the cases that changed it.
  set_import_ceiling(kImportCeilingBytes);
  EXPECT_EQ(find_command(command_table(), "import_chosen_backup")->task_failure_prefix,
            "Backup import task failed: ");
}

// The dispatcher's argument text is wrapped as a JSON string in an err frame, and no row is
// written.
TEST_F(BackupCommandsTest, ArgumentFaultsAreTheDispatchersTexts) {
  struct Case {
    const char* command;
    const char* args;
    const char* error;
  };
  const Case cases[] = {
      {"export_backup_data", R"({"startMs":1.5})",
       "invalid args `startMs` for command `export_backup_data`: invalid type: floating point "
       "`1.5`, expected i64"},
      {"export_backup_data", R"({"startMs":1,"endMs":"2"})",
       "invalid args `endMs` for command `export_backup_data`: invalid type: string \"2\", "
       "expected i64"},
      {"export_backup_data", R"({"endMs":9223372036854775808})",
       "invalid args `endMs` for command `export_backup_data`: invalid value: integer "
       "`9223372036854775808`, expected i64"},
      {"import_backup_data", R"({})",
       "invalid args `jsonContent` for command `import_backup_data`: command import_backup_data "
       "missing required key jsonContent"},
      {"import_backup_data", R"({"jsonContent":null})",
       "invalid args `jsonContent` for command `import_backup_data`: invalid type: null, "
       "expected a string"},
      {"import_backup_data", R"({"jsonContent":[]})",
       "invalid args `jsonContent` for command `import_backup_data`: invalid type: sequence, "
       "expected a string"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(answer(c.command, c.args), std::string(R"({"err":)") + json_string(c.error) + "}")
        << c.args;
  }
  EXPECT_EQ(store_.query_int("SELECT COUNT(*) FROM activity_intervals"), 0);
}

TEST_F(BackupCommandsTest, TableRunsBothAsTasksWithTheirFailurePrefixes) {
  const struct {
    const char* name;
    const char* prefix;
  } cases[] = {{"export_backup_data", "Backup export task failed: "},
               {"import_backup_data", "Backup import task failed: "}};
  for (const auto& c : cases) {
    const CommandEntry* entry = find_command(command_table(), c.name);
    ASSERT_NE(entry, nullptr) << c.name;
    EXPECT_EQ(entry->task_failure_prefix, c.prefix);
  }
}

// While the test holds the connection, both tasks wait for it, yet get_platform_info is still
// answered.
TEST_F(BackupCommandsTest, WaitingTasksHoldUpNoOtherCommand) {
  shell::CallId import_call = 0;
  shell::CallId export_call = 0;
  {
    // Both tasks start and wait for the connection while the test holds it.
    auto held = db().conn->lock();
    // One interval with a duration of zero, so the import has a single new row to write.
    const std::string one_interval =
        R"([{"start_time":1,"end_time":2,"duration_seconds":0,"process_name":"p","app_name":"a",)"
        R"("window_title":"t","category":"c","is_idle":false}])";
    import_call =
        start("import_backup_data", R"({"jsonContent":)" + json_string(one_interval) + "}");
    export_call = start("export_backup_data", "{}");
    const std::string info = answer("get_platform_info", "{}");
    EXPECT_TRUE(info.starts_with(R"({"ok":{)")) << info;
    EXPECT_FALSE(shell_.answer_of(import_call).has_value());
    EXPECT_FALSE(shell_.answer_of(export_call).has_value());
  }
  // Releasing the lock lets both tasks finish. The export answer starts with "{\n", which is the
  // start of the backup text.
  EXPECT_TRUE(shell::frame_answer(shell_.wait_answer(export_call)).starts_with(R"({"ok":"{\n)"));
  EXPECT_EQ(shell::frame_answer(shell_.wait_answer(import_call)),
            R"({"ok":{"total_records":1,"imported_count":1,"skipped_duplicates":0,)"
            R"("days_recalculated":1}})");
}

}  // namespace
}  // namespace quorlane::commands

#pragma once
// A real store in a temporary folder for tests: the database opened the program's way with a fixed
// clock, plus small readers for checking what the tests wrote.
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock.hpp"
#include "db/database.hpp"
#include "db/intervals/activity_interval.hpp"
#include "platform/fakes/fake_known_folders.hpp"
#include "support/test_support.hpp"

namespace quorlane::testing {

class TestDatabase {
 public:
  // Opens (creating) the database under a fresh temporary folder; the test fails when it cannot.
  explicit TestDatabase(std::int64_t now_ms = 0);

  [[nodiscard]] db::Database& db() { return db_; }
  [[nodiscard]] FixedClock& clock() { return clock_; }
  [[nodiscard]] const platform::FakeKnownFolders& folders() const { return folders_; }
  [[nodiscard]] std::filesystem::path path() const;

  // Drops this handle's connection and opens the same file again, as a restart would.
  void reopen();

  // Runs SQL text that returns nothing; the test fails when it errs.
  void exec(std::string_view sql);
  // The same on a connection of its own to the file, as another program would write it.
  void exec_elsewhere(std::string_view sql);
  // The integer in the first column of the first row; the test fails when there is none.
  [[nodiscard]] std::int64_t query_int(std::string_view sql);
  // The texts of the first column of every row, each once.
  [[nodiscard]] std::set<std::string> query_texts(std::string_view sql);
  // Every stored interval, in id order; throws when a row cannot be mapped.
  [[nodiscard]] std::vector<db::ActivityInterval> intervals();

 private:
  TempDir dir_;
  platform::FakeKnownFolders folders_;
  FixedClock clock_;
  db::Database db_;
};

}  // namespace quorlane::testing

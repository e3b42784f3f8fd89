#include "db/recording/write_failure_log.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace quorlane::db {
namespace {

// A full disk fails every write, once a second or more: the log keeps to the first failure of
// each kind, a count at each power of ten, and one line per kind when writing works again.
TEST(WriteFailureLogTest, LogsTheFirstOfEachKindThenCountsUntilWritesSucceed) {
  testing::TempDir dir;
  FixedClock clock(1773144000000);  // 2026-03-10T12:00:00Z
  WriteFailureLog log(clock);
  log.set_file(dir.path() / "write_errors.log");
  struct Step {
    int full_disk_failures;
    int read_only_failures;
    bool then_success;
    std::vector<std::string> new_lines;
  };
  const Step steps[] = {
      {1, 0, false, {"could not store activity: database or disk is full"}},
      {8, 0, false, {}},
      {1,
       1,
       false,
       {"could not store activity: database or disk is full (10 failed writes so far)",
        "could not store activity: attempt to write a readonly database"}},
      {90,
       0,
       true,
       {"could not store activity: database or disk is full (100 failed writes so far)",
        "recording resumed after 1 failed writes: attempt to write a readonly database",
        "recording resumed after 100 failed writes: database or disk is full"}},
      {0, 0, true, {}},
      {1, 0, false, {"could not store activity: database or disk is full"}},
  };
  std::vector<std::string> expected;
  for (const auto& step : steps) {
    for (int i = 0; i < step.full_disk_failures; ++i) log.failed("database or disk is full");
    for (int i = 0; i < step.read_only_failures; ++i) {
      log.failed("attempt to write a readonly database");
    }
    if (step.then_success) log.succeeded();
    for (const auto& line : step.new_lines) expected.push_back("2026-03-10T12:00:00Z " + line);
    std::ifstream in(dir.path() / "write_errors.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_EQ(lines, expected);
  }
  EXPECT_EQ(log.failing_writes(), 1u);
}

}  // namespace
}  // namespace quorlane::db

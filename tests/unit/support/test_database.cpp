#include "support/test_database.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>
#include <string>

#include "db/intervals/interval_row.hpp"
#include "db/schema/open_database.hpp"

namespace quorlane::testing {
namespace {

db::Database open_or_throw(const platform::KnownFolders& folders, const Clock& clock) {
  auto db = db::open_database(folders, clock);
  if (!db) throw std::runtime_error("cannot open test database: " + db.error());
  return std::move(*db);
}

}  // namespace

TestDatabase::TestDatabase(std::int64_t now_ms)
    : folders_(dir_.path()), clock_(now_ms), db_(open_or_throw(folders_, clock_)) {}

std::filesystem::path TestDatabase::path() const {
  return dir_.path() / "Quorlane" / "quorlane.db";
}

void TestDatabase::reopen() {
  db_ = db::Database{};
  db_ = open_or_throw(folders_, clock_);
}

void TestDatabase::exec(std::string_view sql) {
  auto done = db_.conn->lock()->exec_batch(sql);
  ASSERT_TRUE(done.has_value()) << done.error();
}

void TestDatabase::exec_elsewhere(std::string_view sql) {
  sqlite3* other = nullptr;
  const int opened = sqlite3_open_v2(path().c_str(), &other, SQLITE_OPEN_READWRITE, nullptr);
  const int rc = opened == SQLITE_OK
                     ? sqlite3_exec(other, std::string(sql).c_str(), nullptr, nullptr, nullptr)
                     : opened;
  sqlite3_close(other);
  ASSERT_EQ(rc, SQLITE_OK) << sql;
}

std::int64_t TestDatabase::query_int(std::string_view sql) {
  auto conn = db_.conn->lock();
  auto statement = conn->prepare(sql);
  if (!statement) throw std::runtime_error(statement.error());
  auto row = statement->step();
  if (!row || !*row) throw std::runtime_error("no row for: " + std::string(sql));
  return statement->column_int64(0);
}

std::set<std::string> TestDatabase::query_texts(std::string_view sql) {
  auto conn = db_.conn->lock();
  auto statement = conn->prepare(sql);
  if (!statement) throw std::runtime_error(statement.error());
  std::set<std::string> out;
  for (auto row = statement->step(); row && *row; row = statement->step()) {
    out.insert(statement->column_text(0));
  }
  return out;
}

std::vector<db::ActivityInterval> TestDatabase::intervals() {
  auto conn = db_.conn->lock();
  auto statement = conn->prepare("SELECT " + std::string(db::kIntervalColumns) +
                                 " FROM activity_intervals ORDER BY id");
  if (!statement) throw std::runtime_error(statement.error());
  std::vector<db::ActivityInterval> rows;
  while (statement->step().value_or(false)) {
    auto row = db::map_interval_row(*statement);
    if (!row) throw std::runtime_error(row.error());
    rows.push_back(std::move(*row));
  }
  return rows;
}

}  // namespace quorlane::testing

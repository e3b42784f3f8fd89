/*
 * Tests the statement cache of a locked connection. A repeated prepare_cached call returns the
 * same SQLite handle with new bindings, the cache holds sixteen statements and evicts the least
 * recently used one, and a failed prepare returns SQLite's message and keeps nothing.
 * live_statements counts the statements still prepared on the handle, which is how each test sees
 * what the cache holds.
 */
#include "db/sqlite/connection.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/test_database.hpp"

namespace quorlane::db {
namespace {

// Walks SQLite's list of statements still prepared on the handle, so a cached statement is counted
// until it is finalized.
int live_statements(sqlite3* handle) {
  int count = 0;
  for (sqlite3_stmt* s = sqlite3_next_stmt(handle, nullptr); s; s = sqlite3_next_stmt(handle, s))
    ++count;
  return count;
}

std::string numbered_query(int n) { return "SELECT " + std::to_string(n); }

TEST(ConnectionTest, CachedStatementIsReusedWithFreshBindings) {
  testing::TestDatabase t;
  auto conn = t.db().conn->lock();
  sqlite3_stmt* first_handle = nullptr;
  // The second pass must get the first pass's handle and still return 9 for its binding of 8.
  for (std::int64_t value : {7, 8}) {
    auto statement = conn->prepare_cached("SELECT ?1 + 1");
    ASSERT_TRUE(statement.has_value());
    if (first_handle == nullptr) first_handle = (*statement)->handle();
    EXPECT_EQ((*statement)->handle(), first_handle);
    (*statement)->bind(1, value);
    ASSERT_EQ((*statement)->step(), Result<bool>(true));
    EXPECT_EQ((*statement)->column_int64(0), value + 1);
  }
  EXPECT_EQ(live_statements(conn->handle()), 1);
}

TEST(ConnectionTest, CacheKeepsSixteenAndDropsTheLeastRecentlyUsed) {
  testing::TestDatabase t;
  auto conn = t.db().conn->lock();
  for (int n = 0; n < 16; ++n) ASSERT_TRUE(conn->prepare_cached(numbered_query(n)).has_value());
  EXPECT_EQ(live_statements(conn->handle()), 16);

  sqlite3_stmt* kept = nullptr;
  {
    // Fetching query 0 again makes it the most recently used, so the next new query evicts query 1
    // instead.
    auto oldest = conn->prepare_cached(numbered_query(0));  // now most recently used
    kept = (*oldest)->handle();
  }
  ASSERT_TRUE(conn->prepare_cached(numbered_query(16)).has_value());  // evicts query 1
  EXPECT_EQ(live_statements(conn->handle()), 16);
  // The same handle for query 0 shows that it survived the eviction.
  EXPECT_EQ((*conn->prepare_cached(numbered_query(0)))->handle(), kept);
}

TEST(ConnectionTest, FailedPrepareGivesSqliteMessageAndCachesNothing) {
  testing::TestDatabase t;
  auto conn = t.db().conn->lock();
  auto statement = conn->prepare_cached("SELECT FROM nowhere");
  ASSERT_FALSE(statement.has_value());
  EXPECT_NE(statement.error().find("syntax error"), std::string::npos);
  // Zero live statements means the failed prepare left nothing in the cache or on the handle.
  EXPECT_EQ(live_statements(conn->handle()), 0);
}

}  // namespace
}  // namespace quorlane::db

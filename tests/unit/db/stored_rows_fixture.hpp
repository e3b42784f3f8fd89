#pragma once
// A fresh store with helpers for the data-fix suites: rows with the fields a fix looks at, and the
// fields a fix may change read back by id.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/interval_rows.hpp"
#include "support/test_database.hpp"

namespace quorlane::testing {

inline TestRow row(std::string process, std::string app, std::string title, std::string category,
                   std::optional<std::string> site = std::nullopt) {
  TestRow r;
  r.start_time = 1'000'000;
  r.end_time = 1'060'000;
  r.duration_seconds = 60;
  r.process_name = std::move(process);
  r.app_name = std::move(app);
  r.window_title = std::move(title);
  r.category = std::move(category);
  r.site_domain = std::move(site);
  return r;
}

inline TestRow timed(std::int64_t start, std::int64_t end, std::int64_t seconds, std::string app,
                     std::optional<std::string> site = std::nullopt, bool idle = false) {
  TestRow r;
  r.start_time = start;
  r.end_time = end;
  r.duration_seconds = seconds;
  r.app_name = std::move(app);
  r.site_domain = std::move(site);
  r.is_idle = idle;
  return r;
}

// What a fix may change of a row.
struct Stored {
  std::int64_t start_time, end_time, duration_seconds;
  std::string process_name, app_name, category;
  std::optional<std::string> site_domain;
  bool operator==(const Stored&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Stored& s) {
  return out << "{" << s.start_time << ", " << s.end_time << ", " << s.duration_seconds << ", "
             << s.process_name << ", " << s.app_name << ", " << s.category << ", "
             << s.site_domain.value_or("(none)") << "}";
}

class StoredRowsTest : public ::testing::Test {
 protected:
  // Inserts the rows and returns their ids in order.
  std::vector<std::int64_t> insert(const std::vector<TestRow>& rows) {
    auto conn = store_.db().conn->lock();
    std::vector<std::int64_t> ids;
    ids.reserve(rows.size());
    for (const TestRow& r : rows) ids.push_back(insert_row(*conn, r));
    return ids;
  }

  // The row with this id, none when it was deleted.
  std::optional<Stored> stored(std::int64_t id) {
    auto conn = store_.db().conn->lock();
    auto stmt = conn->prepare(
        "SELECT start_time, end_time, duration_seconds, process_name, app_name, category, "
        "site_domain FROM activity_intervals WHERE id = ?1");
    stmt->bind(1, id);
    auto more = stmt->step();
    if (!more || !*more) return std::nullopt;
    return Stored{stmt->column_int64(0),        stmt->column_int64(1), stmt->column_int64(2),
                  stmt->column_text(3),         stmt->column_text(4),  stmt->column_text(5),
                  stmt->column_optional_text(6)};
  }

  std::optional<std::string> category_of(std::int64_t id) {
    auto s = stored(id);
    return s ? std::optional<std::string>(s->category) : std::nullopt;
  }

  TestDatabase store_;
};

}  // namespace quorlane::testing

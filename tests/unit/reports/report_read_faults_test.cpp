// Reports over a disk whose reads fail. A row walk that failed midway used to end quietly, and the
// report built from the rows read before it looked like a smaller day. Each report is now built
// with its Nth file read failing (N = 1, 2, ... until a run reads everything): it must answer
// SQLite's error or the whole report, never a part of it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "common/json_writer.hpp"
#include "db/daily/daily_cache.hpp"
#include "db/intervals/interval_json.hpp"
#include "report_fixture.hpp"
#include "reports/csv_export.hpp"
#include "reports/dashboard.hpp"
#include "reports/devices.hpp"
#include "reports/lifetime_overview.hpp"
#include "reports/periodic_report.hpp"
#include "reports/timeline.hpp"
#include "support/faulty_vfs.hpp"

namespace quorlane::reports {
namespace {

constexpr std::int64_t kMinuteMs = 60'000;
constexpr std::int64_t kHourMs = 3'600'000;
constexpr std::int64_t kDayMs = 86'400'000;
// More file reads than any one report below makes.
constexpr int kMaxReads = 400;

std::int64_t day_start(int day) { return utc_ms(2024, 1, day, 0, 0); }

DayRange day_range(int day, const char* date, const char* label) {
  return DayRange{date, label, day_start(day), day_start(day) + kDayMs - 1};
}

// A report written as the page receives it; the error is the builder's.
struct Report {
  const char* name;
  std::function<Result<std::string>(db::Database&)> build;
};

template <typename Value, typename Write>
Result<std::string> written(const Result<Value>& value, Write write) {
  if (!value) return fail(value.error());
  std::string out;
  write(out, *value);
  return out;
}

Result<std::string> interval_list(const Result<std::vector<db::ActivityInterval>>& list) {
  return written(list, [](std::string& out, const auto& v) { db::write_intervals_json(v, out); });
}

const std::vector<DayRange> kDays = {day_range(15, "2024-01-15", "Mon"),
                                     day_range(16, "2024-01-16", "Tue"),
                                     day_range(17, "2024-01-17", "Wed")};

const Report kReports[] = {
    {"dashboard",
     [](db::Database& db) {
       return written(build_dashboard_summary(db, day_start(17), day_start(18), std::nullopt),
                      [](std::string& out, const DashboardSummary& s) {
                        json::Writer w(out);
                        serialize_dashboard_summary(w, s);
                      });
     }},
    {"day timeline",
     [](db::Database& db) {
       return interval_list(query_day_timeline(db, day_start(17), day_start(18), 2000, {}));
     }},
    {"recent activities",
     [](db::Database& db) { return interval_list(query_recent_activities(db, 100)); }},
    {"periodic report",
     [](db::Database& db) {
       return written(build_periodic_report(db, day_start(15), day_start(18), kDays),
                      [](std::string& out, const PeriodicReport& r) {
                        json::Writer w(out);
                        serialize_periodic_report(w, r);
                      });
     }},
    {"lifetime overview",
     [](db::Database& db) {
       return written(build_lifetime_overview(db), [](std::string& out, const LifetimeOverview& o) {
         json::Writer w(out);
         serialize_lifetime_overview(w, o);
       });
     }},
    {"devices",
     [](db::Database& db) {
       return written(query_available_devices(db),
                      [](std::string& out, const std::vector<DeviceInfo>& d) {
                        json::Writer w(out);
                        serialize_devices(w, d);
                      });
     }},
    {"csv export", [](db::Database& db) { return build_csv_export(db); }},
};

class ReportReadFaultsTest : public ::testing::Test {
 protected:
  ReportReadFaultsTest() {
    const char* apps[][2] = {{"VS Code", "Core Work"},
                             {"Slack", "Communication"},
                             {"Google Chrome", "Research & Reading"}};
    for (int day = 14; day <= 17; ++day) {
      for (int i = 0; i < 60; ++i) {
        const auto& [app, category] = apps[i % 3];
        f_.insert(active(day_start(day) + 8 * kHourMs + i * kMinuteMs, 50, app, category,
                         i % 3 == 2 ? std::optional<std::string>("github.com") : std::nullopt));
      }
    }
    f_.open(active(day_start(17) + 11 * kHourMs, 0, "VS Code", "Core Work"));
    EXPECT_TRUE(db::fill_missing_daily_caches(*f_.db().conn, f_.clock()));
  }

  // Drops the pages the connection holds, so that the next report reads them from the file.
  void forget_read_pages() { sqlite3_db_release_memory(f_.db().conn->lock()->handle()); }

  testing::FaultyVfs vfs_;  // before the store, so that its connection goes through the layer
  ReportFixture f_{"UTC", day_start(17) + 12 * kHourMs};
};

TEST_F(ReportReadFaultsTest, AFailedReadIsTheAnswerNeverAPartOfTheReport) {
  for (const Report& report : kReports) {
    const auto whole = report.build(f_.db());
    ASSERT_TRUE(whole) << report.name << ": " << whole.error();
    bool finished = false;
    int errors = 0;
    for (int n = 1; n <= kMaxReads && !finished; ++n) {
      SCOPED_TRACE(std::string(report.name) + ", read " + std::to_string(n));
      forget_read_pages();
      vfs_.fail_nth_read(n);
      const auto answer = report.build(f_.db());
      const bool hit = vfs_.fault_hit();
      vfs_.heal();
      if (!answer) {
        EXPECT_TRUE(hit);
        EXPECT_EQ(answer.error(), "disk I/O error");
        ++errors;
        continue;
      }
      // A read that only sped the report up may fail without a trace in the answer.
      EXPECT_EQ(*answer, *whole);
      finished = !hit;
    }
    EXPECT_TRUE(finished) << report.name;
    EXPECT_GT(errors, 0) << report.name;
  }
}

}  // namespace
}  // namespace quorlane::reports

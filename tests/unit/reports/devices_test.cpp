/*
 * Checks query_available_devices and its JSON form: one entry per device name and platform, with
 * its row count and latest end time, most recent first.
 */
#include "reports/devices.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report_fixture.hpp"

namespace quorlane::reports {
namespace {

TEST(DevicesTest, ListsNamedDevicesPerPlatformMostRecentFirst) {
  ReportFixture f;
  for (const auto& [device, end] : std::vector<std::pair<std::string, std::int64_t>>{
           {"A", 1000}, {"A", 5000}, {"B", 4000}, {"", 9000}, {"A", 3000}}) {
    TestRow row = active(0, 1, "App", "Other");
    row.end_time = end;
    row.device_name = device;
    f.insert(row);
  }
  // The row ending at 3000 moves to linux, so A appears twice: on windows with two rows ending by
  // 5000, and on linux with one.
  f.store().exec("UPDATE activity_intervals SET os_platform = 'linux' WHERE end_time = 3000");

  const auto devices = query_available_devices(f.db());
  ASSERT_TRUE(devices.has_value()) << devices.error();
  // The unnamed device's row is left out although it ends last, at 9000.
  const std::vector<DeviceInfo> expected = {
      {"A", "windows", 2, 5000}, {"B", "windows", 1, 4000}, {"A", "linux", 1, 3000}};
  EXPECT_EQ(*devices, expected);

  std::string out;
  json::Writer w(out);
  serialize_devices(w, *devices);
  EXPECT_EQ(
      out,
      R"([{"device_name":"A","os_platform":"windows","interval_count":2,"last_active_ms":5000},)"
      R"({"device_name":"B","os_platform":"windows","interval_count":1,"last_active_ms":4000},)"
      R"({"device_name":"A","os_platform":"linux","interval_count":1,"last_active_ms":3000}])");
}

TEST(DevicesTest, EmptyTableGivesAnEmptyList) {
  ReportFixture f;
  const auto devices = query_available_devices(f.db());
  ASSERT_TRUE(devices.has_value());
  std::string out;
  json::Writer w(out);
  serialize_devices(w, *devices);
  // An empty table gives an empty JSON array.
  EXPECT_EQ(out, "[]");
}

}  // namespace
}  // namespace quorlane::reports

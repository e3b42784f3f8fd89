#include "reports/devices.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report_fixture.hpp"

namespace quorlane::reports {
namespace {

TEST(DevicesTest, ListsNamedDevicesPerPlatformMostRecentFirst) {
  ReportFixture f;
  f.insert({.start_time = 0, .end_time = 1000, .device_name = "A"});
  f.insert({.start_time = 1000, .end_time = 5000, .device_name = "A"});
  f.insert({.start_time = 0, .end_time = 4000, .device_name = "B"});
  f.insert({.start_time = 0, .end_time = 9000, .device_name = ""});
  f.insert({.start_time = 0, .end_time = 3000, .device_name = "A"});
  f.store().exec("UPDATE activity_intervals SET os_platform = 'linux' WHERE end_time = 3000");

  const auto devices = query_available_devices(f.db());
  ASSERT_TRUE(devices.has_value()) << devices.error();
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
  EXPECT_EQ(out, "[]");
}

}  // namespace
}  // namespace quorlane::reports

/*
 * Bodies of the report commands: the dashboard summary, the day timeline, recent activity,
 * periodic and lifetime reports, the device list and the CSV export. Each body reads the store's
 * state and its arguments, calls a report builder and writes the result as JSON text. The day
 * timeline has two kinds of answer. It returns the full list, or, when the page sends the change
 * key of an earlier answer, only the entries after those the page keeps, with the day remembered
 * in the state's timeline memo. Device names pass through one filter, so a blank name or "all"
 * means every device.
 */
#include <optional>
#include <string>

#include "commands/command_bodies.hpp"
#include "common/json_decode.hpp"
#include "common/json_writer.hpp"
#include "common/text.hpp"
#include "db/intervals/interval_json.hpp"
#include "reports/csv_export.hpp"
#include "reports/dashboard.hpp"
#include "reports/devices.hpp"
#include "reports/lifetime_overview.hpp"
#include "reports/periodic_report.hpp"
#include "reports/timeline.hpp"
#include "reports/timeline_change.hpp"
#include "reports/timeline_memo.hpp"

namespace quorlane::commands {
namespace {

// These limits are passed on when the page sends no limit.
constexpr std::uint32_t kDefaultTimelineLimit = 2000;
constexpr std::uint32_t kDefaultRecentLimit = 100;

using Day = reports::DayRange;
// Decodes each entry of the periodic report's "days" list; start_ms and end_ms are read as signed
// 64-bit integers.
constexpr json::FieldSpec<Day> kDayFields[] = {
    {"date_str", json::field_decoder<Day, std::string, &Day::date_str, json::decode_string>},
    {"day_label", json::field_decoder<Day, std::string, &Day::day_label, json::decode_string>},
    {"start_ms", json::field_decoder<Day, std::int64_t, &Day::start_ms, json::decode_i64>},
    {"end_ms", json::field_decoder<Day, std::int64_t, &Day::end_ms, json::decode_i64>},
};
constexpr json::RecordSpec<Day> kDayRange{"DayRange", kDayFields};

// The arguments shared by the day view's two commands.
struct Window {
  std::int64_t start_ms = 0;
  std::int64_t end_ms = 0;
};

// Both bounds are read with the non-optional reader, and the first failure is answered.
Result<Window> read_window(const ArgReader& args) {
  auto start = args.i64("startMs");
  if (!start) return fail(std::move(start.error()));
  auto end = args.i64("endMs");
  if (!end) return fail(std::move(end.error()));
  return Window{*start, *end};
}

Result<std::string> interval_list_answer(
    const Result<std::vector<db::ActivityInterval>>& intervals) {
  if (!intervals) return fail(intervals.error());
  std::string out = answer_buffer();
  db::write_intervals_json(*intervals, out);
  return out;
}

// The question a timeline answers, as its change key names it.
std::string timeline_question(const Window& window, std::uint32_t limit,
                              const std::optional<std::string>& device) {
  // For 0 to 86400000 with limit 2000 and every device, this gives "0|86400000|2000|"; with device
  // laptop it gives "0|86400000|2000|=laptop". The filter has already dropped blank names, so the
  // two forms never match.
  std::string out = std::to_string(window.start_ms) + "|" + std::to_string(window.end_ms) + "|" +
                    std::to_string(limit) + "|";
  if (device) out += "=" + *device;
  return out;
}

// {"change_key":..,"kept":..,"intervals":[..]}: the entries after those of the earlier answer
// that the page keeps.
std::string timeline_change_answer(const reports::DayTimeline& day, std::string_view question,
                                   std::string_view known_key) {
  const auto change = reports::timeline_since(day, question, known_key);
  std::string out = answer_buffer();
  json::Writer w(out);
  w.begin_object()
      .member("change_key", change.change_key)
      .member("kept", static_cast<std::uint64_t>(change.kept))
      .key("intervals")
      .raw({});
  // The list is written in place, after its key, rather than copied in.
  db::write_intervals_json(change.intervals, out);
  w.end_object();
  return out;
}

}  // namespace

std::optional<std::string> device_filter(const std::optional<std::string>& device_name) {
  if (!device_name) return std::nullopt;
  // The name is trimmed first. "  All " and "" both mean every device (nullopt), while " laptop "
  // filters on "laptop". "all" is matched without regard to ASCII case.
  const std::string_view trimmed = text::trim(*device_name);
  if (trimmed.empty() || text::equals_ascii_ignore_case(trimmed, "all")) return std::nullopt;
  return std::string(trimmed);
}

Result<std::string> get_dashboard_summary(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  auto window = read_window(call.args());
  if (!window) return fail(std::move(window.error()));
  auto device = call.args().optional_text("deviceName");
  if (!device) return fail(std::move(device.error()));
  auto summary =
      reports::build_dashboard_summary((*state)->db, window->start_ms, window->end_ms,
                                       device_filter(*device), (*state)->dashboard_memo.get());
  if (!summary) return fail(std::move(summary.error()));
  std::string out = answer_buffer();
  json::Writer w(out);
  reports::serialize_dashboard_summary(w, *summary);
  return out;
}

Result<std::string> get_day_timeline(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  auto window = read_window(call.args());
  if (!window) return fail(std::move(window.error()));
  // The limit falls back to 2000 when the page omits it.
  auto limit = call.args().optional_u32("limit", kDefaultTimelineLimit);
  if (!limit) return fail(std::move(limit.error()));
  auto device = call.args().optional_text("deviceName");
  if (!device) return fail(std::move(device.error()));
  auto known_key = call.args().optional_text("changeKey");
  if (!known_key) return fail(std::move(known_key.error()));
  const auto filter = device_filter(*device);
  // Without a change key, the whole list is queried afresh and the timeline memo is not touched.
  if (!*known_key) {
    return interval_list_answer(reports::query_day_timeline((*state)->db, window->start_ms,
                                                            window->end_ms, *limit, filter));
  }
  // The question string is built from the same bounds, limit and filter, and it is passed both to
  // the memo lookup and to the change answer.
  const std::string question = timeline_question(*window, *limit, filter);
  const auto day =
      reports::remembered_day_timeline((*state)->db, *(*state)->timeline_memo, window->start_ms,
                                       window->end_ms, *limit, filter, question);
  if (!day) return fail(day.error());
  // `**known_key` unwraps the Result and then the optional, which is present because of the check
  // above.
  return timeline_change_answer(*day, question, **known_key);
}

Result<std::string> get_recent_activities(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  auto limit = call.args().optional_u32("limit", kDefaultRecentLimit);
  if (!limit) return fail(std::move(limit.error()));
  // Recent activities take only a limit, 100 by default, with no time window or device.
  return interval_list_answer(reports::query_recent_activities((*state)->db, *limit));
}

Result<std::string> get_periodic_report(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  auto window = read_window(call.args());
  if (!window) return fail(std::move(window.error()));
  // The page supplies the day buckets itself, as a "days" list of DayRange objects.
  auto days = call.args().records("days", kDayRange);
  if (!days) return fail(std::move(days.error()));
  const auto report =
      reports::build_periodic_report((*state)->db, window->start_ms, window->end_ms, *days);
  if (!report) return fail(report.error());
  std::string out = answer_buffer();
  json::Writer w(out);
  reports::serialize_periodic_report(w, *report);
  return out;
}

Result<std::string> get_lifetime_overview(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  // This report takes no arguments from the page.
  const auto overview = reports::build_lifetime_overview((*state)->db);
  if (!overview) return fail(overview.error());
  std::string out = answer_buffer();
  json::Writer w(out);
  reports::serialize_lifetime_overview(w, *overview);
  return out;
}

Result<std::string> get_available_devices(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  auto devices = reports::query_available_devices((*state)->db);
  if (!devices) return fail(std::move(devices.error()));
  std::string out = answer_buffer();
  json::Writer w(out);
  reports::serialize_devices(w, *devices);
  return out;
}

Result<std::string> export_csv_data(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  // The CSV text itself is returned; the row is kText, so it is answered as one plain string.
  return reports::build_csv_export((*state)->db);
}

}  // namespace quorlane::commands

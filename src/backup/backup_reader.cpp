#include "backup/backup_reader.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

#include "backup/backup_sax.hpp"
#include "backup/parser_feed.hpp"

namespace quorlane::backup {
namespace {

Result<std::uint64_t> parse(ParserFeed& feed, std::string_view reading_device,
                            const IntervalSink& take) {
  BackupSax sax(reading_device, take);
  const bool ok = nlohmann::json::sax_parse(feed.begin(), ParserFeed::end(), &sax,
                                            nlohmann::detail::input_format_t::json,
                                            /*strict=*/true, /*ignore_comments=*/false);
  if (ok) return sax.count();
  if (!feed.fault().empty()) return fail(feed.fault());
  return fail(sax.error().empty() ? std::string("not JSON") : sax.error());
}

}  // namespace

Result<std::uint64_t> read_backup_each(std::string_view text, std::string_view reading_device,
                                       const IntervalSink& take) {
  ParserFeed feed(text);
  return parse(feed, reading_device, take);
}

Result<std::uint64_t> read_backup_each(std::istream& in, std::string_view reading_device,
                                       const IntervalSink& take) {
  ParserFeed feed(in);
  return parse(feed, reading_device, take);
}

Result<std::vector<db::ActivityInterval>> read_backup(std::string_view text,
                                                      std::string_view reading_device) {
  std::vector<db::ActivityInterval> intervals;
  auto read = read_backup_each(text, reading_device, [&](db::ActivityInterval&& interval) {
    intervals.push_back(std::move(interval));
    return true;
  });
  if (!read) return fail(std::move(read.error()));
  return intervals;
}

}  // namespace quorlane::backup

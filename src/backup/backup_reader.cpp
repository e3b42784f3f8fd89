#include "backup/backup_reader.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

#include "backup/backup_sax.hpp"

namespace quorlane::backup {
namespace {

template <typename Input>
Result<std::uint64_t> parse(Input&& input, std::string_view reading_device,
                            const IntervalSink& take) {
  BackupSax sax(reading_device, take);
  const bool ok = nlohmann::json::sax_parse(std::forward<Input>(input), &sax,
                                            nlohmann::detail::input_format_t::json,
                                            /*strict=*/true, /*ignore_comments=*/false);
  if (!ok) return fail(sax.error().empty() ? std::string("not JSON") : sax.error());
  return sax.count();
}

// The parser would pass over a byte-order mark; only blanks may stand before the value.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kMarkError = "a byte-order mark before the value";

}  // namespace

Result<std::uint64_t> read_backup_each(std::string_view text, std::string_view reading_device,
                                       const IntervalSink& take) {
  if (text.starts_with(kByteOrderMark)) return fail(std::string(kMarkError));
  // The parser would end the text at a NUL byte and drop whatever follows it.
  if (text.find('\0') != std::string_view::npos) return fail("a NUL byte in the text");
  return parse(text, reading_device, take);
}

Result<std::uint64_t> read_backup_each(std::istream& in, std::string_view reading_device,
                                       const IntervalSink& take) {
  // A first byte of the mark is no JSON either, so one byte decides.
  if (in.peek() == static_cast<unsigned char>(kByteOrderMark[0])) {
    return fail(std::string(kMarkError));
  }
  return parse(in, reading_device, take);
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

#pragma once
// The backup reader's receiver of the JSON parser's events: it checks the text's shape as it goes
// and hands each interval on as it ends.
#include <nlohmann/json.hpp>

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "backup/backup_fields.hpp"
#include "backup/backup_reader.hpp"
#include "backup/backup_scalar.hpp"
#include "db/intervals/activity_interval.hpp"

namespace quorlane::backup {

// Receives the parser's events (nlohmann's SAX interface) and builds the intervals as they end.
// Known containers are at most three deep and kept in `frames_` (a known member never holds a
// deeper one: its type is checked as it opens); anything inside a skipped member is only counted
// in `skip_depth_`, however deep it goes.
class BackupSax {
 public:
  using number_integer_t = nlohmann::json::number_integer_t;
  using number_unsigned_t = nlohmann::json::number_unsigned_t;
  using number_float_t = nlohmann::json::number_float_t;
  using string_t = nlohmann::json::string_t;
  using binary_t = nlohmann::json::binary_t;

  BackupSax(std::string_view reading_device, const IntervalSink& take)
      : reading_device_(reading_device), take_(take) {}

  bool null() { return scalar(Scalar{}); }
  bool boolean(bool v) { return scalar(Scalar{.kind = Scalar::Kind::boolean, .flag = v}); }
  bool number_integer(number_integer_t v) {
    return scalar(Scalar{.kind = Scalar::Kind::negative, .negative = v});
  }
  bool number_unsigned(number_unsigned_t v) {
    return scalar(Scalar{.kind = Scalar::Kind::non_negative, .non_negative = v});
  }
  bool number_float(number_float_t, const string_t&) {
    return scalar(Scalar{.kind = Scalar::Kind::fraction});
  }
  bool string(string_t& v) { return scalar(Scalar{.kind = Scalar::Kind::text, .text = &v}); }
  bool binary(binary_t&) { return reject("binary values are not JSON"); }
  bool start_object(std::size_t) { return open(true); }
  bool start_array(std::size_t) { return open(false); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(string_t& k);
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    if (error_.empty()) error_ = std::string("not JSON: ") + e.what();
    return false;
  }

  [[nodiscard]] const std::string& error() const { return error_; }
  [[nodiscard]] std::uint64_t count() const { return count_; }

 private:
  // Where the next value goes.
  enum class Slot : std::uint8_t {
    top,             // the whole text
    skipped,         // an unknown member: read and dropped
    metadata,        // the payload's `metadata`
    intervals,       // the payload's `intervals`
    element,         // an element of the interval list
    metadata_field,  // a member of `metadata`, named by `field_`
    interval_field,  // a member of an interval, named by `field_`
  };

  enum class Frame : std::uint8_t { payload, metadata, list, interval };

  bool reject(std::string reason) {
    if (error_.empty()) error_ = std::move(reason);
    return false;
  }
  [[nodiscard]] std::string interval_label() const {
    return "interval " + std::to_string(count_ + 1);
  }
  [[nodiscard]] Slot next_slot() const {
    if (frames_.empty()) return Slot::top;
    return frames_.back() == Frame::list ? Slot::element : slot_;
  }

  bool open(bool is_object);
  bool close();
  bool scalar(const Scalar& v);
  bool metadata_value(const Scalar& v);
  bool interval_value(const Scalar& v);
  bool end_interval();

  std::string_view reading_device_;
  std::vector<Frame> frames_;
  std::size_t skip_depth_ = 0;  // containers open inside a skipped member
  Slot slot_ = Slot::top;       // in an object frame: where the value after the last key goes
  std::size_t field_ = 0;       // with metadata_field or interval_field: which member
  std::bitset<kPayloadMembers.size()> payload_seen_;
  std::bitset<kMetadataFields.size()> metadata_seen_;
  std::bitset<kIntervalFields.size()> interval_seen_;
  db::ActivityInterval current_;
  const IntervalSink& take_;
  std::uint64_t count_ = 0;  // intervals handed to `take_`
  std::string error_;
};

}  // namespace quorlane::backup

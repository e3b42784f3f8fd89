#pragma once
// The backup reader's receiver of the JSON walk's events: it checks the text's shape as it goes
// and hands each interval on as it ends.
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

// Receives the walk's events, each answering false at the first fault, and builds the intervals
// as they end.
// Known containers are at most three deep and kept in `frames_` (a known member never holds a
// deeper one: its type is checked as it opens); anything inside a skipped member is only counted
// in `skip_depth_`, however deep it goes.
class BackupSax {
 public:
  BackupSax(std::string_view reading_device, const IntervalSink& take)
      : reading_device_(reading_device), take_(take) {}

  bool scalar(const Scalar& v);
  bool start_object() { return open(true); }
  bool start_array() { return open(false); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(const std::string& k);

  [[nodiscard]] const std::string& error() const { return error_; }
  [[nodiscard]] std::uint64_t count() const { return count_; }
  // The texts of intervals handed over that were cut (see backup/long_texts.hpp).
  [[nodiscard]] std::uint64_t texts_cut() const { return texts_cut_; }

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
  std::uint64_t texts_cut_ = 0;
  std::string error_;
};

}  // namespace quorlane::backup

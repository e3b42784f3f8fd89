#include "google_drive/backup_reader.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <bitset>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "db/interval_row.hpp"

namespace quorlane::google_drive {
namespace {

using Json = nlohmann::json;

// ---- Members of the records ----

enum class IntervalField : std::uint8_t {
  id,
  start_time,
  end_time,
  duration_seconds,
  os_platform,
  device_name,
  process_name,
  app_name,
  window_title,
  site_domain,
  category,
  window_state,
  monitor_count,
  end_reason,
  is_idle,
};
constexpr std::array<std::string_view, 15> kIntervalFields = {
    "id",          "start_time",   "end_time",      "duration_seconds", "os_platform",
    "device_name", "process_name", "app_name",      "window_title",     "site_domain",
    "category",    "window_state", "monitor_count", "end_reason",       "is_idle"};

// Members an interval cannot do without.
constexpr std::array<IntervalField, 8> kRequiredIntervalFields = {
    IntervalField::start_time,   IntervalField::end_time, IntervalField::duration_seconds,
    IntervalField::process_name, IntervalField::app_name, IntervalField::window_title,
    IntervalField::category,     IntervalField::is_idle};

enum class MetadataField : std::uint8_t {
  version,
  app_version,
  exported_at,
  export_device,
  export_platform,
  total_intervals,
};
constexpr std::array<std::string_view, 6> kMetadataFields = {
    "version", "app_version", "exported_at", "export_device", "export_platform", "total_intervals"};

constexpr std::array<std::string_view, 2> kPayloadMembers = {"metadata", "intervals"};

template <std::size_t N>
std::optional<std::size_t> index_of(const std::array<std::string_view, N>& names,
                                    std::string_view key) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == key) return i;
  }
  return std::nullopt;
}

// ---- One scalar as the parser reports it ----

struct Scalar {
  enum class Kind : std::uint8_t { null, boolean, negative, non_negative, fraction, text };
  Kind kind = Kind::null;
  bool flag = false;
  std::int64_t negative = 0;
  std::uint64_t non_negative = 0;
  std::string* text = nullptr;
};

// The value as a signed 64-bit integer written without fraction or exponent.
std::optional<std::int64_t> as_i64(const Scalar& v) {
  if (v.kind == Scalar::Kind::negative) return v.negative;
  if (v.kind == Scalar::Kind::non_negative &&
      v.non_negative <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return static_cast<std::int64_t>(v.non_negative);
  }
  return std::nullopt;
}

std::optional<std::uint64_t> as_unsigned(const Scalar& v, std::uint64_t max) {
  if (v.kind == Scalar::Kind::non_negative && v.non_negative <= max) return v.non_negative;
  return std::nullopt;
}

// ---- The reader ----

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

// Receives the parser's events (nlohmann's SAX interface) and builds the intervals as they end.
// Known containers are at most three deep and kept in `frames_` (a known member never holds a
// deeper one: its type is checked as it opens); anything inside a skipped member is only counted
// in `skip_depth_`, however deep it goes.
class BackupSax {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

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

bool BackupSax::key(string_t& k) {
  if (skip_depth_ > 0) return true;
  const std::string_view name = k;
  // Where the key stands, for the error text only.
  auto where = [&]() -> std::string {
    switch (frames_.back()) {
      case Frame::metadata:
        return "metadata: ";
      case Frame::interval:
        return interval_label() + ": ";
      default:
        return "";
    }
  };
  auto known = [&](auto& seen, const auto& names, Slot slot) {
    const auto index = index_of(names, name);
    if (!index) {
      slot_ = Slot::skipped;
      return true;
    }
    if (seen.test(*index)) return reject(where() + "`" + k + "` given twice");
    seen.set(*index);
    slot_ = slot;
    field_ = *index;
    return true;
  };
  switch (frames_.back()) {
    case Frame::payload:
      return known(payload_seen_, kPayloadMembers,
                   name == kPayloadMembers[0] ? Slot::metadata : Slot::intervals);
    case Frame::metadata:
      return known(metadata_seen_, kMetadataFields, Slot::metadata_field);
    case Frame::interval:
      return known(interval_seen_, kIntervalFields, Slot::interval_field);
    case Frame::list:
      break;
  }
  return reject("a key inside a list");
}

bool BackupSax::open(bool is_object) {
  const Slot slot = skip_depth_ > 0 ? Slot::skipped : next_slot();
  switch (slot) {
    case Slot::skipped:
      ++skip_depth_;
      return true;
    case Slot::top:
      frames_.push_back(is_object ? Frame::payload : Frame::list);
      return true;
    case Slot::metadata:
      if (!is_object) return reject("`metadata` is not an object");
      frames_.push_back(Frame::metadata);
      return true;
    case Slot::intervals:
      if (is_object) return reject("`intervals` is not a list");
      frames_.push_back(Frame::list);
      return true;
    case Slot::element:
      if (!is_object) return reject(interval_label() + " is not an object");
      frames_.push_back(Frame::interval);
      current_ = db::ActivityInterval{};
      interval_seen_.reset();
      return true;
    case Slot::metadata_field:
      return reject("metadata: `" + std::string(kMetadataFields[field_]) + "` has the wrong type");
    case Slot::interval_field:
      return reject(interval_label() + ": `" + std::string(kIntervalFields[field_]) +
                    "` has the wrong type");
  }
  return false;
}

bool BackupSax::close() {
  if (skip_depth_ > 0) {
    --skip_depth_;
    return true;
  }
  const Frame frame = frames_.back();
  frames_.pop_back();
  // The container just closed was the value of the member before it.
  slot_ = Slot::skipped;
  switch (frame) {
    case Frame::payload:
      if (!payload_seen_.test(0)) return reject("missing `metadata`");
      if (!payload_seen_.test(1)) return reject("missing `intervals`");
      return true;
    case Frame::metadata:
      for (std::size_t i = 0; i < kMetadataFields.size(); ++i) {
        if (!metadata_seen_.test(i)) {
          return reject("metadata: missing `" + std::string(kMetadataFields[i]) + "`");
        }
      }
      return true;
    case Frame::list:
      return true;
    case Frame::interval:
      return end_interval();
  }
  return false;
}

bool BackupSax::end_interval() {
  for (const IntervalField field : kRequiredIntervalFields) {
    const auto index = static_cast<std::size_t>(field);
    if (!interval_seen_.test(index)) {
      return reject(interval_label() + ": missing `" + std::string(kIntervalFields[index]) + "`");
    }
  }
  auto absent = [&](IntervalField field) {
    return !interval_seen_.test(static_cast<std::size_t>(field));
  };
  if (absent(IntervalField::os_platform)) current_.os_platform = db::default_os_platform();
  if (absent(IntervalField::device_name)) current_.device_name = reading_device_;
  if (absent(IntervalField::window_state)) current_.window_state = db::default_window_state();
  if (absent(IntervalField::end_reason)) current_.end_reason = db::default_end_reason();
  ++count_;
  return take_(std::move(current_)) || reject(std::string(kReadingStopped));
}

bool BackupSax::scalar(const Scalar& v) {
  if (skip_depth_ > 0) return true;
  switch (next_slot()) {
    case Slot::skipped:
      return true;
    case Slot::top:
      return reject("neither a backup object nor a list of intervals");
    case Slot::metadata:
      return reject("`metadata` is not an object");
    case Slot::intervals:
      return reject("`intervals` is not a list");
    case Slot::element:
      return reject(interval_label() + " is not an object");
    case Slot::metadata_field:
      return metadata_value(v);
    case Slot::interval_field:
      return interval_value(v);
  }
  return false;
}

bool BackupSax::metadata_value(const Scalar& v) {
  bool fits = false;
  switch (static_cast<MetadataField>(field_)) {
    case MetadataField::version:
      fits = as_unsigned(v, std::numeric_limits<std::uint32_t>::max()).has_value();
      break;
    case MetadataField::exported_at:
      fits = as_i64(v).has_value();
      break;
    case MetadataField::total_intervals:
      fits = as_unsigned(v, std::numeric_limits<std::uint64_t>::max()).has_value();
      break;
    case MetadataField::app_version:
    case MetadataField::export_device:
    case MetadataField::export_platform:
      fits = v.kind == Scalar::Kind::text;
      break;
  }
  slot_ = Slot::skipped;
  if (!fits) {
    return reject("metadata: `" + std::string(kMetadataFields[field_]) + "` has the wrong type");
  }
  return true;
}

bool BackupSax::interval_value(const Scalar& v) {
  const auto field = static_cast<IntervalField>(field_);
  slot_ = Slot::skipped;
  auto wrong = [&] {
    return reject(interval_label() + ": `" + std::string(kIntervalFields[field_]) +
                  "` has the wrong type or is out of range");
  };
  auto integer = [&](std::int64_t& into) {
    const auto n = as_i64(v);
    if (!n) return wrong();
    into = *n;
    return true;
  };
  // Copied, not moved: the parser then keeps its token buffer for the next string.
  auto text = [&](std::string& into) {
    if (v.kind != Scalar::Kind::text) return wrong();
    into = *v.text;
    return true;
  };
  switch (field) {
    case IntervalField::id:
      if (v.kind == Scalar::Kind::null) return true;
      current_.id = as_i64(v);
      return current_.id.has_value() || wrong();
    case IntervalField::start_time:
      return integer(current_.start_time);
    case IntervalField::end_time:
      return integer(current_.end_time);
    case IntervalField::duration_seconds:
      return integer(current_.duration_seconds);
    case IntervalField::os_platform:
      return text(current_.os_platform);
    case IntervalField::device_name:
      return text(current_.device_name);
    case IntervalField::process_name:
      return text(current_.process_name);
    case IntervalField::app_name:
      return text(current_.app_name);
    case IntervalField::window_title:
      return text(current_.window_title);
    case IntervalField::site_domain:
      if (v.kind == Scalar::Kind::null) return true;
      if (v.kind != Scalar::Kind::text) return wrong();
      current_.site_domain = *v.text;
      return true;
    case IntervalField::category:
      return text(current_.category);
    case IntervalField::window_state:
      return text(current_.window_state);
    case IntervalField::monitor_count:
      if (const auto n = as_unsigned(v, std::numeric_limits<std::uint32_t>::max())) {
        current_.monitor_count = static_cast<std::uint32_t>(*n);
        return true;
      }
      return wrong();
    case IntervalField::end_reason:
      return text(current_.end_reason);
    case IntervalField::is_idle:
      if (v.kind != Scalar::Kind::boolean) return wrong();
      current_.is_idle = v.flag;
      return true;
  }
  return wrong();
}

template <typename Input>
Result<std::uint64_t> parse(Input&& input, std::string_view reading_device,
                            const IntervalSink& take) {
  BackupSax sax(reading_device, take);
  const bool ok =
      Json::sax_parse(std::forward<Input>(input), &sax, nlohmann::detail::input_format_t::json,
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

}  // namespace quorlane::google_drive

/*
 * Checks a backup's JSON shape event by event and builds each activity interval as its object
 * closes. `open` and `close` push and pop the known containers in `frames_`. `key` sets `slot_`
 * and `field_` for the value that follows, and `scalar` routes that value by `next_slot`, which
 * answers `element` inside any list whatever `slot_` holds. One bitset per object level marks the
 * members seen, so a repeat is refused at its key and a gap is found when its object closes. The
 * first fault is kept in `error_` and the handler then answers false.
 */
#include "backup/backup_sax.hpp"

#include <limits>
#include <string>

#include "db/intervals/interval_row.hpp"

namespace quorlane::backup {

bool BackupSax::key(const std::string& k) {
  // Keys inside a skipped member are not checked, since an unknown member may hold anything.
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
  // Looks `name` up among the members the current object allows; an unknown one sends its value to
  // `skipped`, and a known one already seen in this object is refused.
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
      // The first payload member leads to `metadata` and any other known one to `intervals`;
      // unknown names are sent to `skipped` by `known` before this slot is used.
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
      // The whole text may be the payload object or a bare list, which is taken as the interval
      // list itself.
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
      // A fresh interval and seen-set for each element, so one interval's fields never carry into
      // the next.
      current_ = db::ActivityInterval{};
      interval_seen_.reset();
      return true;
    case Slot::metadata_field:
      // Every known member of `metadata` or of an interval takes a scalar, so a container as its
      // value is refused at once.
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
      // Every metadata field is required; they are checked in table order, so the first missing
      // one is named.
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
  // Only the fields in kRequiredIntervalFields must be given; four others fall back to defaults
  // below, and `device_name` falls back to the device doing the reading.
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
  // `count_` grows before the hand-off, so the next interval's label is one higher and `count()`
  // includes this interval even when `take_` answers false; that false is reported with
  // kReadingStopped as the reason.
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
  // Metadata values are checked but not stored: `version` must fit 32 unsigned bits, `exported_at`
  // a signed 64-bit integer and `total_intervals` an unsigned one, so -1 passes for `exported_at`
  // but not for `version`.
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
  // Copied, not moved: the lexer then keeps its text buffer for the next text.
  auto text = [&](std::string& into) {
    if (v.kind != Scalar::Kind::text) return wrong();
    into = *v.text;
    if (v.cut) ++texts_cut_;
    return true;
  };
  // `id` and `site_domain` also take null, which leaves them as the reset interval had them; every
  // other field refuses null as the wrong type.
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
      current_.site_domain.emplace();
      return text(*current_.site_domain);
    case IntervalField::category:
      return text(current_.category);
    case IntervalField::window_state:
      return text(current_.window_state);
    // Only a non-negative integer up to 2^32-1 fits; a lexed "-0" counts as 0 here, while any
    // negative or fractional number is refused.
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

}  // namespace quorlane::backup

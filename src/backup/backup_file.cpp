/*
 * Produces the pretty-printed JSON of a backup in three pieces: backup_head with the metadata and
 * the list opening, one element per interval from ListElements, then backup_tail. Members writes
 * one object's members with their separators, and append_interval fixes the order and indentation
 * of an interval's members. ListElements reuses one buffer and puts the separator in front of
 * every element after the first. This lets BackupListFile stream elements to a file and
 * BackupWriter collect them in memory, and both give the same text once head and tail surround
 * them.
 */
#include "backup/backup_file.hpp"

#include <charconv>
#include <string_view>

#include "common/json_writer.hpp"

namespace quorlane::backup {
namespace {

// Plain decimal with "-" for negatives.
template <typename Integer>
void append_integer(std::string& out, Integer n) {
  // 24 bytes hold any 64-bit integer, whose text is at most 20 characters with the sign, so
  // to_chars cannot run out of room.
  char buf[24];
  const auto end = std::to_chars(buf, buf + sizeof buf, n).ptr;
  out.append(buf, end);
}

// Writes members of one object at a fixed indentation: "<indent>"name": value" with ",\n" between
// them. The caller writes the braces.
class Members {
 public:
  Members(std::string& out, std::string_view indent) : out_(out), indent_(indent) {}

  void text(std::string_view name, std::string_view value) {
    open(name);
    json::append_string(out_, value);
  }
  template <typename Integer>
  void integer(std::string_view name, Integer value) {
    open(name);
    append_integer(out_, value);
  }
  void literal(std::string_view name, std::string_view json) {
    open(name);
    out_.append(json);
  }

 private:
  // Member names are this file's own plain ASCII words: nothing in them needs escaping.
  void open(std::string_view name) {
    // Every member but the first is preceded by ",\n", so the last one ends bare and the caller
    // appends the newline and closing brace.
    if (!first_) out_.append(",\n");
    first_ = false;
    out_.append(indent_).append(1, '"').append(name).append("\": ");
  }

  std::string& out_;
  std::string_view indent_;
  bool first_ = true;
};

void append_interval(std::string& out, const db::ActivityInterval& interval) {
  out.append("    {\n");
  Members m(out, "      ");
  // A missing id is written as null rather than left out, so every element carries all 15 members.
  if (interval.id) {
    m.integer("id", *interval.id);
  } else {
    m.literal("id", "null");
  }
  m.integer("start_time", interval.start_time);
  m.integer("end_time", interval.end_time);
  m.integer("duration_seconds", interval.duration_seconds);
  m.text("os_platform", interval.os_platform);
  m.text("device_name", interval.device_name);
  m.text("process_name", interval.process_name);
  m.text("app_name", interval.app_name);
  m.text("window_title", interval.window_title);
  if (interval.site_domain) {
    m.text("site_domain", *interval.site_domain);
  } else {
    m.literal("site_domain", "null");
  }
  m.text("category", interval.category);
  m.text("window_state", interval.window_state);
  m.integer("monitor_count", interval.monitor_count);
  m.text("end_reason", interval.end_reason);
  // Written as a bare JSON literal, not a quoted text.
  m.literal("is_idle", interval.is_idle ? "true" : "false");
  out.append("\n    }");
}

}  // namespace

std::string backup_head(const BackupMetadata& metadata, std::uint64_t count) {
  std::string out = "{\n  \"metadata\": {\n";
  Members m(out, "    ");
  m.integer("version", metadata.version);
  m.text("app_version", metadata.app_version);
  m.integer("exported_at", metadata.exported_at);
  m.text("export_device", metadata.export_device);
  m.text("export_platform", metadata.export_platform);
  m.integer("total_intervals", metadata.total_intervals);
  // The opening must agree with backup_tail for the same count: with 0 the two give "[" and
  // "]\n}", an empty list on one line. With more, "[\n" puts the first element on its own line and
  // "\n  ]\n}" closes after the last.
  out.append("\n  },\n  \"intervals\": ").append(count > 0 ? "[\n" : "[");
  return out;
}

std::string_view backup_tail(std::uint64_t count) { return count > 0 ? "\n  ]\n}" : "]\n}"; }

std::string_view ListElements::next(const db::ActivityInterval& interval) {
  // The one buffer is cleared and reused, which is why the returned view lasts only until the next
  // call.
  element_.clear();
  // The separator goes with the element after it, so a streamed list never has to go back and add
  // a comma.
  if (count_ > 0) element_.append(",\n");
  append_interval(element_, interval);
  ++count_;
  return element_;
}

bool BackupListFile::add(const db::ActivityInterval& interval) {
  const std::string_view element = elements_.next(interval);
  // On a short write, false is returned and bytes_ is left unchanged, though count_ has already
  // advanced.
  if (std::fwrite(element.data(), 1, element.size(), file_) != element.size()) return false;
  bytes_ += element.size();
  return true;
}

void BackupWriter::add(const db::ActivityInterval& interval) {
  list_.append(elements_.next(interval));
}

std::string BackupWriter::finish(const BackupMetadata& metadata) && {
  // count() is read before list_ is moved out; both the head and the tail depend on it.
  std::string out = backup_head(metadata, count());
  const std::string_view close = backup_tail(count());
  // Reserves the final size once, so moving the chunks in and appending the tail do not
  // reallocate.
  out.reserve(out.size() + list_.size() + close.size());
  list_.move_into(out);
  out.append(close);
  return out;
}

std::string write_backup(const BackupMetadata& metadata,
                         std::span<const db::ActivityInterval> intervals) {
  BackupWriter writer;
  for (const auto& interval : intervals) writer.add(interval);
  return std::move(writer).finish(metadata);
}

}  // namespace quorlane::backup

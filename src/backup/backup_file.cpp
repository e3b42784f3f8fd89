#include "backup/backup_file.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "common/json_writer.hpp"

namespace quorlane::backup {
namespace {

// Plain decimal with "-" for negatives.
template <typename Integer>
void append_integer(std::string& out, Integer n) {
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
  m.literal("is_idle", interval.is_idle ? "true" : "false");
  out.append("\n    }");
}

std::string head_of(const BackupMetadata& metadata) {
  std::string out = "{\n  \"metadata\": {\n";
  Members m(out, "    ");
  m.integer("version", metadata.version);
  m.text("app_version", metadata.app_version);
  m.integer("exported_at", metadata.exported_at);
  m.text("export_device", metadata.export_device);
  m.text("export_platform", metadata.export_platform);
  m.integer("total_intervals", metadata.total_intervals);
  out.append("\n  },\n  \"intervals\": ");
  return out;
}

}  // namespace

BackupWriter::BackupWriter(Form form) : form_(form) {}

void BackupWriter::add(const db::ActivityInterval& interval) {
  element_.clear();
  if (count_ > 0) element_.append(",\n");
  append_interval(element_, interval);
  put(element_);
  ++count_;
}

void BackupWriter::put(std::string_view piece) {
  // An escape writes at most six characters for one.
  const std::size_t room = form_ == Form::json_string ? 6 * piece.size() : piece.size();
  if (chunks_.empty() || chunks_.back().size() + room > chunks_.back().capacity()) {
    // Growing chunks, never moved once made: a large text grows without being copied, and the
    // large ones come straight from the system, which takes them back when they are freed.
    const std::size_t next =
        std::min(kLargestChunk, kFirstChunk << std::min<std::size_t>(chunks_.size(), 16));
    chunks_.emplace_back().reserve(std::max(next, room));
  }
  std::string& chunk = chunks_.back();
  const std::size_t before = chunk.size();
  if (form_ == Form::json_string) {
    json::append_escaped(chunk, piece);
  } else {
    chunk.append(piece);
  }
  size_ += chunk.size() - before;
}

std::string BackupWriter::finish(const BackupMetadata& metadata) && {
  std::string open = head_of(metadata);
  std::string_view close = "[]\n}";
  if (count_ > 0) {
    open.append("[\n");
    close = "\n  ]\n}";
  }
  std::string out;
  if (form_ == Form::json_string) {
    std::string escaped_open;
    json::append_escaped(escaped_open, open);
    std::string escaped_close;
    json::append_escaped(escaped_close, close);
    out.reserve(escaped_open.size() + size_ + escaped_close.size() + 2 + kAnswerHeadroom);
    out.push_back('"');
    out.append(escaped_open);
    take_chunks(out);
    out.append(escaped_close);
    out.push_back('"');
  } else {
    out.reserve(open.size() + size_ + close.size());
    out.append(open);
    take_chunks(out);
    out.append(close);
  }
  return out;
}

void BackupWriter::take_chunks(std::string& out) {
  // Each chunk is freed as soon as it is copied: the text is held about once, not twice.
  for (std::string& chunk : chunks_) {
    out.append(chunk);
    std::string().swap(chunk);
  }
  chunks_.clear();
}

std::string write_backup(const BackupMetadata& metadata,
                         std::span<const db::ActivityInterval> intervals) {
  BackupWriter writer;
  for (const auto& interval : intervals) writer.add(interval);
  return std::move(writer).finish(metadata);
}

}  // namespace quorlane::backup

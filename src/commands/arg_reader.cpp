/*
 * Reads command arguments in three layers. member finds a key in a JSON payload, required_member
 * turns an absent key into an error, and optional_member folds a JSON null into absence. Each
 * typed getter hands one of these to the header's decode templates, which wrap every reason
 * through args_error.
 */
#include "commands/arg_reader.hpp"

namespace quorlane::commands {

// Example: key startMs, command get_dashboard_summary and reason "expected i64" give "invalid args
// `startMs` for command `get_dashboard_summary`: expected i64".
std::string ArgReader::args_error(std::string_view key, std::string_view reason) const {
  std::string out = "invalid args `";
  out.append(key).append("` for command `").append(command_).append("`: ").append(reason);
  return out;
}

json::Decoded<const json::Value*> ArgReader::member(std::string_view key) const {
  const auto* json_payload = std::get_if<json::Value>(&payload_);
  // A bytes payload fails every key, required or optional, with this reason.
  if (json_payload == nullptr) {
    std::string reason = "command ";
    reason.append(command_)
        .append(" expected a value for key ")
        .append(key)
        .append(" but the IPC call used a bytes payload");
    return std::unexpected(std::move(reason));
  }
  return json::find_member(*json_payload, key);
}

json::Decoded<const json::Value*> ArgReader::required_member(std::string_view key) const {
  auto found = member(key);
  // A present pointer that is null means the key is absent. An error from member passes through
  // unchanged.
  if (found && *found == nullptr) {
    std::string reason = "command ";
    reason.append(command_).append(" missing required key ").append(key);
    return std::unexpected(std::move(reason));
  }
  return found;
}

json::Decoded<const json::Value*> ArgReader::optional_member(std::string_view key) const {
  auto found = member(key);
  // {"clientId": null} reads as absent, so an optional getter gives none instead of a type error.
  if (found && *found != nullptr && (*found)->is_null()) return nullptr;
  return found;
}

Result<std::int64_t> ArgReader::i64(std::string_view key) const {
  return decode_required<std::int64_t>(key, json::decode_i64);
}

Result<std::uint64_t> ArgReader::u64(std::string_view key) const {
  return decode_required<std::uint64_t>(key, json::decode_u64);
}

Result<bool> ArgReader::boolean(std::string_view key) const {
  return decode_required<bool>(key, json::decode_bool);
}

Result<std::string> ArgReader::text(std::string_view key) const {
  return decode_required<std::string>(key, json::decode_string);
}

Result<std::string_view> ArgReader::text_view(std::string_view key) const {
  return decode_required<std::string_view>(
      key, [](const json::Value& v) -> json::Decoded<std::string_view> {
        // The error text is the one of a text read by copy.
        if (!v.is_string()) return std::unexpected(json::decode_string(v).error());
        // The view points into the payload's string; nothing is copied.
        return v.get_ref<const std::string&>();
      });
}

Result<std::uint32_t> ArgReader::optional_u32(std::string_view key, std::uint32_t fallback) const {
  auto value = decode_optional<std::uint32_t>(key, json::decode_u32);
  // Absent or null gives the fallback. For example, a missing key with fallback 50 answers 50,
  // while a string value fails.
  if (!value) return fail(std::move(value.error()));
  return value->value_or(fallback);
}

Result<std::optional<std::int64_t>> ArgReader::optional_i64(std::string_view key) const {
  return decode_optional<std::int64_t>(key, json::decode_i64);
}

Result<std::optional<bool>> ArgReader::optional_boolean(std::string_view key) const {
  return decode_optional<bool>(key, json::decode_bool);
}

Result<std::optional<std::string>> ArgReader::optional_text(std::string_view key) const {
  return decode_optional<std::string>(key, json::decode_string);
}

}  // namespace quorlane::commands

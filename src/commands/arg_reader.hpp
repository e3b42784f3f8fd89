#pragma once
// Reads the arguments of one command call by their camelCase keys, with the texts the page
// receives when one does not fit: "invalid args `startMs` for command `get_dashboard_summary`:
// invalid type: floating point `1.5`, expected i64". Values are looked up in the payload in place;
// only the decoded value is copied.
// Thread: the thread handling the request; no shared state.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_decode.hpp"
#include "common/result.hpp"
#include "shell/shell.hpp"

namespace quorlane::commands {

class ArgReader {
 public:
  // `command` names the command in error texts; both must outlive the reader.
  ArgReader(std::string_view command, const shell::Payload& payload)
      : command_(command), payload_(payload) {}

  // Required kinds: an absent key (or a payload that is no object) is "missing required key".
  [[nodiscard]] Result<std::int64_t> i64(std::string_view key) const;
  [[nodiscard]] Result<std::uint64_t> u64(std::string_view key) const;
  [[nodiscard]] Result<bool> boolean(std::string_view key) const;
  [[nodiscard]] Result<std::string> text(std::string_view key) const;
  // The same text in place in the payload, for texts too large to copy (a backup file); valid
  // while the payload is.
  [[nodiscard]] Result<std::string_view> text_view(std::string_view key) const;

  // Optional kinds: absent, null, or a payload that is no object give none (or the default).
  [[nodiscard]] Result<std::uint32_t> optional_u32(std::string_view key,
                                                   std::uint32_t fallback) const;
  [[nodiscard]] Result<std::optional<std::int64_t>> optional_i64(std::string_view key) const;
  [[nodiscard]] Result<std::optional<bool>> optional_boolean(std::string_view key) const;
  [[nodiscard]] Result<std::optional<std::string>> optional_text(std::string_view key) const;

  // A record, from an object of its fields or an array of its values in field order.
  template <typename R>
  [[nodiscard]] Result<R> record(std::string_view key, const json::RecordSpec<R>& spec) const {
    return decode_required<R>(key,
                              [&](const json::Value& v) { return json::decode_record(v, spec); });
  }
  // A JSON array of records.
  template <typename R>
  [[nodiscard]] Result<std::vector<R>> records(std::string_view key,
                                               const json::RecordSpec<R>& spec) const {
    return decode_required<std::vector<R>>(
        key, [&](const json::Value& v) { return json::decode_record_list(v, spec); });
  }

 private:
  // The member `key` (null when absent), or the reason for a bytes payload.
  [[nodiscard]] json::Decoded<const json::Value*> member(std::string_view key) const;
  // The member `key`, or the reason it cannot be had (bytes payload, missing).
  [[nodiscard]] json::Decoded<const json::Value*> required_member(std::string_view key) const;
  // The member `key`, null when it is absent or null; the reason only for a bytes payload.
  [[nodiscard]] json::Decoded<const json::Value*> optional_member(std::string_view key) const;
  [[nodiscard]] std::string args_error(std::string_view key, std::string_view reason) const;

  template <typename T, typename Decode>
  Result<T> decode_required(std::string_view key, Decode decode) const {
    auto member = required_member(key);
    if (!member) return fail(args_error(key, member.error()));
    auto value = decode(**member);
    if (!value) return fail(args_error(key, value.error()));
    return std::move(*value);
  }

  template <typename T, typename Decode>
  Result<std::optional<T>> decode_optional(std::string_view key, Decode decode) const {
    auto member = optional_member(key);
    if (!member) return fail(args_error(key, member.error()));
    if (*member == nullptr) return std::optional<T>();
    auto value = decode(**member);
    if (!value) return fail(args_error(key, value.error()));
    return std::optional<T>(std::move(*value));
  }

  std::string_view command_;
  const shell::Payload& payload_;
};

}  // namespace quorlane::commands

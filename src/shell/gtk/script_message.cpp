/*
 * Turns the value a page posts to the handler into a ScriptMessage. The value must be a plain
 * object whose "cmd" is a string. Its optional "args" becomes a JSON value, read member by member
 * when it is a plain object and otherwise through its JSON text. Its optional "saveAs" must be a
 * string. Any check or conversion that fails gives nullopt, so the whole message is refused.
 */
#include "shell/gtk/script_message.hpp"

#include <memory>
#include <utility>

namespace quorlane::shell::gtk {

namespace {

struct Unref {
  void operator()(JSCValue* value) const { g_object_unref(value); }
};
using OwnedValue = std::unique_ptr<JSCValue, Unref>;

// One deleter for both kinds that JavaScriptCore hands over: a single text is freed by g_free, a
// null-terminated array of names by g_strfreev.
struct Free {
  void operator()(gchar* text) const { g_free(text); }
  void operator()(gchar** names) const { g_strfreev(names); }
};

// An empty string when the conversion gives null.
std::string string_of(JSCValue* value) {
  const std::unique_ptr<gchar, Free> text(jsc_value_to_string(value));
  return text ? std::string(text.get()) : std::string();
}

// A string becomes a JSON string as it is; other values are serialised without indentation and
// parsed strictly, and a failure at either step gives nullopt.
std::optional<json::Value> json_of(JSCValue* value) {
  if (jsc_value_is_string(value)) return json::Value(string_of(value));
  const std::unique_ptr<gchar, Free> text(jsc_value_to_json(value, 0));
  if (!text) return std::nullopt;
  auto parsed = json::parse_strict(text.get());
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

// Asked of a value that is not an object, JavaScriptCore raises and discards an error, and
// resolves a native stack trace for it: about half a millisecond for each null argument.
bool is_function(JSCValue* value) {
  return jsc_value_is_object(value) && jsc_value_is_function(value);
}

bool is_plain_object(JSCValue* value) {
  return jsc_value_is_object(value) && !jsc_value_is_array(value) && !jsc_value_is_function(value);
}

// Member by member, leaving out what JSON text leaves out (undefined values and functions).
std::optional<json::Value> object_of(JSCValue* object) {
  json::Value out = json::Value::object();
  const std::unique_ptr<gchar*, Free> names(jsc_value_object_enumerate_properties(object));
  for (gchar** name = names.get(); name != nullptr && *name != nullptr; ++name) {
    const OwnedValue member(jsc_value_object_get_property(object, *name));
    if (jsc_value_is_undefined(member.get()) || is_function(member.get())) continue;
    auto value = json_of(member.get());
    // One member that cannot be converted refuses the whole object.
    if (!value) return std::nullopt;
    out[*name] = std::move(*value);
  }
  return out;
}

}  // namespace

std::optional<ScriptMessage> read_script_message(JSCValue* value) {
  if (!is_plain_object(value)) return std::nullopt;
  const OwnedValue name(jsc_value_object_get_property(value, "cmd"));
  if (!jsc_value_is_string(name.get())) return std::nullopt;
  const OwnedValue args(jsc_value_object_get_property(value, "args"));
  std::optional<json::Value> read;
  // A message without "args" carries an empty object.
  if (jsc_value_is_undefined(args.get())) {
    read = json::Value::object();
  } else if (is_plain_object(args.get())) {
    read = object_of(args.get());
  } else {
    read = json_of(args.get());
  }
  if (!read) return std::nullopt;
  const OwnedValue save_as(jsc_value_object_get_property(value, "saveAs"));
  std::optional<std::string> file_name;
  if (jsc_value_is_string(save_as.get())) {
    file_name = string_of(save_as.get());
  } else if (!jsc_value_is_undefined(save_as.get())) {
    return std::nullopt;
  }
  return ScriptMessage{string_of(name.get()), std::move(*read), std::move(file_name)};
}

}  // namespace quorlane::shell::gtk

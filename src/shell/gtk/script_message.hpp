#pragma once

#include <jsc/jsc.h>

#include <optional>
#include <string>

#include "common/json_reader.hpp"

namespace quorlane::shell::gtk {

// A command as the page posts it: {cmd: name, args: {...}}, and `saveAs`, the file name, when the
// page wants the text answer saved as a file.
struct ScriptMessage {
  std::string name;
  json::Value args;
  std::optional<std::string> save_as;
};

// The command in `value`, or none when it is not such a message (also when `saveAs` is there
// but not a string). String arguments are taken as
// they are rather than through the message's JSON text: a backup file the page read is hundreds
// of megabytes, and the engine cannot build that file's escaped JSON text.
[[nodiscard]] std::optional<ScriptMessage> read_script_message(JSCValue* value);

}  // namespace quorlane::shell::gtk

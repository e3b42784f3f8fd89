#pragma once
// One call of the page as the command layer sees it: the command's name, what the page sent with
// it, and the means to answer exactly once. The web-view shell (or the harness) builds it; the
// command layer knows nothing of how the answer travels back.
// Thread: a request is handled by one thread at a time; `respond` may be called from any thread.
#include <functional>
#include <string>
#include <utility>
#include <variant>

#include "common/json_reader.hpp"

namespace quorlane::commands {

// A call whose arguments came as bytes instead of JSON.
struct RawBytes {
  std::string bytes;
};

// The arguments of a call: a JSON value (normally an object) or raw bytes.
using Payload = std::variant<json::Value, RawBytes>;

// The one answer of a call: `ok` with the result's JSON text, or not ok with the error's JSON
// value (always a JSON string of the error text).
struct Answer {
  bool ok = false;
  std::string json;
};

// Hands the answer back to the caller; called exactly once per request.
using Responder = std::function<void(Answer)>;

// What the program offers a command besides its arguments: the application itself.
class Application {
 public:
  virtual ~Application() = default;
  // Asks the shell to end its event loop with `code`; only a request, it returns at once.
  virtual void request_exit(int code) = 0;
};

struct CommandRequest {
  std::string command;
  Payload payload;
  Responder respond;
};

}  // namespace quorlane::commands

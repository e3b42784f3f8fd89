#pragma once
// What a command body works with: its request (name, arguments, the application handle), the
// managed `AppState`, the platform, and the helpers that write its answer as compact JSON.
// Thread: the thread running the body (the loop thread, the reading worker, or a runtime thread
// for tasks).
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "commands/app_state.hpp"
#include "commands/arg_reader.hpp"
#include "common/result.hpp"
#include "db/intervals/import_journal.hpp"
#include "google_drive/cloud_config.hpp"
#include "platform/platform.hpp"
#include "shell/shell.hpp"

namespace quorlane::commands {

class TaskRuntime;
class ReadWorker;

// Process-wide facilities the command table hands to every body; they outlive every call.
struct CommandEnv {
  const platform::Platform* platform = nullptr;
  TaskRuntime* tasks = nullptr;
  // Where the cloud-drive requests go and the built-in client.
  const google_drive::CloudConfig* cloud = nullptr;
  // The start-up's once-only flush at the end of the program; `exit_app` runs it before asking
  // the loop to end. The start-up owns it because it reaches beyond the store.
  std::function<void(db::Database&)> shutdown_flush;
  // Where the commands that may walk many rows run; without it they run at once.
  ReadWorker* reads = nullptr;
};

class CommandCall {
 public:
  CommandCall(const shell::CommandRequest& request, const CommandEnv& env)
      : request_(request), env_(env), args_(request.command, request.payload) {}

  [[nodiscard]] std::string_view command() const { return request_.command; }
  // The managed state, or "state not managed for field `state` on command `<name>`. You must
  // call `.manage()` before using this command".
  [[nodiscard]] Result<AppState*> state() const;
  // Makes `state()` answer `seen` from now on: the managed state as the reading worker lends it,
  // the store read through its own connection. `seen` must outlive the call.
  void see_state(AppState* seen) { seen_ = seen; }
  // The application handle; always there.
  [[nodiscard]] shell::Shell& app() const { return *request_.app; }
  [[nodiscard]] const ArgReader& args() const { return args_; }
  [[nodiscard]] const platform::Platform& platform() const { return *env_.platform; }
  [[nodiscard]] const google_drive::CloudConfig& cloud() const { return *env_.cloud; }
  [[nodiscard]] const CommandEnv& env() const { return env_; }
  // Where a task's request stands among the imports and clears, taken as the request was accepted
  // (see `dispatch`); none for a command run at once, whose import is accepted as it runs.
  [[nodiscard]] std::optional<db::ImportTicket> ticket() const { return ticket_; }
  void set_ticket(std::optional<db::ImportTicket> ticket) { ticket_ = ticket; }

 private:
  const shell::CommandRequest& request_;
  const CommandEnv& env_;
  ArgReader args_;
  AppState* seen_ = nullptr;
  std::optional<db::ImportTicket> ticket_;
};

// A body: reads its parameters in the table's order, runs, and answers the result in its table
// entry's form (JSON text, or a plain text) or an error text.
using CommandBody = Result<std::string> (*)(CommandCall& call);

// Answer texts of bodies without a record to write.
inline constexpr std::string_view kNullAnswer = "null";
[[nodiscard]] std::string bool_answer(bool value);
// A fresh answer buffer of the first capacity every answer starts with.
[[nodiscard]] std::string answer_buffer();

}  // namespace quorlane::commands

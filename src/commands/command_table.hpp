#pragma once
// The table of named commands the page calls, and `invoke_handler`, which the start-up registers
// with the web-view shell. A name is matched exactly (no case folding, no trimming); a name not in
// the table is left unanswered so that the shell rejects it with "Command <name> not found". A
// command runs at once on the calling thread; or, when it may walk many rows, on the reading
// worker, which answers in the order of the requests; or, when the table marks it as a task, on
// the task runtime, which answers when the body is done.
// Thread: the shell's loop thread, one request at a time; reads answer from the reading worker,
// tasks from runtime threads.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "commands/command_call.hpp"
#include "shell/shell.hpp"

namespace quorlane::commands {

// Where a command that is not a task runs.
enum class Runs : std::uint8_t {
  at_once,  // on the calling thread: it reads or writes little
  // On the reading worker, through its read-only connection: it may walk many rows.
  reading,
  // On the reading worker, through the store's own connection: it may walk many rows, and it
  // builds cached days that are missing as it goes.
  reading_and_caching,
};

struct CommandEntry {
  std::string_view name;
  CommandBody body;
  // None for a command that runs at once; for a task, the text put before the runtime's
  // description when the task fails unexpectedly ("Backup import task failed: ").
  std::optional<std::string_view> task_failure_prefix;
  // How the body's answer is written: JSON text, or one plain text (a file's content, a name).
  shell::AnswerForm answer_form = shell::AnswerForm::json;
  Runs runs = Runs::at_once;
};

// The program's fixed table.
[[nodiscard]] std::span<const CommandEntry> command_table();

// Looks `name` up in `table` without allocating: only entries of the same length are compared.
[[nodiscard]] const CommandEntry* find_command(std::span<const CommandEntry> table,
                                               std::string_view name);

// Handles `request` with `table`: false (request untouched) when the name is not there; else true,
// and the request is answered now or, for a task, later by the runtime of `env`.
bool dispatch(shell::CommandRequest& request, std::span<const CommandEntry> table,
              const CommandEnv& env);

// `dispatch` over the program's table; what the shell calls for every page call.
bool invoke_handler(shell::CommandRequest& request, const CommandEnv& env);

}  // namespace quorlane::commands

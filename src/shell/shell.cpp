/*
 * Runs the shell's toolkit-neutral core, reaching the window system only through the *_impl hooks.
 * run builds the shell, calls setup, loops and then reports Exit. handle_call serves three
 * built-in commands (opening a URL, opening the download folder, saving a file) and hands every
 * other command to the registered handler. Each call is answered through a Responder that answers
 * at most once. Answers and events are framed here and handed to post_impl, and an answer the page
 * asked to save is first written as a download.
 */
#include "shell/shell.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "common/json_writer.hpp"
#include "platform/url_opener.hpp"
#include "shell/download_folder.hpp"
#include "shell/download_notice.hpp"

namespace quorlane::shell {

namespace {

// The exit code that run returns when building or setup fails.
constexpr int kFatalExitCode = 101;
// Compared against the command names the page sends.
constexpr std::string_view kOpenUrlCommand = "plugin:opener|open_url";
constexpr std::string_view kOpenDownloadFolderCommand = "open_download_folder";
constexpr std::string_view kSaveFileCommand = "save_file";

void write_fatal(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

// The bytes that base64 `text` stands for (padded, nothing between its characters); none when it
// is not such a text.
std::optional<std::string> decode_base64(std::string_view text) {
  // The length must be a multiple of 4 and must fit the int that EVP_DecodeBlock takes.
  if (text.size() % 4 != 0 || text.size() > std::numeric_limits<int>::max()) return std::nullopt;
  const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
  // '=' is accepted only as the trailing padding; any other character outside the alphabet,
  // whitespace included, rejects the text.
  const bool in_alphabet = std::ranges::all_of(text.substr(0, text.size() - padding), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
  });
  if (!in_alphabet) return std::nullopt;
  std::string bytes(text.size() / 4 * 3, '\0');
  const int decoded = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                      reinterpret_cast<const unsigned char*>(text.data()),
                                      static_cast<int>(text.size()));
  if (decoded < 0) return std::nullopt;
  // The padding counts as decoded zero bytes.
  bytes.resize(static_cast<std::size_t>(decoded) - padding);
  return bytes;
}

// The content of the file the page asks "save_file" to save.
Result<std::string> page_file_content(const Payload& payload, bool saved_as_file) {
  if (!saved_as_file) return fail("command `save_file` needs the file's name in `saveAs`");
  const auto* args = std::get_if<json::Value>(&payload);
  if (args == nullptr || !args->is_object() || !args->contains("base64") ||
      !args->at("base64").is_string()) {
    return fail("invalid args `base64` for command `save_file`: expected a string");
  }
  auto content = decode_base64(args->at("base64").get_ref<const std::string&>());
  if (!content) return fail("invalid args `base64` for command `save_file`: expected base64 text");
  return std::move(*content);
}

}  // namespace

// Text answers are escaped here as a JSON string, while other ok bodies and error bodies are
// already JSON and wrapped as they are: a text a"b gives {"ok":"a\"b"}, and an error gives
// {"err":"message"}.
std::string frame_answer(Answer answer) {
  constexpr std::string_view kOk = R"({"ok":)";
  if (answer.ok && answer.form == AnswerForm::text) {
    std::string frame;
    // Room for the frame and the text as it stands: the usual text has nothing to escape.
    frame.reserve(kOk.size() + answer.body.size() + 3);
    frame.append(kOk);
    json::append_string(frame, answer.body);
    frame.push_back('}');
    return frame;
  }
  answer.body.insert(0, answer.ok ? kOk : R"({"err":)");
  answer.body.push_back('}');
  return std::move(answer.body);
}

// The moved-from Responder loses its shell, so only the new one can answer the call.
Responder::Responder(Responder&& other) noexcept
    : shell_(std::exchange(other.shell_, nullptr)),
      id_(other.id_),
      save_as_(std::move(other.save_as_)) {}

Responder& Responder::operator=(Responder&& other) noexcept {
  shell_ = std::exchange(other.shell_, nullptr);
  id_ = other.id_;
  save_as_ = std::move(other.save_as_);
  return *this;
}

// The first call answers and clears shell_, so later calls, and calls on a moved-from Responder,
// do nothing. When the call asked for saveAs, the result goes through answer_saved.
void Responder::answer(Result<std::string> result, AnswerForm form) {
  if (shell_ == nullptr) return;
  Shell* shell = std::exchange(shell_, nullptr);
  if (save_as_) {
    shell->answer_saved(id_, *save_as_, std::move(result), form);
    return;
  }
  shell->answer(id_, std::move(result), form);
}

// One value per type; a second registration for the same type aborts the process.
void Shell::manage_erased(std::type_index type, std::shared_ptr<void> value) {
  if (!managed_.emplace(type, std::move(value)).second) {
    write_fatal(std::string("state for type '") + type.name() + "' is already being managed");
    std::abort();
  }
}

// The order is build, setup, loop, Exit event. looping_ tells exit whether there is a loop to quit
// or the process must end directly.
int Shell::run(const AppContext& context, RunEventCallback on_event) {
  on_event_ = std::move(on_event);
  if (auto built = build_impl(context); !built) {
    write_fatal("error while building the application: " + built.error());
    return kFatalExitCode;
  }
  if (setup_) {
    if (auto set_up = setup_(*this); !set_up) {
      write_fatal("Failed to setup app: " + set_up.error());
      return kFatalExitCode;
    }
  }
  looping_ = true;
  const int code = run_loop_impl();
  looping_ = false;
  if (on_event_) on_event_(*this, RunEvent::Exit);
  return code;
}

// An error message is escaped into a JSON string, while an ok body is kept as given. Framing
// happens on the caller's thread, and delivery is handed to post_impl.
void Shell::answer(CallId id, Result<std::string> result, AnswerForm form) {
  Answer framed;
  framed.ok = result.has_value();
  if (framed.ok) {
    framed.body = std::move(*result);
    framed.form = form;
  } else {
    json::append_string(framed.body, result.error());
  }
  post_impl([this, id, framed = std::move(framed)]() mutable {
    deliver_answer_impl(id, std::move(framed));
  });
}

// Visibility is checked when the posted task runs, not at emit. The event is dropped only when the
// main window exists and reports itself hidden.
void Shell::emit(std::string_view event) {
  post_impl([this, name = std::string(event)] {
    // A failed query counts as shown: an event too many costs less than a page left behind.
    const bool hidden =
        has_window_impl(kMainWindow) && !is_visible_impl(kMainWindow).value_or(true);
    if (!hidden) deliver_event_impl(name, "null");
  });
}

// Delivered whether or not the window is visible.
void Shell::emit_on_showing(std::string_view event) {
  post_impl([this, name = std::string(event)] { deliver_event_impl(name, "null"); });
}

// Before or after the loop, the process ends directly. During the loop, ExitRequested is reported
// once, and each call asks the loop to quit with its own code.
void Shell::exit(int code) {
  if (!looping_) {
    terminate_impl(code);
    return;
  }
  // A second request while the first is being served only ends the loop with its own code.
  if (!exit_requested_) {
    exit_requested_ = true;
    if (on_event_) on_event_(*this, RunEvent::ExitRequested);
  }
  quit_loop_impl(code);
}

// A registered quit handler replaces the default of exit(0).
void Shell::request_exit() {
  if (quit_handler_) {
    quit_handler_(*this);
  } else {
    exit(0);
  }
}

// Handlers accumulate per label and run in the order they were registered.
void Shell::on_close_requested(std::string_view label, CloseHandler handler) {
  close_handlers_[std::string(label)].push_back(std::move(handler));
}

// Replaces the whole list. The mutex guards chosen_files_ because chosen_file reads it under the
// same lock.
void Shell::note_chosen_files(std::vector<std::filesystem::path> paths) {
  const std::lock_guard lock(chosen_mutex_);
  chosen_files_ = std::move(paths);
}

// Matches the file name only; of two paths with the same name, the first listed wins.
std::optional<std::filesystem::path> Shell::chosen_file(std::string_view name) const {
  const std::lock_guard lock(chosen_mutex_);
  for (const auto& path : chosen_files_) {
    if (path.filename().native() == name) return path;
  }
  return std::nullopt;
}

// The built-in commands are checked first, so the registered handler never sees them. The saveAs
// time is taken on arrival for the trace. A command the handler does not take is answered with the
// error "Command <name> not found".
void Shell::handle_call(std::string command, Payload payload, CallId id,
                        std::optional<std::string> save_as) {
  std::optional<SaveAs> saved;
  if (save_as) saved = SaveAs{std::move(*save_as), std::chrono::steady_clock::now()};
  const bool saved_as_file = saved.has_value();
  Responder responder(*this, id, std::move(saved));
  if (command == kOpenUrlCommand) {
    responder.answer(open_url(payload));
    return;
  }
  if (command == kOpenDownloadFolderCommand) {
    responder.answer(open_download_folder());
    return;
  }
  if (command == kSaveFileCommand) {
    responder.answer(page_file_content(payload, saved_as_file), AnswerForm::text);
    return;
  }
  CommandRequest request{std::move(command), std::move(payload), this, std::move(responder)};
  if (handler_ && handler_(request)) return;
  request.responder.answer(fail("Command " + request.command + " not found"));
}

// An error is answered as an ordinary error, and a non-text answer is refused. A text is written
// by save_text_download, its notice event is posted, and the page's call then resolves to null.
// With tracing on, the time from the call to the answer and from the call to the saved file is
// printed.
void Shell::answer_saved(CallId id, const SaveAs& save_as, Result<std::string> result,
                         AnswerForm form) {
  if (!result) {
    answer(id, std::move(result));
    return;
  }
  if (form != AnswerForm::text) {
    answer(id, fail("The answer cannot be saved as a file: it is not a text"));
    return;
  }
  const auto answered_at = std::chrono::steady_clock::now();
  const std::size_t size = result->size();
  DownloadNotice notice = save_text_download(save_as.suggested, *result);
  if (trace_saved_files_) {
    const auto ms = [](auto from, auto to) {
      return static_cast<long long>(
          std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
    };
    std::fprintf(stderr, "page file: %s, %zu bytes: command %lld ms, saved after %lld ms\n",
                 notice.payload.c_str(), size, ms(save_as.called_at, answered_at),
                 ms(save_as.called_at, std::chrono::steady_clock::now()));
  }
  post_impl(
      [this, notice = std::move(notice)] { deliver_event_impl(notice.event, notice.payload); });
  answer(id, std::string("null"));
}

// The opener's error text is passed on unchanged, and success answers the JSON text null.
Result<std::string> Shell::open_url(const Payload& payload) {
  const auto* args = std::get_if<json::Value>(&payload);
  if (args == nullptr || !args->is_object() || !args->contains("url") ||
      !args->at("url").is_string()) {
    return fail("invalid args `url` for command `open_url`: expected a string");
  }
  if (opener_ == nullptr) return fail("no URL opener registered");
  if (auto opened = opener_->open(args->at("url").get<std::string>()); !opened) {
    return fail(opened.error());
  }
  return "null";
}

Result<std::string> Shell::open_download_folder() {
  if (opener_ == nullptr) return fail("no URL opener registered");
  auto folder = user_download_folder();
  if (!folder) return fail(folder.error());
  if (auto opened = opener_->open_folder(*folder); !opened) return fail(opened.error());
  return "null";
}

// Only same-window navigation under kPageOrigin loads. Any other URL is refused, and if it is
// openable it is handed to the opener, whose result is ignored; a new-window link to the page's
// own origin is refused too.
Navigation Shell::handle_navigation(std::string_view url, bool new_window) {
  if (!new_window && url.starts_with(kPageOrigin)) return Navigation::kLoad;
  if (opener_ != nullptr && platform::is_openable_url(url)) (void)opener_->open(url);
  return Navigation::kRefuse;
}

// All handlers run, even after one prevents the close. A prevented close returns false; otherwise
// the shell exits with 0 and returns true.
bool Shell::handle_close_request(std::string_view label) {
  CloseRequest request;
  if (auto it = close_handlers_.find(std::string(label)); it != close_handlers_.end()) {
    for (auto& handler : it->second) handler(request);
  }
  if (request.prevented()) return false;
  exit(0);
  return true;
}

}  // namespace quorlane::shell

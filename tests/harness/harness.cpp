/*
 * Serves test requests to the running program. Commands whose names start with "harness_" are
 * answered by the harness itself: setting or stepping the clock, pushing tracker events, forcing a
 * checkpoint, listing emitted events and opened URLs, and preparing exit. Every other command goes
 * to the fake shell, and its answer is collected later. Emitted events, the in-flight answer
 * counts and the listener list share one mutex. The condition variable changed_ wakes the waits on
 * those counts.
 */
#include "harness.hpp"

#include <chrono>
#include <future>

#include "app/run.hpp"
#include "app/shutdown_flush.hpp"
#include "commands/app_state.hpp"
#include "commands/command_table.hpp"
#include "commands/task_runtime.hpp"
#include "common/json_decode.hpp"
#include "common/json_writer.hpp"
#include "db/recording/interval_writer.hpp"
#include "tracker/tracker_state.hpp"

namespace quorlane::harness {
namespace {

// Bounds how long push_event waits for the consumer to report that it handled an event. Past this,
// the request fails instead of hanging.
constexpr auto kEventTimeout = std::chrono::seconds(10);
constexpr std::string_view kProgramExited = "the program has exited";

// A member of `args` decoded by `decode`, with the reason when missing or mistyped.
template <typename T>
Result<T> member(const json::Value& args, std::string_view key,
                 json::Decoded<T> (*decode)(const json::Value&)) {
  // A missing key and a value that fails to decode give different reasons. The decoder's reason is
  // prefixed with the key in backticks.
  const json::Value* value = json::find_member(args, key);
  if (value == nullptr) return fail("missing `" + std::string(key) + "`");
  auto decoded = decode(*value);
  if (!decoded) return fail("`" + std::string(key) + "`: " + decoded.error());
  return std::move(*decoded);
}

// type and timestamp_ms are required for every event. Away also needs reason, and Sample needs
// four more members. Any other type string fails.
Result<tracker::TrackerEvent> parse_event(const json::Value& args) {
  auto type = member(args, "type", json::decode_string);
  if (!type) return fail(type.error());
  auto at = member(args, "timestamp_ms", json::decode_i64);
  if (!at) return fail(at.error());
  if (*type == "IdleStarted") return tracker::IdleStarted{*at};
  if (*type == "IdleEnded") return tracker::IdleEnded{*at};
  if (*type == "Away") {
    auto reason = member(args, "reason", json::decode_string);
    if (!reason) return fail(reason.error());
    return tracker::Away{*reason, *at};
  }
  if (*type != "Sample") return fail("unknown event type " + *type);
  auto process = member(args, "process_name", json::decode_string);
  auto title = member(args, "window_title", json::decode_string);
  auto state = member(args, "window_state", json::decode_string);
  auto monitors = member(args, "monitor_count", json::decode_u32);
  // All four Sample members are decoded before any check. The first failure, in the order process,
  // title, state, monitors, is the one reported.
  for (const auto* error :
       {process ? nullptr : &process.error(), title ? nullptr : &title.error(),
        state ? nullptr : &state.error(), monitors ? nullptr : &monitors.error()}) {
    if (error != nullptr) return fail(*error);
  }
  return tracker::Sample{*process, *title, *state, *at, *monitors};
}

// On success the body is taken as JSON text already written, such as "null". On failure the error
// is encoded as a JSON string.
std::string frame(Result<std::string> result) {
  shell::Answer answer{result.has_value(), {}};
  if (result) {
    answer.body = std::move(*result);
  } else {
    json::append_string(answer.body, result.error());
  }
  return shell::frame_answer(std::move(answer));
}

}  // namespace

ClockReadings HarnessClock::read() const {
  std::lock_guard lock(mutex_);
  // Reads the system clock until a test first fixes or steps the time. From then on it reads the
  // fixed clock.
  return fixed_ ? fixed_->read() : SystemClock::instance().read();
}

// Callers must already hold mutex_. The first call seeds the fixed clock from the current system
// wall and monotonic readings, so a step with no prior fix starts from real time.
FixedClock& HarnessClock::fixed() {
  if (!fixed_) {
    const ClockReadings system = SystemClock::instance().read();
    fixed_.emplace(system.wall_ms, system.monotonic_ms);
  }
  return *fixed_;
}

void HarnessClock::fix(std::int64_t now_ms) {
  std::lock_guard lock(mutex_);
  fixed().set(now_ms);
}

void HarnessClock::step_wall(std::int64_t delta_ms) {
  std::lock_guard lock(mutex_);
  fixed().step_wall(delta_ms);
}

Harness::Harness(shell::FakeShell& shell, HarnessClock& clock, const platform::Platform& platform,
                 const platform::FakeUrlOpener& opener, const google_drive::CloudConfig& cloud)
    : shell_(shell), platform_(platform), clock_(clock), opener_(opener), cloud_(cloud) {
  // Installed in the constructor, so every event the shell emits is counted and recorded.
  shell_.set_event_listener([this](std::string_view name) { on_event(name); });
}

// Blocks until the shell's loop runs a posted task, which shows that the loop is taking work.
void Harness::wait_until_serving() {
  std::promise<void> serving;
  shell_.post([&serving] { serving.set_value(); });
  serving.get_future().wait();
}

void Harness::add_event_listener(std::function<void(std::string_view)> listener) {
  std::lock_guard lock(mutex_);
  listeners_.push_back(std::move(listener));
}

// Listeners are copied under the lock and called after it is released. The notify wakes push_event
// waiting on events_seen_.
void Harness::on_event(std::string_view name) {
  std::vector<std::function<void(std::string_view)>> listeners;
  {
    std::lock_guard lock(mutex_);
    ++events_seen_;
    event_names_.emplace_back(name);
    listeners = listeners_;
  }
  changed_.notify_all();
  for (const auto& listener : listeners) listener(name);
}

std::string Harness::request(std::string_view command, json::Value args) {
  return start_request(command, std::move(args))();
}

// Shell commands are sent now, but their answers are taken only when the returned function runs,
// so a test can send several requests before reading any. Harness commands run at once, and their
// framed answer is stored in the function.
std::function<std::string()> Harness::start_request(std::string_view command, json::Value args) {
  // Nothing would handle it: the loop is ending or has ended.
  if (program_exited_.load()) return [] { return frame(fail(std::string(kProgramExited))); };
  if (command.starts_with("harness_")) {
    return [answer = frame(harness_request(command, args))]() mutable { return std::move(answer); };
  }
  const bool exits = command == "exit_app";
  const shell::CallId id = shell_.call(std::string(command), std::move(args));
  return [this, id, exits] {
    auto answer = shell_.take_answer(id);
    if (!answer) return frame(fail(std::string(kProgramExited)));
    // Only a successful exit_app marks the program exited. After that, requests are answered with
    // kProgramExited without reaching the shell.
    if (exits && answer->ok) program_exited_.store(true);
    return shell::frame_answer(std::move(*answer));
  };
}

// A command counts as a task when its table entry has a task_failure_prefix.
bool Harness::is_task(std::string_view command) {
  const commands::CommandEntry* entry = commands::find_command(commands::command_table(), command);
  return entry != nullptr && entry->task_failure_prefix.has_value();
}

// Counts an answer as in flight for its whole lifetime. The destructor notifies changed_, so
// finish_tasks and wait_for_answers re-check their counts.
Harness::Answering::Answering(Harness& harness, std::string_view command)
    : harness_(harness), task_(is_task(command)) {
  std::lock_guard lock(harness_.mutex_);
  ++harness_.answers_in_flight_;
  if (task_) ++harness_.task_answers_in_flight_;
}

Harness::Answering::~Answering() {
  {
    std::lock_guard lock(harness_.mutex_);
    --harness_.answers_in_flight_;
    if (task_) --harness_.task_answers_in_flight_;
  }
  harness_.changed_.notify_all();
}

// Only task answers are waited for. Answers to other commands may still be in flight when this
// returns.
void Harness::finish_tasks() {
  app::task_runtime().abandon_waits();
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return task_answers_in_flight_ == 0; });
}

void Harness::wait_for_answers() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return answers_in_flight_ == 0; });
}

Result<std::string> Harness::harness_request(std::string_view command, const json::Value& args) {
  if (command == "harness_event") return push_event(args);
  if (command == "harness_set_now") {
    auto now = member(args, "nowMs", json::decode_i64);
    if (!now) return fail(now.error());
    clock_.fix(*now);
    return "null";
  }
  if (command == "harness_step_wall") {
    auto delta = member(args, "deltaMs", json::decode_i64);
    if (!delta) return fail(delta.error());
    clock_.step_wall(*delta);
    return "null";
  }
  if (command == "harness_checkpoint") {
    db::checkpoint_pass(shell_.state<commands::AppState>()->db);
    return "null";
  }
  if (command == "harness_emitted") return emitted();
  if (command == "harness_set_idle") {
    auto idle = member(args, "idleMs", json::decode_u32);
    if (!idle) return fail(idle.error());
    if (desktop_ == nullptr) return fail("no fake desktop");
    desktop_->set_input_idle_ms(*idle);
    return "null";
  }
  if (command == "harness_opened") return opened();
  // Waits for pending task answers before setting exiting_.
  if (command == "harness_exit") {
    finish_tasks();
    exiting_.store(true);
    return "null";
  }
  return fail("Command " + std::string(command) + " not found");
}

// The flush runs on the shell's loop, then that loop exits with the code. Nothing is posted once
// the program has exited.
void Harness::begin_exit(int code) {
  if (program_exited_.load()) return;
  shell_.post([this, code] {
    app::shutdown_flush(shell_.state<commands::AppState>()->db, platform_, cloud_);
    shell_.exit(code);
  });
}

// events_seen_ is read, and the event sent, while mutex_ is held. on_event needs the same lock, so
// its increment can only land once wait_for has released the lock. For example, if before is 3,
// the wait ends when the count reaches 4.
Result<std::string> Harness::push_event(const json::Value& args) {
  auto event = parse_event(args);
  if (!event) return fail(event.error());
  std::unique_lock lock(mutex_);
  const std::uint64_t before = events_seen_;
  tracker::send_tracker_event(std::move(*event));
  // The consumer tells the page after every event it has handled.
  if (!changed_.wait_for(lock, kEventTimeout, [&] { return events_seen_ > before; })) {
    return fail("the event was not handled in time");
  }
  return "null";
}

// Lists every event name in the order it was seen, each with a null payload.
Result<std::string> Harness::emitted() const {
  std::string out;
  json::Writer w(out);
  w.begin_array();
  std::lock_guard lock(mutex_);
  for (const auto& name : event_names_)
    w.begin_object().member("event", name).key("payload").null().end_object();
  w.end_array();
  return out;
}

// Reads the URLs straight from the opener, without taking mutex_.
Result<std::string> Harness::opened() const {
  std::string out;
  json::Writer w(out);
  w.begin_array();
  for (const auto& url : opener_.opened()) w.value(url);
  w.end_array();
  return out;
}

}  // namespace quorlane::harness

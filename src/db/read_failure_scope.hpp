#pragma once
// Collects the first failed read of the statements a thread runs while a scope lives, so that a
// report, whose scans otherwise end quietly with what they read, can answer the failure (a
// damaged page, an I/O error) as its error instead of a partial or empty result.
// Thread: a scope belongs to the thread that made it and sees only that thread's statements.
#include <optional>
#include <string>
#include <string_view>

namespace quorlane::db {

class ReadFailureScope {
 public:
  // Becomes the thread's innermost scope until destroyed; scopes nest.
  ReadFailureScope();
  // Hands a failure on to the enclosing scope, which keeps its own first one.
  ~ReadFailureScope();
  ReadFailureScope(const ReadFailureScope&) = delete;
  ReadFailureScope& operator=(const ReadFailureScope&) = delete;

  // SQLite's message for the first read that failed in this scope, if any.
  [[nodiscard]] const std::optional<std::string>& failure() const { return failure_; }

  // Tells the thread's innermost scope, if there is one, that a read failed with `error`.
  static void note(std::string_view error);

 private:
  ReadFailureScope* outer_;
  std::optional<std::string> failure_;
};

}  // namespace quorlane::db

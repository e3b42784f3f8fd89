/*
 * A per-thread chain of scopes, linked by outer_, sends each noted read failure to the innermost
 * live scope, which keeps only the first message it gets.
 */
#include "db/read_failure_scope.hpp"

namespace quorlane::db {
namespace {

thread_local ReadFailureScope* innermost = nullptr;

}  // namespace

ReadFailureScope::ReadFailureScope() : outer_(innermost) { innermost = this; }

ReadFailureScope::~ReadFailureScope() {
  innermost = outer_;
  // A failure the outer scope already holds stays; the inner one is dropped.
  if (failure_ && outer_ != nullptr && !outer_->failure_) outer_->failure_ = std::move(failure_);
}

void ReadFailureScope::note(std::string_view error) {
  if (innermost != nullptr && !innermost->failure_) innermost->failure_ = std::string(error);
}

}  // namespace quorlane::db

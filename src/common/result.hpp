#pragma once
// The one result type of the program: a value or the human-readable error text that the user reads.
// Errors are made where the failure is understood and passed up unchanged.
#include <expected>
#include <string>

namespace quorlane {

template <typename T>
using Result = std::expected<T, std::string>;

// Builds the error side of a Result from its text.
inline std::unexpected<std::string> fail(std::string text) {
  return std::unexpected<std::string>(std::move(text));
}

}  // namespace quorlane

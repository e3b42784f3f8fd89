#pragma once
// The one-shot enrolment from a terminal or a provisioning script: "quorlane enroll --server
// <url> [--token <tok>] [--name <device>] [--org <org>] [--allow-pause]" and "quorlane --enroll
// <server_url> <employee_token> <organization_name> [--allow-pause]". It prints its outcome and
// ends the process, without a window and without opening the database; every other command line
// starts the desktop program.
// Thread: the main thread, before any other thread exists.
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "enterprise/enrollment.hpp"

namespace quorlane::app {

// A command line that asks for enrolment: what to enrol, the server as typed.
struct EnrollCommand {
  enterprise::EnrollmentRequest request;
};

// A command line that asks for enrolment but cannot be carried out: the usage message.
struct EnrollUsageError {
  std::string message;
};

struct StartProgram {};

using CommandLine = std::variant<StartProgram, EnrollCommand, EnrollUsageError>;

// Reads the arguments (argument 0 is the program). Only argument 1 decides: "enroll" or
// "--enroll" ask for enrolment, anything else starts the program.
[[nodiscard]] CommandLine parse_command_line(std::span<const std::string> args);

// Carries out an enrolment command line: the four report lines on `out` and 0, or the message on
// `err` and 1. None when the command line starts the program instead.
[[nodiscard]] std::optional<int> run_enroll_command_line(std::span<const std::string> args,
                                                         const enterprise::ConfigPlaces& places,
                                                         std::ostream& out, std::ostream& err);

}  // namespace quorlane::app

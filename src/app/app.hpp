// The program's spine: parse the command line, assemble the base
// configuration, dispatch to the handler of the chosen command and map its
// outcome to an exit status and, on failure, one report on standard error.
//
// Exit statuses: whatever a handler returns on success; 1 for an error
// ("Error: " and the error's report on `err`); 2 for a usage error; 0 after
// help or version; 130 when the user aborted a full-screen dialogue
// ("\nInterrupted; nothing written.\n" on `err`).
#pragma once

#include "base/command_io.hpp"

namespace citeforge {

// Runs citeforge with the process streams; returns the exit status.
[[nodiscard]] int run_app(int argc, const char* const* argv);
// Runs citeforge with the given streams (tests use string streams). Warnings
// emitted while the command runs are written to `io.err`.
[[nodiscard]] int run_app(int argc, const char* const* argv, CommandIo io);

}  // namespace citeforge

// The program's spine: parse the command line, assemble the base
// configuration, dispatch to the handler of the chosen command and map its
// outcome to an exit status and, on failure, one report on standard error.
#pragma once

#include "command_io.hpp"

namespace citeforge {

// Runs citeforge with the process streams; returns the exit status.
[[nodiscard]] int run_app(int argc, const char* const* argv);
// Runs citeforge with the given streams (tests use string streams).
[[nodiscard]] int run_app(int argc, const char* const* argv, CommandIo io);

}  // namespace citeforge

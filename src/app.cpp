/*
 * Packs the process streams and whether standard input is a terminal into a CommandIo for the
 * stream-taking overload, which writes one error line and returns 1.
 */
#include "app.hpp"

#include <unistd.h>

#include <iostream>

namespace citeforge {

int run_app(int argc, const char* const* argv) {
  CommandIo io{std::cin, std::cout, std::cerr, isatty(STDIN_FILENO) == 1};
  return run_app(argc, argv, io);
}

int run_app(int /*argc*/, const char* const* /*argv*/, CommandIo io) {
  io.err << "Error: not implemented yet\n";
  return 1;
}

}  // namespace citeforge

// The streams a command handler is given by the program entry. Handlers write
// results to `out` and prompts, progress and warnings to `err`; the library
// never touches the process streams directly.
#pragma once

#include <istream>
#include <ostream>

namespace citeforge {

struct CommandIo {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  bool stdin_is_terminal = false;
  // Progress is drawn with control sequences only on a terminal.
  bool stderr_is_terminal = false;
  // Diffs are coloured only on a terminal.
  bool stdout_is_terminal = false;
};

}  // namespace citeforge

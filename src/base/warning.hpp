// Warnings: recoverable problems reported as single lines on standard error
// without changing the exit status. The library never writes to the process
// streams itself; the program entry installs the sink that does.
#pragma once

#include <functional>
#include <string_view>

namespace citeforge {

using WarningSink = std::function<void(std::string_view)>;

// Installs `sink` for all later warnings and returns the previous one. Without
// a sink, warnings are dropped. Install before starting worker threads.
WarningSink set_warning_sink(WarningSink sink);

// Passes `text` (a complete line, ending in "\n") to the installed sink.
// Safe to call from several threads at once.
void emit_warning(std::string_view text);

}  // namespace citeforge

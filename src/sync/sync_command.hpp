// The `sync` command: every entry of a file (or of pasted text) reviewed on
// the review screen, accepted updates and skip markers written back as soon
// as they are chosen.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/command_io.hpp"
#include "base/error.hpp"
#include "config/config.hpp"
#include "net/cached_get.hpp"
#include "sync/terminal.hpp"

namespace citeforge::sync {

struct SyncOptions {
  // The file the text came from and goes back to; none for pasted text,
  // which is printed instead.
  std::optional<std::filesystem::path> input_file;
  bool quiet = false;
};

// Opens the terminal the review draws on; the program's is `CursesTerminal`.
using TerminalOpener = std::function<Result<std::unique_ptr<Terminal>>()>;

// A file without a directive line first gets the settings dialogue; a block
// it writes goes to the top of the file before anything else happens.
// Then reviews the entries of `text` in file order (skip-marked ones count as
// skipped without being shown). After each accepted update or skip-forever
// marker the file is replaced with the original text and every edit so far;
// pasted text is printed with its edits at the end. The terminal is opened
// before the first reviewed entry and given back before anything is printed:
// the always-skip lines and, unless `quiet`, the summary on standard error.
// Ctrl+C ends the run with `Interrupted` (edits already written stay).
[[nodiscard]] Result<int> run_sync_command(const SyncOptions& options, std::string text,
                                           const ConfigLayers& base, CommandIo io,
                                           net::OnlineSettings online = {},
                                           TerminalOpener open_terminal = {});

}  // namespace citeforge::sync

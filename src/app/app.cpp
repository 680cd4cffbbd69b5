#include "app/app.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "app/cli.hpp"
#include "app/file_runs.hpp"
#include "base/error.hpp"
#include "base/utils.hpp"
#include "base/warning.hpp"
#include "check/main.hpp"
#include "config/config.hpp"
#include "format/format.hpp"
#include "io/bib_reader.hpp"
#include "io/convert.hpp"
#include "net/cache_command.hpp"
#include "net/cached_get.hpp"
#include "sync/doi_to.hpp"
#include "sync/engine.hpp"
#include "sync/sync_command.hpp"

namespace citeforge {
namespace {

// Warnings go to the run's error stream for as long as the run lasts; the
// previous sink comes back afterwards so that in-process runs do not leave a
// sink pointing at a stream that no longer exists.
class WarningSinkScope {
 public:
  explicit WarningSinkScope(std::ostream& err)
      : previous_(set_warning_sink([&err](std::string_view text) { err << text; })) {}
  ~WarningSinkScope() { set_warning_sink(std::move(previous_)); }
  WarningSinkScope(const WarningSinkScope&) = delete;
  WarningSinkScope& operator=(const WarningSinkScope&) = delete;

 private:
  WarningSink previous_;
};

Result<int> run_sync(const cli::Sync& command, const ConfigLayers& base, CommandIo io) {
  // The review screen reads keys from the terminal; piped input would be
  // taken for key presses.
  if (!io.stdin_is_terminal) {
    return fail(
        "`sync` needs an interactive terminal to review each update.\n"
        "Use `citeforge autosync` to apply updates automatically.");
  }
  std::string text;
  if (command.input_file) {
    Result<std::string> content = read_bib_file(*command.input_file);
    if (!content) return std::unexpected(std::move(content.error()));
    text = std::move(*content);
  } else {
    io.err << "\x1b[2mPaste BibTeX entries, then press Ctrl+D when done:\x1b[0m\n";
    io.err.flush();
    text.assign(std::istreambuf_iterator<char>(io.in), std::istreambuf_iterator<char>());
    if (trim_unicode(text).empty()) return fail("No input provided.");
  }
  // Both the settings dialogue and the review start from the base
  // configuration, so a broken citeforge.toml ends the run before either.
  Result<CFConfig> config = resolve_config(base);
  if (!config) return std::unexpected(std::move(config.error()));
  return sync::run_sync_command({.input_file = command.input_file, .quiet = command.quiet},
                                std::move(text), base, io);
}

// One line per command: each hands the parsed values to the command's handler.
Result<int> dispatch(const Commands& command, const ConfigLayers& base, CommandIo io) {
  struct Dispatch {
    const ConfigLayers& base;
    CommandIo io;
    Result<int> operator()(const cli::Sync& c) const { return run_sync(c, base, io); }
    Result<int> operator()(const cli::Autosync& c) const {
      return sync::run_autosync_command({.input_file = c.input_file,
                                         .to_stdout = c.to_stdout,
                                         .check = c.check,
                                         .verbosity = verbosity_of(c),
                                         .mode = c.mode},
                                        base, io);
    }
    Result<int> operator()(const cli::Format& c) const { return run_format_paths(c, base, io); }
    Result<int> operator()(const cli::Check& c) const { return run_check_paths(c, base, io); }
    Result<int> operator()(const cli::Convert& c) const { return run_convert_input(c, base, io); }
    Result<int> operator()(const cli::DoiTo& c) const {
      return sync::run_doi_to_command(c.output_format, c.doi, base, io);
    }
    Result<int> operator()(const cli::Cache& c) const {
      return c.action == cli::Cache::Action::Dir ? net::run_cache_dir(net::cache_dir(), io)
                                                 : net::run_cache_clear(net::cache_dir(), io);
    }
  };
  return std::visit(Dispatch{base, io}, command);
}

}  // namespace

int run_app(int argc, const char* const* argv) {
  // Standard error is buffered for the run (and flushed at its end and before
  // every prompt), so that a conversion warning about each of many thousand
  // fields is not one system call each.
  std::cerr.unsetf(std::ios::unitbuf);
  CommandIo io{std::cin,
               std::cout,
               std::cerr,
               ::isatty(STDIN_FILENO) == 1,
               ::isatty(STDERR_FILENO) == 1,
               ::isatty(STDOUT_FILENO) == 1};
  const int status = run_app(argc, argv, io);
  std::cerr.flush();
  return status;
}

int run_app(int argc, const char* const* argv, CommandIo io) {
  std::variant<Cli, CliExit> parsed = parse_command_line(argc, argv, io.out, io.err);
  if (const CliExit* exit = std::get_if<CliExit>(&parsed)) return exit->status;
  const Cli& cli = std::get<Cli>(parsed);

  const WarningSinkScope warnings(io.err);
  const ConfigLayers base = base_layers();
  Result<int> outcome = dispatch(cli.command, base, io);

  // Output lost to a full disk or a closed pipe must not pass for success.
  io.out.flush();
  if (outcome && !io.out) outcome = fail("failed writing to standard output");

  if (outcome) return *outcome;
  if (outcome.error().kind == Error::Kind::Interrupted) {
    io.err << "\nInterrupted; nothing written.\n";
    return 130;
  }
  io.err << "Error: " << render_error_report(outcome.error()) << "\n";
  return 1;
}

}  // namespace citeforge

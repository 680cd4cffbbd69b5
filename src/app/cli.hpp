// The command line of citeforge: the subcommands with their aliases,
// positionals and options, and the parsed result as one `Commands` value.
//
// Parsing prints help and version texts and usage errors itself: help and
// version go to `out` and end the run with status 0, usage errors go to `err`
// with the usage line and end it with status 2. Only a complete command line
// yields a `Cli`; nothing else (configuration, files) is touched before that.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <variant>

#include "io/output_format.hpp"
#include "sync/mode.hpp"

namespace citeforge {
namespace cli {

// `sync [-q] [INPUT_FILE]`; without a file the text is read from standard input.
struct Sync {
  std::optional<std::filesystem::path> input_file;
  bool quiet = false;
};

// `autosync [--stdout] [--check] [-q|-v] [--mode MODE] INPUT_FILE`.
struct Autosync {
  std::filesystem::path input_file;
  bool to_stdout = false;  // --stdout (`stdout` itself is a macro of <cstdio>)
  bool check = false;
  bool quiet = false;
  bool verbose = false;  // never together with `quiet`
  SyncMode mode = SyncMode::Override;
};

// `format [--check] INPUT_FILE`.
struct Format {
  std::filesystem::path input_file;
  bool check = false;
};

// `check [--fix] [--online] INPUT_FILE`.
struct Check {
  std::filesystem::path input_file;
  bool fix = false;
  bool online = false;
};

// `convert INPUT_FILE OUTPUT_FILE`.
struct Convert {
  std::filesystem::path input_file;
  std::filesystem::path output_file;
};

// `doi-to OUTPUT_FORMAT DOI`.
struct DoiTo {
  OutputFormat output_format = OutputFormat::Biblatex;
  std::string doi;
};

// `cache dir` or `cache clear`.
struct Cache {
  enum class Action : std::uint8_t { Dir, Clear };
  Action action = Action::Dir;
};

}  // namespace cli

// One alternative per subcommand, in the order they are listed in help.
using Commands = std::variant<cli::Sync, cli::Autosync, cli::Format, cli::Check, cli::Convert,
                              cli::DoiTo, cli::Cache>;

// A complete, valid command line.
struct Cli {
  Commands command;
};

// The parser already printed help, version or a usage error; end with `status`.
struct CliExit {
  int status = 0;
};

// Parses the process arguments (`argv[0]` is the program path). Help and
// version are written to `out`, usage errors to `err`.
[[nodiscard]] std::variant<Cli, CliExit> parse_command_line(int argc, const char* const* argv,
                                                            std::ostream& out, std::ostream& err);

// `Quiet` with --quiet, `Verbose` with --verbose, else `Normal`.
[[nodiscard]] Verbosity verbosity_of(const cli::Autosync& command);

// The primary name of the command ("sync", "doi-to", "cache", ...).
[[nodiscard]] std::string_view command_name(const Commands& command);

}  // namespace citeforge

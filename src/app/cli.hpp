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
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "check/report.hpp"
#include "io/output_format.hpp"
#include "sync/mode.hpp"

namespace CLI {
class App;
}  // namespace CLI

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

// `format [--check] [--diff] [--stdin-filename NAME] INPUT_FILE...`: files and
// directories, or a lone "-" for standard input.
struct Format {
  std::vector<std::filesystem::path> input_files;
  bool check = false;
  bool diff = false;
  std::optional<std::string> stdin_filename;  // only with "-"
};

// When the check report carries colour and bold sequences.
enum class ColorChoice : std::uint8_t { Auto, Always, Never };

// `check [--fix] [--online] [--output-format FORMAT] [--statistics] [--color WHEN]
//  [--stdin-filename NAME] INPUT_FILE...`.
struct Check {
  std::vector<std::filesystem::path> input_files;
  bool fix = false;
  bool online = false;
  // The form of the report; never given together with `fix`.
  check::ReportOptions report;
  std::optional<ColorChoice> color;  // absent when not given
  std::optional<std::string> stdin_filename;
};

// `convert [--from FORMAT] [--stdin-filename NAME] INPUT_FILE OUTPUT_FILE`.
struct Convert {
  std::filesystem::path input_file;
  std::filesystem::path output_file;
  // The input's format, in place of its extension; the names are those of
  // the entry formats.
  std::optional<OutputFormat> from;
  std::optional<std::string> stdin_filename;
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

// Calls `use` with the definition the parser works from, for texts that
// describe the command line (manual page, shell completions).
void with_command_line_definition(const std::function<void(const CLI::App&)>& use);
// Whether `paths` is the lone "-" that stands for standard input.
[[nodiscard]] bool is_stdin_argument(const std::vector<std::filesystem::path>& paths);

// `Quiet` with --quiet, `Verbose` with --verbose, else `Normal`.
[[nodiscard]] Verbosity verbosity_of(const cli::Autosync& command);

// The primary name of the command ("sync", "doi-to", "cache", ...).
[[nodiscard]] std::string_view command_name(const Commands& command);

}  // namespace citeforge

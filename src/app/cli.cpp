/*
 * Defines citeforge's command line with CLI11, parses the arguments against it and turns the
 * result into one Commands alternative. define_command_line binds every option to a field of
 * ParsedValues and returns the Subcommands handles. After a successful parse, check_combinations
 * enforces the rules the parser cannot express, and chosen_command builds the value of whichever
 * subcommand was parsed, moving strings out of ParsedValues. parse_command_line catches help,
 * version and parse errors, prints them and turns them into a CliExit status.
 * with_command_line_definition rebuilds the same definition for the documentation generators, so
 * the texts and the parser share one source of options.
 */
#include "app/cli.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/error.hpp"

namespace citeforge {
namespace {

// Subcommands are listed under their primary name only: aliases are accepted
// on the command line but would clutter the overview.
class HelpFormatter : public CLI::Formatter {
 public:
  // Builds the overview line from get_name alone, so an alias never appears; the description is
  // aligned at the formatter's column width.
  std::string make_subcommand(const CLI::App* sub) const override {
    std::stringstream out;
    CLI::detail::format_help(out, sub->get_name(), sub->get_description(), get_column_width());
    return out.str();
  }
};

// Everything the parser writes into while it runs; the `Commands` value is
// built from it once parsing succeeded.
struct ParsedValues {
  // Stays empty when no file is given; chosen_command tells that case apart by the option's count,
  // not by the string.
  std::string sync_input;
  bool sync_quiet = false;

  std::string autosync_input;
  bool autosync_stdout = false;
  bool autosync_check = false;
  bool autosync_quiet = false;
  bool autosync_verbose = false;
  // Holds the value used when --mode is absent; chosen_command maps only "merge" to
  // SyncMode::Merge and anything else to Override.
  std::string autosync_mode = "override";

  std::vector<std::string> format_inputs;
  bool format_check = false;
  bool format_diff = false;
  std::string format_stdin_filename;

  std::vector<std::string> check_inputs;
  bool check_fix = false;
  bool check_online = false;
  // Needs a valid starting value: report_format_from_option reads it even when --output-format is
  // absent, and an unknown name ends in internal_error.
  std::string check_output_format = "text";
  bool check_statistics = false;
  // Read only when --color was counted; otherwise Check::color stays absent.
  std::string check_color;
  std::string check_stdin_filename;

  std::string convert_input;
  std::string convert_output;
  std::string convert_from;
  std::string convert_stdin_filename;

  std::string doi_to_format;
  std::string doi_to_doi;
};

// Pointers into objects owned by the CLI11 App; they are valid only while that App lives, and
// serve to ask which subcommand was parsed and whether an option was counted.
struct Subcommands {
  CLI::App* sync = nullptr;
  CLI::Option* sync_input = nullptr;
  CLI::App* autosync = nullptr;
  CLI::Option* autosync_mode = nullptr;
  CLI::App* format = nullptr;
  CLI::Option* format_stdin_filename = nullptr;
  CLI::App* check = nullptr;
  CLI::Option* check_color = nullptr;
  CLI::Option* check_stdin_filename = nullptr;
  CLI::App* convert = nullptr;
  CLI::Option* convert_from = nullptr;
  CLI::Option* convert_stdin_filename = nullptr;
  CLI::App* doi_to = nullptr;
  CLI::App* cache = nullptr;
  CLI::App* cache_dir = nullptr;
  CLI::App* cache_clear = nullptr;
};

// A positional shows its value name alone, without a type.
CLI::Option* add_positional(CLI::App& app, const std::string& value_name, std::string& target,
                            const std::string& help) {
  // An empty type name leaves only the value name in help and usage, e.g. "INPUT_FILE" with no
  // type after it.
  return app.add_option(value_name, target, help)->type_name("");
}

// The files and directories a command works through; "-" is standard input.
CLI::Option* add_paths(CLI::App& app, std::vector<std::string>& target, const std::string& help) {
  // Bound to a vector and required, so it collects every remaining word and at least one path must
  // be given.
  return app.add_option("INPUT_FILE", target, help)->type_name("")->required();
}

constexpr const char* kStdinFilenameHelp =
    "Name of the text read from standard input (`-`): decides its dialect and names it in reports";

CLI::Option* add_stdin_filename(CLI::App& app, std::string& target) {
  return app.add_option("--stdin-filename", target, kStdinFilenameHelp)->type_name("NAME");
}

// Every option writes into `v` by reference, so `v` must outlive the parse; the returned handles
// point into `app`.
Subcommands define_command_line(CLI::App& app, ParsedValues& v) {
  Subcommands s;
  app.formatter(std::make_shared<HelpFormatter>());
  // The version text is joined at compile time, so CITEFORGE_VERSION must expand to a string
  // literal.
  app.set_version_flag("-V,--version", "citeforge " CITEFORGE_VERSION, "Print version");
  app.set_help_flag("-h,--help", "Print help");
  // Exactly one subcommand, so that a later word that happens to name another
  // subcommand (a file called "check") is read as an argument of the first.
  app.require_subcommand(1, 1);

  s.sync = app.add_subcommand(
      "sync", "Interactively sync bibliography entries with online sources, reviewing each update");
  // "update" and "up" select sync on the command line, but HelpFormatter keeps them out of the
  // overview.
  s.sync->alias("update")->alias("up");
  s.sync_input =
      add_positional(*s.sync, "INPUT_FILE", v.sync_input,
                     "input bibliography file (reads from stdin and prints to stdout if omitted)");
  s.sync->add_flag("-q,--quiet", v.sync_quiet, "Don't print the final summary line");

  s.autosync = app.add_subcommand("autosync",
                                  "Automatically sync bibliography files with information from "
                                  "online sources, applying every match without review");
  // Required here, unlike sync's optional file: autosync has no standard-input form.
  add_positional(*s.autosync, "INPUT_FILE", v.autosync_input, "input bibliography file")
      ->required();
  s.autosync->add_flag("--stdout", v.autosync_stdout,
                       "Write output to stdout instead of modifying the file in place");
  s.autosync->add_flag("--check", v.autosync_check,
                       "Don't write any changes; report per-entry updates/no-matches and exit "
                       "with non-zero status if any occurred");
  CLI::Option* quiet =
      s.autosync->add_flag("-q,--quiet", v.autosync_quiet, "Don't show progress info");
  // With excludes, giving both -q and -v is a usage error, so an Autosync value never has both
  // `quiet` and `verbose` set.
  s.autosync
      ->add_flag("-v,--verbose", v.autosync_verbose,
                 "Print a line per entry showing which source matched, or why it didn't")
      ->excludes(quiet);
  // IsMember rejects any other word at parse time; the value used when --mode is absent is the
  // initial value of ParsedValues::autosync_mode.
  s.autosync_mode =
      s.autosync
          ->add_option("--mode", v.autosync_mode,
                       "Merge the original entry's fields with the candidate's (keeping fields the "
                       "candidate lacks), or fully override with just the candidate's data")
          ->type_name("MODE")
          ->check(CLI::IsMember({"merge", "override"}))
          ->default_str("override");

  s.format = app.add_subcommand("format", "Format bibliography files");
  s.format->alias("fmt")->alias("f");
  add_paths(*s.format, v.format_inputs, "File to format");
  s.format->add_flag("--check", v.format_check,
                     "Avoid writing any formatted files back; instead, exit with a non-zero status "
                     "code if any files would have been modified, and zero otherwise");
  s.format->add_flag("--diff", v.format_diff,
                     "Avoid writing any formatted files back; instead, print a unified diff of the "
                     "changes and exit with a non-zero status code if there are any");
  // Whether this name may be used at all is checked later by check_stdin_use, against the paths
  // given.
  s.format_stdin_filename = add_stdin_filename(*s.format, v.format_stdin_filename);

  s.check = app.add_subcommand("check", "Check bibliography file consistency");
  add_paths(*s.check, v.check_inputs, "File to check");
  CLI::Option* fix =
      s.check->add_flag("--fix", v.check_fix, "Apply fixes to resolve lint violations");
  s.check->add_flag("--online", v.check_online,
                    "Also run checks that require network requests (URL reachability, DOI "
                    "redirect consistency). Disabled by default");
  // The value is stored only when given; chosen_command leaves Check::color absent otherwise,
  // whatever default help shows.
  s.check_color = s.check
                      ->add_option("--color", v.check_color,
                                   "When the report uses colour: always (unless NO_COLOR is set "
                                   "and this option is not given), on a terminal only, or never")
                      ->type_name("WHEN")
                      ->check(CLI::IsMember({"auto", "always", "never"}))
                      ->default_str("always");
  s.check_stdin_filename = add_stdin_filename(*s.check, v.check_stdin_filename);
  // The allowed words come from check::kReportFormatNames, so help, validation and
  // report_format_from_option all follow that one list.
  CLI::Option* output_format =
      s.check
          ->add_option("--output-format", v.check_output_format,
                       "Report format: text (with source excerpts), json (one object per finding), "
                       "github (workflow annotations) or sarif (SARIF 2.1.0)")
          ->type_name("FORMAT")
          ->check(CLI::IsMember(std::vector<std::string>(check::kReportFormatNames.begin(),
                                                         check::kReportFormatNames.end())))
          ->default_str("text");
  CLI::Option* statistics = s.check->add_flag(
      "--statistics", v.check_statistics,
      "Print the number of findings per rule instead of the findings (as JSON with "
      "--output-format json)");
  // The report forms describe findings; `--fix` prints only its summary. The
  // parser's own exclusion would also change the help line of `--fix`.
  s.check->callback([fix, output_format, statistics] {
    // Runs as the callback of check once its options are parsed; a count above zero means the
    // option was written on the command line, so a default value alone never triggers the error.
    for (const CLI::Option* report : {output_format, statistics}) {
      if (fix->count() > 0 && report->count() > 0) {
        // Thrown as a CLI11 ParseError, so parse_command_line reports it like any other usage
        // error, with the check usage line and status 2.
        throw CLI::ExcludesError(report->get_name(), fix->get_name());
      }
    }
  });

  s.convert = app.add_subcommand("convert", "Convert bibliography files");
  add_positional(*s.convert, "INPUT_FILE", v.convert_input, "input file")->required();
  add_positional(*s.convert, "OUTPUT_FILE", v.convert_output, "output file")->required();
  // Optional in the parser; check_combinations demands it, or --stdin-filename, when the input is
  // "-".
  s.convert_from =
      s.convert
          ->add_option("--from", v.convert_from,
                       "Format of the input, in place of its extension (needed for `-`)")
          ->type_name("FORMAT")
          ->check(CLI::IsMember({"biblatex", "bibtex", "csl-json", "ris"}));
  s.convert_stdin_filename = add_stdin_filename(*s.convert, v.convert_stdin_filename);

  s.doi_to = app.add_subcommand("doi-to", "Turn a DOI into a bibliography entry");
  // "db" selects doi-to as well, but is kept out of the overview.
  s.doi_to->alias("db");
  // The allowed values stand in place of the type; the validator's own
  // description would repeat them after a colon.
  add_positional(*s.doi_to, "OUTPUT_FORMAT", v.doi_to_format, "output format")
      ->required()
      ->check(CLI::IsMember({"biblatex", "bibtex", "csl-json", "ris"}).description(""))
      ->type_name("{biblatex,bibtex,csl-json,ris}");
  add_positional(*s.doi_to, "DOI", v.doi_to_doi, "doi")->required();

  s.cache = app.add_subcommand("cache", "Manage citeforge's cache");
  // Exactly one of dir and clear; a bare `citeforge cache` reaches the branch of
  // parse_command_line that prints help with status 2.
  s.cache->require_subcommand(1, 1);
  s.cache_dir = s.cache->add_subcommand("dir", "Show cache directory");
  s.cache_clear = s.cache->add_subcommand("clear", "Clear cache");
  return s;
}

// Covers the four words IsMember allows for --from and doi-to; any other text ends in
// internal_error.
OutputFormat output_format_from(std::string_view text) {
  if (text == "biblatex") return OutputFormat::Biblatex;
  if (text == "bibtex") return OutputFormat::Bibtex;
  if (text == "csl-json") return OutputFormat::CslJson;
  if (text == "ris") return OutputFormat::Ris;
  internal_error("output format outside the values the parser allows");
}

check::ReportFormat report_format_from_option(std::string_view text) {
  if (const auto format = check::report_format_from(text)) return *format;
  internal_error("report format outside the values the parser allows");
}

// Moves the string out only when the option was counted, so `--stdin-filename ""` gives a present
// but empty name while an absent option gives nullopt.
std::optional<std::string> value_if_given(const CLI::Option* option, std::string& value) {
  if (option->count() == 0) return std::nullopt;
  return std::move(value);
}

// Moves the words out, leaving `words` holding moved-from strings; it is not read again after
// this.
std::vector<std::filesystem::path> paths_of(std::vector<std::string>& words) {
  return {std::make_move_iterator(words.begin()), std::make_move_iterator(words.end())};
}

// Anything other than "auto" and "never" maps to Always; IsMember leaves only "always" for that
// case.
cli::ColorChoice color_from(std::string_view text) {
  if (text == "auto") return cli::ColorChoice::Auto;
  if (text == "never") return cli::ColorChoice::Never;
  return cli::ColorChoice::Always;
}

// Standard input stands alone, and only it can be given a name.
void check_stdin_use(const std::vector<std::string>& paths, const CLI::Option* stdin_filename) {
  // Example: {"-", "a.bib"} is rejected; {"a.bib"} with --stdin-filename is rejected; {"-"} with
  // or without a name passes.
  const bool has_dash = std::find(paths.begin(), paths.end(), "-") != paths.end();
  if (has_dash && paths.size() > 1) {
    throw CLI::ValidationError("INPUT_FILE",
                               "`-` (standard input) cannot be combined with other paths");
  }
  if (!has_dash && stdin_filename->count() > 0) {
    throw CLI::ValidationError("--stdin-filename", "only applies to `-` (standard input)");
  }
}

// Checks that the parser cannot express: run after a successful parse.
void check_combinations(const Subcommands& s, const ParsedValues& v) {
  // Runs only after app.parse succeeded; its ValidationError is a ParseError, so it is reported as
  // a usage error with status 2.
  if (s.format->parsed()) check_stdin_use(v.format_inputs, s.format_stdin_filename);
  if (s.check->parsed()) check_stdin_use(v.check_inputs, s.check_stdin_filename);
  if (s.convert->parsed()) {
    const bool from_stdin = v.convert_input == "-";
    // A one-element list, so only the --stdin-filename rule can fire here, never the
    // combined-paths one.
    check_stdin_use({v.convert_input}, s.convert_stdin_filename);
    // Example: `convert - out.bib` alone is rejected; adding --from ris or a --stdin-filename
    // whose name decides the dialect lets it through.
    if (from_stdin && s.convert_from->count() == 0 && s.convert_stdin_filename->count() == 0) {
      throw CLI::ValidationError("--from", "is needed to read standard input (`-`)");
    }
  }
}

// The command chosen, built from the values the parser stored.
Commands chosen_command(const Subcommands& s, ParsedValues& v) {
  // require_subcommand(1, 1) leaves one parsed top-level subcommand, so at most one branch below
  // applies; the order only follows help.
  if (s.sync->parsed()) {
    cli::Sync sync;
    // A count above zero means INPUT_FILE was given; otherwise input_file stays absent and sync
    // reads standard input.
    if (s.sync_input->count() > 0) sync.input_file = std::move(v.sync_input);
    sync.quiet = v.sync_quiet;
    return sync;
  }
  if (s.autosync->parsed()) {
    return cli::Autosync{.input_file = std::move(v.autosync_input),
                         .to_stdout = v.autosync_stdout,
                         .check = v.autosync_check,
                         .quiet = v.autosync_quiet,
                         .verbose = v.autosync_verbose,
                         .mode = v.autosync_mode == "merge" ? SyncMode::Merge : SyncMode::Override};
  }
  if (s.format->parsed()) {
    return cli::Format{
        .input_files = paths_of(v.format_inputs),
        .check = v.format_check,
        .diff = v.format_diff,
        .stdin_filename = value_if_given(s.format_stdin_filename, v.format_stdin_filename)};
  }
  if (s.check->parsed()) {
    std::optional<cli::ColorChoice> color;
    // color_from runs only on an explicit --color, so an absent option stays distinguishable from
    // a given "always".
    if (s.check_color->count() > 0) color = color_from(v.check_color);
    return cli::Check{
        .input_files = paths_of(v.check_inputs),
        .fix = v.check_fix,
        .online = v.check_online,
        .report = {.format = report_format_from_option(v.check_output_format),
                   .statistics = v.check_statistics},
        .color = color,
        .stdin_filename = value_if_given(s.check_stdin_filename, v.check_stdin_filename)};
  }
  if (s.convert->parsed()) {
    std::optional<OutputFormat> from;
    if (s.convert_from->count() > 0) from = output_format_from(v.convert_from);
    return cli::Convert{
        .input_file = std::move(v.convert_input),
        .output_file = std::move(v.convert_output),
        .from = from,
        .stdin_filename = value_if_given(s.convert_stdin_filename, v.convert_stdin_filename)};
  }
  if (s.doi_to->parsed()) {
    return cli::DoiTo{.output_format = output_format_from(v.doi_to_format),
                      .doi = std::move(v.doi_to_doi)};
  }
  // The children are tested, not s.cache, because cache itself never runs without exactly one of
  // them.
  if (s.cache_dir->parsed()) return cli::Cache{cli::Cache::Action::Dir};
  if (s.cache_clear->parsed()) return cli::Cache{cli::Cache::Action::Clear};
  // Reached only if a parsed subcommand has no branch above.
  internal_error("the parser accepted a command line without a command");
}

// The innermost subcommand the parser entered, and the words that name it
// ("citeforge cache dir"), for the usage line of an error.
std::pair<const CLI::App*, std::string> innermost_command(const CLI::App& app) {
  // Follows the first selected subcommand at each level; each level takes at most one. Example:
  // "citeforge cache dir" yields the dir App and the name "citeforge cache dir".
  const CLI::App* current = &app;
  std::string name = app.get_name();
  for (;;) {
    const std::vector<CLI::App*> selected = current->get_subcommands();
    if (selected.empty()) return {current, name};
    current = selected.front();
    name += " " + current->get_name();
  }
}

}  // namespace

std::variant<Cli, CliExit> parse_command_line(int argc, const char* const* argv, std::ostream& out,
                                              std::ostream& err) {
  CLI::App app{"citeforge", "citeforge"};
  ParsedValues values;
  const Subcommands subcommands = define_command_line(app, values);
  // Used only to build the usage line of an error; the App's own formatter is set in
  // define_command_line.
  const auto formatter = std::make_shared<HelpFormatter>();
  try {
    // check_combinations runs inside the try so its ValidationError lands in the ParseError
    // handler.
    app.parse(argc, argv);
    check_combinations(subcommands, values);
  } catch (const CLI::CallForHelp&) {
    // Help goes to `out` with status 0, unlike usage errors, which go to `err`.
    out << app.help();
    return CliExit{0};
  } catch (const CLI::CallForAllHelp&) {
    out << app.help("", CLI::AppFormatMode::All);
    return CliExit{0};
  } catch (const CLI::CallForVersion& version) {
    out << version.what() << "\n";
    return CliExit{0};
  } catch (const CLI::ParseError& error) {
    const auto [command, name] = innermost_command(app);
    std::string message = error.what();
    // The innermost command needs a subcommand but got none. Example: `citeforge cache` leaves
    // nothing remaining and prints the program's help with status 2; `citeforge cache frob` leaves
    // {"frob"} and reports it as an extra argument.
    if (command->get_require_subcommand_min() > 0 && command->get_subcommands().empty()) {
      // Nothing given where a subcommand is needed: show what there is to
      // choose from. A word that names no subcommand is reported as such.
      const std::vector<std::string> unknown = command->remaining();
      if (unknown.empty()) {
        // Prints the program's help, not the help of the innermost command.
        err << app.help();
        return CliExit{2};
      }
      message = CLI::ExtrasError(unknown).what();
    }
    // The usage line names the innermost command, e.g. "citeforge cache dir", not the whole
    // program.
    err << "error: " << message << "\n\n"
        << formatter->make_usage(command, name) << "\nFor more information, try '--help'.\n";
    return CliExit{2};
  }
  // Reached only after a complete, checked parse; chosen_command then moves strings out of
  // `values`.
  return Cli{chosen_command(subcommands, values)};
}

// The App and its values live only for the call, so `use` must copy out whatever it needs before
// returning.
void with_command_line_definition(const std::function<void(const CLI::App&)>& use) {
  CLI::App app{"citeforge", "citeforge"};
  ParsedValues values;
  define_command_line(app, values);
  use(app);
}

bool is_stdin_argument(const std::vector<std::filesystem::path>& paths) {
  return paths.size() == 1 && paths.front() == "-";
}

// --quiet is tested first; the parser never lets both flags through together.
Verbosity verbosity_of(const cli::Autosync& command) {
  if (command.quiet) return Verbosity::Quiet;
  if (command.verbose) return Verbosity::Verbose;
  return Verbosity::Normal;
}

std::string_view command_name(const Commands& command) {
  struct Names {
    std::string_view operator()(const cli::Sync&) const { return "sync"; }
    std::string_view operator()(const cli::Autosync&) const { return "autosync"; }
    std::string_view operator()(const cli::Format&) const { return "format"; }
    std::string_view operator()(const cli::Check&) const { return "check"; }
    std::string_view operator()(const cli::Convert&) const { return "convert"; }
    std::string_view operator()(const cli::DoiTo&) const { return "doi-to"; }
    std::string_view operator()(const cli::Cache&) const { return "cache"; }
  };
  // Each alternative of Commands must have an overload in Names, or the visit does not compile.
  return std::visit(Names{}, command);
}

}  // namespace citeforge

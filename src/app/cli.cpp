#include "app/cli.hpp"

#include <CLI/CLI.hpp>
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
  std::string make_subcommand(const CLI::App* sub) const override {
    std::stringstream out;
    CLI::detail::format_help(out, sub->get_name(), sub->get_description(), get_column_width());
    return out.str();
  }
};

// Everything the parser writes into while it runs; the `Commands` value is
// built from it once parsing succeeded.
struct ParsedValues {
  std::string sync_input;
  bool sync_quiet = false;

  std::string autosync_input;
  bool autosync_stdout = false;
  bool autosync_check = false;
  bool autosync_quiet = false;
  bool autosync_verbose = false;
  std::string autosync_mode = "override";

  std::string format_input;
  bool format_check = false;

  std::string check_input;
  bool check_fix = false;
  bool check_online = false;

  std::string convert_input;
  std::string convert_output;

  std::string doi_to_format;
  std::string doi_to_doi;
};

struct Subcommands {
  CLI::App* sync = nullptr;
  CLI::Option* sync_input = nullptr;
  CLI::App* autosync = nullptr;
  CLI::Option* autosync_mode = nullptr;
  CLI::App* format = nullptr;
  CLI::App* check = nullptr;
  CLI::App* convert = nullptr;
  CLI::App* doi_to = nullptr;
  CLI::App* cache = nullptr;
  CLI::App* cache_dir = nullptr;
  CLI::App* cache_clear = nullptr;
};

// A positional shows its value name alone, without a type.
CLI::Option* add_positional(CLI::App& app, const std::string& value_name, std::string& target,
                            const std::string& help) {
  return app.add_option(value_name, target, help)->type_name("");
}

Subcommands define_command_line(CLI::App& app, ParsedValues& v) {
  Subcommands s;
  app.formatter(std::make_shared<HelpFormatter>());
  app.set_version_flag("-V,--version", "citeforge " CITEFORGE_VERSION, "Print version");
  app.set_help_flag("-h,--help", "Print help");
  // Exactly one subcommand, so that a later word that happens to name another
  // subcommand (a file called "check") is read as an argument of the first.
  app.require_subcommand(1, 1);

  s.sync = app.add_subcommand(
      "sync", "Interactively sync bibliography entries with online sources, reviewing each update");
  s.sync->alias("update")->alias("up");
  s.sync_input =
      add_positional(*s.sync, "INPUT_FILE", v.sync_input,
                     "input bibliography file (reads from stdin and prints to stdout if omitted)");
  s.sync->add_flag("-q,--quiet", v.sync_quiet, "Don't print the final summary line");

  s.autosync = app.add_subcommand("autosync",
                                  "Automatically sync bibliography files with information from "
                                  "online sources, applying every match without review");
  add_positional(*s.autosync, "INPUT_FILE", v.autosync_input, "input bibliography file")
      ->required();
  s.autosync->add_flag("--stdout", v.autosync_stdout,
                       "Write output to stdout instead of modifying the file in place");
  s.autosync->add_flag("--check", v.autosync_check,
                       "Don't write any changes; report per-entry updates/no-matches and exit "
                       "with non-zero status if any occurred");
  CLI::Option* quiet =
      s.autosync->add_flag("-q,--quiet", v.autosync_quiet, "Don't show progress info");
  s.autosync
      ->add_flag("-v,--verbose", v.autosync_verbose,
                 "Print a line per entry showing which source matched, or why it didn't")
      ->excludes(quiet);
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
  add_positional(*s.format, "INPUT_FILE", v.format_input, "File to format")->required();
  s.format->add_flag("--check", v.format_check,
                     "Avoid writing any formatted files back; instead, exit with a non-zero status "
                     "code if any files would have been modified, and zero otherwise");

  s.check = app.add_subcommand("check", "Check bibliography file consistency");
  add_positional(*s.check, "INPUT_FILE", v.check_input, "File to check")->required();
  s.check->add_flag("--fix", v.check_fix, "Apply fixes to resolve lint violations");
  s.check->add_flag("--online", v.check_online,
                    "Also run checks that require network requests (URL reachability, DOI "
                    "redirect consistency). Disabled by default");

  s.convert = app.add_subcommand("convert", "Convert bibliography files");
  add_positional(*s.convert, "INPUT_FILE", v.convert_input, "input file")->required();
  add_positional(*s.convert, "OUTPUT_FILE", v.convert_output, "output file")->required();

  s.doi_to = app.add_subcommand("doi-to", "Turn a DOI into a bibliography entry");
  s.doi_to->alias("db");
  // The allowed values stand in place of the type; the validator's own
  // description would repeat them after a colon.
  add_positional(*s.doi_to, "OUTPUT_FORMAT", v.doi_to_format, "output format")
      ->required()
      ->check(CLI::IsMember({"biblatex", "bibtex", "csl-json", "ris"}).description(""))
      ->type_name("{biblatex,bibtex,csl-json,ris}");
  add_positional(*s.doi_to, "DOI", v.doi_to_doi, "doi")->required();

  s.cache = app.add_subcommand("cache", "Manage citeforge's cache");
  s.cache->require_subcommand(1, 1);
  s.cache_dir = s.cache->add_subcommand("dir", "Show cache directory");
  s.cache_clear = s.cache->add_subcommand("clear", "Clear cache");
  return s;
}

OutputFormat output_format_from(std::string_view text) {
  if (text == "biblatex") return OutputFormat::Biblatex;
  if (text == "bibtex") return OutputFormat::Bibtex;
  if (text == "csl-json") return OutputFormat::CslJson;
  if (text == "ris") return OutputFormat::Ris;
  internal_error("output format outside the values the parser allows");
}

// The command chosen, built from the values the parser stored.
Commands chosen_command(const Subcommands& s, ParsedValues& v) {
  if (s.sync->parsed()) {
    cli::Sync sync;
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
    return cli::Format{.input_file = std::move(v.format_input), .check = v.format_check};
  }
  if (s.check->parsed()) {
    return cli::Check{
        .input_file = std::move(v.check_input), .fix = v.check_fix, .online = v.check_online};
  }
  if (s.convert->parsed()) {
    return cli::Convert{.input_file = std::move(v.convert_input),
                        .output_file = std::move(v.convert_output)};
  }
  if (s.doi_to->parsed()) {
    return cli::DoiTo{.output_format = output_format_from(v.doi_to_format),
                      .doi = std::move(v.doi_to_doi)};
  }
  if (s.cache_dir->parsed()) return cli::Cache{cli::Cache::Action::Dir};
  if (s.cache_clear->parsed()) return cli::Cache{cli::Cache::Action::Clear};
  internal_error("the parser accepted a command line without a command");
}

// The innermost subcommand the parser entered, and the words that name it
// ("citeforge cache dir"), for the usage line of an error.
std::pair<const CLI::App*, std::string> innermost_command(const CLI::App& app) {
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
  const auto formatter = std::make_shared<HelpFormatter>();
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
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
    if (command->get_require_subcommand_min() > 0 && command->get_subcommands().empty()) {
      // Nothing given where a subcommand is needed: show what there is to
      // choose from. A word that names no subcommand is reported as such.
      const std::vector<std::string> unknown = command->remaining();
      if (unknown.empty()) {
        err << app.help();
        return CliExit{2};
      }
      message = CLI::ExtrasError(unknown).what();
    }
    err << "error: " << message << "\n\n"
        << formatter->make_usage(command, name) << "\nFor more information, try '--help'.\n";
    return CliExit{2};
  }
  return Cli{chosen_command(subcommands, values)};
}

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
  return std::visit(Names{}, command);
}

}  // namespace citeforge

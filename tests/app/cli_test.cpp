/*
 * Tests the command-line interface at two levels: in-process through parse_command_line with
 * string streams, and as the built binary through run_citeforge in a fresh temporary directory.
 * parse turns a word list into an argv, runs the parser, and keeps its result together with both
 * captured streams. command_of and exit_status_of then pick either the chosen command or the exit
 * status out of that result. The binary tests cover where help and version text goes, that usage
 * errors leave files untouched, and how aliases and the terminal-only sync command behave.
 */
#include "app/cli.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace citeforge {
namespace {

using testing::run_citeforge;
using testing::TempDir;

// The parser's outcome, either a Cli carrying the chosen command or a CliExit carrying a status,
// together with whatever the parser wrote to each stream.
struct Parsed {
  std::variant<Cli, CliExit> result;
  std::string out;
  std::string err;
};

// args is taken by value, so the program name can be inserted without changing the caller's
// vector.
Parsed parse(std::vector<std::string> args) {
  // The parser sees argv the way main would, so for {"up", "refs.bib"} the command word is argv[1]
  // and argv.size() is 3.
  args.insert(args.begin(), "citeforge");
  std::vector<const char*> argv;
  // These pointers point into the strings held by args, so args must not grow or change after this
  // loop; that is why the insertion comes first.
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::ostringstream out;
  std::ostringstream err;
  auto result = parse_command_line(static_cast<int>(argv.size()), argv.data(), out, err);
  // The captured stream text is taken only after the parser has returned, so nothing it wrote is
  // lost.
  return {std::move(result), out.str(), err.str()};
}

// Returns the command of type T, or a default T after recording a non-fatal failure. EXPECT is
// used rather than ASSERT because ASSERT cannot appear in a function that returns a value, so the
// caller's checks go on and run against the default object.
template <class T>
T command_of(const Parsed& parsed) {
  const Cli* cli = std::get_if<Cli>(&parsed.result);
  EXPECT_NE(cli, nullptr) << parsed.err;
  if (cli == nullptr) return T{};
  const T* command = std::get_if<T>(&cli->command);
  EXPECT_NE(command, nullptr) << "a different command was chosen";
  return command != nullptr ? *command : T{};
}

// -1 stands for "parsed into a Cli", so a test that expects status 2 fails when the parser
// accepted the input.
int exit_status_of(const Parsed& parsed) {
  const CliExit* exit = std::get_if<CliExit>(&parsed.result);
  return exit != nullptr ? exit->status : -1;
}

// Every name and alias selects its command, which knows its primary name.
TEST(CliParse, NamesAndAliasesSelectTheirCommand) {
  struct Case {
    std::vector<std::string> args;
    std::string_view command;
  };
  const Case cases[] = {
      {{"sync"}, "sync"},
      {{"update"}, "sync"},
      {{"up", "refs.bib"}, "sync"},
      {{"autosync", "refs.bib"}, "autosync"},
      {{"format", "refs.bib"}, "format"},
      {{"fmt", "refs.bib"}, "format"},
      {{"f", "refs.bib"}, "format"},
      {{"doi-to", "ris", "10.1000/x"}, "doi-to"},
      {{"db", "bibtex", "10.1000/x"}, "doi-to"},
      {{"cache", "dir"}, "cache"},
      {{"cache", "clear"}, "cache"},
  };
  // Every case must parse, and command_name must report the primary name, so "update", "up" and
  // "sync" all map to "sync".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const Parsed parsed = parse(c.args);
    const Cli* cli = std::get_if<Cli>(&parsed.result);
    // ASSERT ends the whole test at the first case that does not parse, because cli is
    // dereferenced on the next line.
    ASSERT_NE(cli, nullptr) << parsed.err;
    EXPECT_EQ(command_name(cli->command), c.command);
  }
}

// Values reach the command's fields; options may stand before or after positionals.
TEST(CliParse, ValuesReachTheCommand) {
  // A bare sync has no file: input_file stays an empty optional and quiet is off.
  const auto sync = command_of<cli::Sync>(parse({"sync"}));
  EXPECT_FALSE(sync.input_file.has_value());
  EXPECT_FALSE(sync.quiet);
  // The short flag -q comes before the positional here, and the path still lands in input_file.
  const auto sync_file = command_of<cli::Sync>(parse({"up", "-q", "refs.bib"}));
  EXPECT_EQ(sync_file.input_file, std::filesystem::path("refs.bib"));
  EXPECT_TRUE(sync_file.quiet);

  const auto plain = command_of<cli::Autosync>(parse({"autosync", "refs.bib"}));
  EXPECT_EQ(plain.input_file, std::filesystem::path("refs.bib"));
  EXPECT_EQ(plain.mode, SyncMode::Override);
  // With no options, autosync defaults to override mode, all flags off, and Normal verbosity.
  EXPECT_FALSE(plain.to_stdout || plain.check || plain.quiet || plain.verbose);
  EXPECT_EQ(verbosity_of(plain), Verbosity::Normal);

  const auto merged = command_of<cli::Autosync>(
      parse({"autosync", "refs.bib", "--mode", "merge", "--stdout", "--check", "-v"}));
  EXPECT_EQ(merged.mode, SyncMode::Merge);
  EXPECT_TRUE(merged.to_stdout);
  EXPECT_TRUE(merged.check);
  EXPECT_EQ(verbosity_of(merged), Verbosity::Verbose);
  EXPECT_EQ(verbosity_of(command_of<cli::Autosync>(parse({"autosync", "--quiet", "x.bib"}))),
            Verbosity::Quiet);
  // The --mode=value form is also accepted.
  EXPECT_EQ(command_of<cli::Autosync>(parse({"autosync", "--mode=override", "x.bib"})).mode,
            SyncMode::Override);

  const auto format = command_of<cli::Format>(parse({"fmt", "--check", "refs.bib"}));
  EXPECT_EQ(format.input_files, std::vector<std::filesystem::path>{"refs.bib"});
  EXPECT_TRUE(format.check);
  EXPECT_FALSE(format.diff);

  const auto several =
      command_of<cli::Format>(parse({"format", "--diff", "a.bib", "dir", "b.bib"}));
  EXPECT_EQ(several.input_files, (std::vector<std::filesystem::path>{"a.bib", "dir", "b.bib"}));
  EXPECT_TRUE(several.diff);
  EXPECT_FALSE(several.stdin_filename.has_value());
  // "-" means standard input, and --stdin-filename records the name to use for it.
  const auto piped = command_of<cli::Format>(parse({"format", "-", "--stdin-filename", "x.bib"}));
  EXPECT_TRUE(is_stdin_argument(piped.input_files));
  EXPECT_EQ(piped.stdin_filename, "x.bib");

  // A flag placed after the file is still applied.
  const auto check = command_of<cli::Check>(parse({"check", "--online", "refs.bib", "--fix"}));
  EXPECT_TRUE(check.fix);
  EXPECT_TRUE(check.online);
  EXPECT_FALSE(check.color.has_value());
  EXPECT_EQ(command_of<cli::Check>(parse({"check", "--color", "never", "a.bib"})).color,
            cli::ColorChoice::Never);
  EXPECT_EQ(command_of<cli::Check>(parse({"check", "--color=auto", "a.bib"})).color,
            cli::ColorChoice::Auto);

  const auto convert = command_of<cli::Convert>(parse({"convert", "in.ris", "out.json"}));
  EXPECT_EQ(convert.input_file, std::filesystem::path("in.ris"));
  EXPECT_EQ(convert.output_file, std::filesystem::path("out.json"));
  EXPECT_FALSE(convert.from.has_value());
  const auto piped_convert =
      command_of<cli::Convert>(parse({"convert", "-", "out.json", "--from", "csl-json"}));
  EXPECT_EQ(piped_convert.input_file, std::filesystem::path("-"));
  EXPECT_EQ(piped_convert.from, OutputFormat::CslJson);

  // A file that happens to carry a command's name is just a file.
  EXPECT_EQ(command_of<cli::Check>(parse({"check", "f"})).input_files,
            std::vector<std::filesystem::path>{"f"});

  EXPECT_EQ(command_of<cli::Cache>(parse({"cache", "clear"})).action, cli::Cache::Action::Clear);
  EXPECT_EQ(command_of<cli::Cache>(parse({"cache", "dir"})).action, cli::Cache::Action::Dir);
}

// Each output format is written in lower case, exactly as listed.
TEST(CliParse, DoiToOutputFormats) {
  struct Case {
    std::string word;
    OutputFormat format;
  };
  const Case cases[] = {{"biblatex", OutputFormat::Biblatex},
                        {"bibtex", OutputFormat::Bibtex},
                        {"csl-json", OutputFormat::CslJson},
                        {"ris", OutputFormat::Ris}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    // The db alias is used here, so this also checks that the alias reaches DoiTo with both
    // positionals.
    const auto doi_to = command_of<cli::DoiTo>(parse({"db", c.word, "10.1000/xyz"}));
    EXPECT_EQ(doi_to.output_format, c.format);
    EXPECT_EQ(doi_to.doi, "10.1000/xyz");
  }
}

// Usage errors end with status 2 and say so on the error stream only.
TEST(CliParse, UsageErrors) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string message;  // part of the error text
  };
  // Each case pairs a bad command line with text that must appear in the error output. For
  // example, "-V" is accepted only before a command, so "sync -V" is a usage error that names
  // "-V".
  const Case cases[] = {
      {"quiet with verbose", {"autosync", "-q", "-v", "x.bib"}, "excludes"},
      {"upper-case mode", {"autosync", "--mode", "MERGE", "x.bib"}, "MERGE"},
      {"unknown mode", {"autosync", "--mode", "both", "x.bib"}, "both"},
      {"autosync without file", {"autosync"}, "INPUT_FILE"},
      {"format without file", {"format"}, "INPUT_FILE"},
      {"check without file", {"check", "--fix"}, "INPUT_FILE"},
      {"convert without output", {"convert", "a.bib"}, "OUTPUT_FILE"},
      {"doi-to with a DOI only", {"doi-to", "10.1000/x"}, "OUTPUT_FORMAT"},
      {"doi-to with an unknown format", {"doi-to", "json", "10.1000/x"}, "json"},
      {"upper-case format", {"db", "BIBTEX", "10.1000/x"}, "BIBTEX"},
      {"extra positional", {"convert", "a.bib", "b.json", "c.json"}, "c.json"},
      {"standard input with a file", {"format", "-", "b.bib"}, "cannot be combined"},
      {"name without standard input",
       {"check", "--stdin-filename", "x.bib", "a.bib"},
       "only applies"},
      {"standard input without its format", {"convert", "-", "out.json"}, "--from"},
      {"unknown input format", {"convert", "--from", "xml", "-", "out.json"}, "xml"},
      {"unknown colour choice", {"check", "--color", "sometimes", "a.bib"}, "sometimes"},
      {"unknown option", {"check", "--fixit", "a.bib"}, "--fixit"},
      {"unknown command", {"lint", "a.bib"}, "lint"},
      {"version on a subcommand", {"sync", "-V"}, "-V"},
      {"unknown cache action", {"cache", "purge"}, "purge"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Parsed parsed = parse(c.args);
    // Status 2 marks a usage error, distinct from status 1 for failures inside a command.
    EXPECT_EQ(exit_status_of(parsed), 2);
    EXPECT_EQ(parsed.out, "");
    EXPECT_NE(parsed.err.find(c.message), std::string::npos) << parsed.err;
    // Every usage error also prints the usage line, not just the message.
    EXPECT_NE(parsed.err.find("Usage: citeforge"), std::string::npos) << parsed.err;
  }
}

// The installed binary: help and version on standard output, usage problems on
// standard error, and commands reached by every alias.
class CliBinary : public ::testing::Test {
 protected:
  // Each test gets its own TempDir and runs the binary there as its working directory.
  TempDir dir_;
};

TEST_F(CliBinary, HelpAndVersionGoToStandardOutput) {
  const auto version = run_citeforge({"--version"}, dir_.path());
  EXPECT_EQ(version.status, 0);
  // Adjacent literals join with the CITEFORGE_VERSION macro, so the expected text is "citeforge ",
  // the version, and a newline.
  EXPECT_EQ(version.out, "citeforge " CITEFORGE_VERSION "\n");
  EXPECT_EQ(version.err, "");
  EXPECT_EQ(run_citeforge({"-V"}, dir_.path()).out, version.out);

  const auto help = run_citeforge({"--help"}, dir_.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  // Every command is listed with its description, in order; aliases are not.
  const std::vector<std::string> lines = {
      "Interactively sync bibliography entries with online sources, reviewing each update",
      "Automatically sync bibliography files with information from online sources, applying "
      "every match without review",
      "Format bibliography files",
      "Check bibliography file consistency",
      "Convert bibliography files",
      "Turn a DOI into a bibliography entry",
      "Manage citeforge's cache",
  };
  // Each description is searched from where the previous one was found, so the commands must
  // appear in this order.
  std::size_t at = 0;
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    const std::size_t found = help.out.find(line, at);
    ASSERT_NE(found, std::string::npos) << help.out;
    at = found;
  }
  // Alias spellings such as ", fmt" must not appear anywhere in the top-level help.
  for (const char* alias : {", update", ", up", ", fmt", ", f", ", db", "aliases"}) {
    EXPECT_EQ(help.out.find(alias), std::string::npos) << alias;
  }

  // -h after a command shows that command's help on standard output with status 0.
  const auto sub_help = run_citeforge({"autosync", "-h"}, dir_.path());
  EXPECT_EQ(sub_help.status, 0);
  for (const char* text :
       {"INPUT_FILE", "--stdout", "--check", "-q,--quiet", "-v,--verbose", "--mode MODE",
        "override", "Don't show progress info",
        "Merge the original entry's fields with the candidate's (keeping fields the candidate "
        "lacks), or fully override with just the candidate's data"}) {
    EXPECT_NE(sub_help.out.find(text), std::string::npos) << text;
  }
  const auto cache_help = run_citeforge({"cache", "--help"}, dir_.path());
  EXPECT_NE(cache_help.out.find("Show cache directory"), std::string::npos);
  EXPECT_NE(cache_help.out.find("Clear cache"), std::string::npos);
}

// Without a command (or `cache` without its action) the help goes to standard error.
TEST_F(CliBinary, MissingCommandShowsHelpOnStandardError) {
  // With no arguments at all, the top-level help goes to standard error with status 2.
  const auto none = run_citeforge({}, dir_.path());
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.out, "");
  EXPECT_NE(none.err.find("Usage: citeforge"), std::string::npos);
  EXPECT_NE(none.err.find("Turn a DOI into a bibliography entry"), std::string::npos);

  const auto cache = run_citeforge({"cache"}, dir_.path());
  EXPECT_EQ(cache.status, 2);
  EXPECT_EQ(cache.out, "");
  EXPECT_NE(cache.err.find("Show cache directory"), std::string::npos);
}

// Usage errors end before anything is read or written, even a broken configuration.
TEST_F(CliBinary, UsageErrorsTouchNothing) {
  // The unclosed table header makes this configuration fail to parse. Because no "Error:" line
  // appears, the usage error must be raised before any configuration is read.
  write_text(dir_.path() / "citeforge.toml", "[format\n");
  write_text(dir_.path() / "refs.bib", "@misc{a,}\n");
  const auto result = run_citeforge({"autosync", "-q", "-v", "refs.bib"}, dir_.path());
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err.find("Error:"), std::string::npos) << result.err;
  EXPECT_EQ(read_text(dir_.path() / "refs.bib"), "@misc{a,}\n");
  // No file has been created, renamed or removed.
  EXPECT_EQ(dir_.file_names(), (std::vector<std::string>{"citeforge.toml", "refs.bib"}));
}

// Aliases reach the same handler as the primary name; commands that are not
// built yet say so instead of pretending to work. (The format aliases and
// convert are covered by their golden cases.)
TEST_F(CliBinary, AliasesDispatchToTheirCommand) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Both commands get past parsing and fail inside their handlers, giving status 1 with only the
  // handler's message. The db case rejects "10.1/x" as a DOI; the autosync case fails on a missing
  // file.
  const Case cases[] = {
      {{"db", "bibtex", "10.1/x"}, "Error: 10.1/x is not a valid DOI\n"},
      {{"autosync", "refs.bib"}, "Error: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const auto result = run_citeforge(c.args, dir_.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
  }
}

// `sync` reviews every update on the terminal; from a pipe it refuses, under
// every name, before reading anything.
TEST_F(CliBinary, SyncNeedsATerminal) {
  for (const char* name : {"sync", "up", "update"}) {
    SCOPED_TRACE(name);
    // The third argument is fed as standard input, so the run has no terminal. missing.bib does
    // not exist, yet the error is about the terminal, which shows this check comes before any
    // reading.
    const auto result = run_citeforge({name, "missing.bib"}, dir_.path(), "@misc{a,}\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "Error: `sync` needs an interactive terminal to review each update.\n"
              "Use `citeforge autosync` to apply updates automatically.\n");
  }
}

}  // namespace
}  // namespace citeforge

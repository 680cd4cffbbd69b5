// The manual page and shell completions: generated from the command-line
// definition, they name every command, alias and option; the scripts are
// valid for their shells and complete what the parser accepts; the build
// writes exactly these texts.
#include "app/cli_docs.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli.hpp"
#include "test_support.hpp"

namespace citeforge {
namespace {

namespace fs = std::filesystem;

// `status` stays -1 when `popen` fails or the shell does not exit normally.
struct ShellRun {
  int status = -1;
  std::string output;  // standard output and standard error
};

ShellRun run_shell(const std::string& command) {
  ShellRun run;
  // Standard error is merged into the pipe so the tests can demand an empty `output` from both
  // streams.
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  std::size_t read = 0;
  while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, read);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// `command -v` exits with 0 only when the shell can find `name`.
bool have_program(const std::string& name) {
  return run_shell("command -v " + name + " >/dev/null").status == 0;
}

// Every command name and alias, and every option spelling, of the parser's
// definition.
struct DefinedWords {
  std::vector<std::string> commands;
  std::vector<std::string> long_options;
  std::vector<std::string> short_options;
};

// Walks the parser definition recursively: the options of `app`, then every subcommand (the filter
// accepts all), its aliases and its own options. A spelling shared by several commands is
// collected once per command; the tests only check presence, so repeats do no harm.
void collect_words(const CLI::App& app, DefinedWords& words) {
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : option->get_lnames()) words.long_options.push_back(name);
    for (const std::string& name : option->get_snames()) words.short_options.push_back(name);
  }
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
    words.commands.push_back(sub->get_name());
    for (const std::string& alias : sub->get_aliases()) words.commands.push_back(alias);
    collect_words(*sub, words);
  }
}

DefinedWords defined_words() {
  DefinedWords words;
  with_command_line_definition([&](const CLI::App& app) { collect_words(app, words); });
  return words;
}

TEST(CliDocs, EveryCommandAliasAndOptionAppearsInEveryText) {
  const DefinedWords words = defined_words();
  // The lower bounds stop an empty walk from letting the loops below pass with nothing checked.
  ASSERT_GE(words.commands.size(), 12u);
  ASSERT_GE(words.long_options.size(), 10u);
  struct Spelling {
    CliDoc doc;
    std::string long_prefix;
    std::string short_prefix;
  };
  // The man page sets an option in bold with "\fB" before it, and fish's `complete` names options
  // with "-l" and "-s".
  const Spelling spellings[] = {
      {CliDoc::Man, "\\fB--", "\\fB-"},
      {CliDoc::Bash, "--", "-"},
      {CliDoc::Zsh, "--", "-"},
      {CliDoc::Fish, "-l ", "-s "},
  };
  for (const Spelling& spelling : spellings) {
    SCOPED_TRACE(kCliDocFiles[static_cast<std::size_t>(spelling.doc)]);
    std::string text = cli_doc(spelling.doc);
    // roff writes a minus sign as "\-".
    if (spelling.doc == CliDoc::Man) text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
    for (const std::string& command : words.commands) {
      // The name as a word of its own (several commands are prefixes of others).
      const std::regex word("(^|[\\s'\"|/(])" + command + "([\\s'\")|,.:]|$)");
      EXPECT_TRUE(std::regex_search(text, word)) << command;
    }
    for (const std::string& option : words.long_options) {
      const std::string spelled = spelling.long_prefix + option;
      EXPECT_NE(text.find(spelled), std::string::npos) << option;
    }
    for (const std::string& option : words.short_options) {
      EXPECT_NE(text.find(spelling.short_prefix + option), std::string::npos) << option;
    }
  }
}

// Each script as its shell would read it, and the manual page as man renders it.
TEST(CliDocs, TextsAreValidForTheirReaders) {
  testing::TempDir dir;
  struct Reader {
    CliDoc doc;
    std::string program;
    std::string command;  // {} stands for the file
  };
  // Each command only checks syntax: `-n` and `--no-execute` read without running, and groff with
  // `-z` writes no output while `-ww` turns on every warning, so any warning makes `output`
  // non-empty.
  const Reader readers[] = {
      {CliDoc::Bash, "bash", "bash -n "},
      {CliDoc::Zsh, "zsh", "zsh -n "},
      {CliDoc::Fish, "fish", "fish --no-execute "},
      {CliDoc::Man, "groff", "groff -man -ww -z "},
  };
  for (const Reader& reader : readers) {
    SCOPED_TRACE(reader.program);
    // Bash is required; the other readers are skipped when their program is missing.
    if (reader.doc != CliDoc::Bash && !have_program(reader.program)) continue;
    const fs::path file = dir.path() / kCliDocFiles[static_cast<std::size_t>(reader.doc)];
    write_text(file, cli_doc(reader.doc));
    const ShellRun run = run_shell(reader.command + "'" + file.string() + "'");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");
  }
}

// The bash script completes commands, options, option values and positional
// values where the parser expects them.
TEST(CliDocs, BashCompletesWhatTheParserAccepts) {
  testing::TempDir dir;
  write_text(dir.path() / "completion.bash", cli_doc(CliDoc::Bash));
  write_text(dir.path() / "refs.bib", "");
  struct Case {
    std::string line;  // the words typed; the last one is being completed
    std::string expected;
  };
  // A line ending in a space asks for a completion of an empty word. The script appends '' so
  // COMP_WORDS gets that empty last element: "citeforge db " gives (citeforge db '') with
  // COMP_CWORD 2. The replies are joined by single spaces in the order the script produces them.
  // The "re" cases expect "refs.bib" because the script first changes into `dir`.
  const Case cases[] = {
      {"citeforge ch", "check"},
      {"citeforge c", "check convert cache"},
      {"citeforge check --output-format ", "text json github sarif"},
      {"citeforge check --sta", "--statistics"},
      {"citeforge autosync --mode m", "merge"},
      {"citeforge up -", "-h --help -q --quiet"},
      {"citeforge db ", "biblatex bibtex csl-json ris"},
      {"citeforge doi-to bibtex ", ""},
      {"citeforge cache ", "dir clear"},
      {"citeforge cache dir -", "-h --help"},
      {"citeforge check re", "refs.bib"},
      {"citeforge check --output-format json re", "refs.bib"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string script = "cd '" + dir.path().string() +
                               "' && source completion.bash && COMP_WORDS=(" + c.line +
                               (c.line.ends_with(' ') ? "''" : "") +
                               ") && COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) && _citeforge && "
                               "echo \"${COMPREPLY[*]}\"";
    write_text(dir.path() / "case.bash", script);
    const ShellRun run = run_shell("bash '" + (dir.path() / "case.bash").string() + "'");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, c.expected + "\n");
  }
}

// fish answers `complete -C` from the script alone.
TEST(CliDocs, FishCompletesWhatTheParserAccepts) {
  if (!have_program("fish")) GTEST_SKIP() << "fish is not installed";
  testing::TempDir dir;
  write_text(dir.path() / "citeforge.fish", cli_doc(CliDoc::Fish));
  struct Case {
    std::string line;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"citeforge ch", {"check"}},
      {"citeforge check --output-format ", {"github", "json", "sarif", "text"}},
      {"citeforge db ", {"biblatex", "bibtex", "csl-json", "ris"}},
      {"citeforge cache ", {"clear", "dir"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // `--no-config` keeps the user's fish setup from adding completions. Each output line is a
    // candidate, optionally followed by a tab and a description.
    const ShellRun run =
        run_shell("fish --no-config -c \"source '" + (dir.path() / "citeforge.fish").string() +
                  "'; complete -C '" + c.line + "'\"");
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> words;
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line)) words.push_back(line.substr(0, line.find('\t')));
    std::sort(words.begin(), words.end());
    EXPECT_EQ(words, c.expected) << run.output;
  }
}

// The build writes the texts beside the program, where `cmake --install`
// takes them from.
TEST(CliDocs, BuildWritesTheGeneratedTexts) {
  const fs::path docs = fs::path(testing::citeforge_binary()).parent_path() / "docs";
  for (const CliDoc doc : {CliDoc::Man, CliDoc::Bash, CliDoc::Zsh, CliDoc::Fish}) {
    const fs::path file = docs / kCliDocFiles[static_cast<std::size_t>(doc)];
    SCOPED_TRACE(file.string());
    ASSERT_TRUE(fs::exists(file));
    // Equal content means the installed files match what the definition generates now.
    EXPECT_EQ(read_text(file), cli_doc(doc));
  }
}

// The hooks of .pre-commit-hooks.yaml run commands the program accepts: the
// format hook rewrites a file, the check hook fails on a finding.
TEST(PreCommitHooks, EntriesRunCommandsOfTheProgram) {
  const std::string hooks = read_text(fs::path(CITEFORGE_SOURCE_DIR) / ".pre-commit-hooks.yaml");
  static const std::regex id_line(R"(^- id: (\S+)$)");
  static const std::regex entry_line(R"(^  entry: citeforge (.+)$)");
  std::map<std::string, std::string> entries;
  std::istringstream lines(hooks);
  std::string line;
  std::string id;
  std::smatch match;
  // An entry line is credited to the most recent id line, and only lines with exactly two spaces
  // of indentation and a "citeforge " command are counted.
  while (std::getline(lines, line)) {
    if (std::regex_match(line, match, id_line)) id = match[1];
    if (std::regex_match(line, match, entry_line)) entries[id] = match[1];
  }
  ASSERT_EQ(entries.size(), 2u) << hooks;

  testing::TempDir dir;
  // One line with odd spacing and an empty field: formatting is expected to change it, and
  // checking is expected to report a finding.
  const std::string messy = "@misc{a,title={T},  note = {}}\n";
  struct Case {
    std::string id;
    int status;
    bool rewritten;
  };
  const Case cases[] = {{"citeforge-format", 0, true}, {"citeforge-check", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(entries.contains(c.id));
    // Rewritten for every case, so the check hook sees the original text and not what the format
    // hook left behind.
    write_text(dir.path() / "refs.bib", messy);
    std::vector<std::string> args;
    std::istringstream words(entries[c.id]);
    // The entry is split on white space with no shell quoting, so an argument containing a space
    // would break apart.
    for (std::string word; words >> word;) args.push_back(word);
    args.emplace_back("refs.bib");
    const auto run = testing::run_citeforge(args, dir.path());
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    // Whether the hook rewrote the file is judged by comparing its content with `messy`.
    EXPECT_EQ(read_text(dir.path() / "refs.bib") != messy, c.rewritten);
  }
}

}  // namespace
}  // namespace citeforge

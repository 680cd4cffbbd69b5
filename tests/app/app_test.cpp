#include "app/app.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "base/warning.hpp"
#include "test_support.hpp"

namespace citeforge {
namespace {

using testing::CurrentDir;
using testing::TempDir;

struct AppRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs citeforge in this process as if standard input were a terminal.
AppRun run_in_terminal(std::vector<std::string> args, const std::string& input = {}) {
  args.insert(args.begin(), "citeforge");
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  AppRun run;
  run.status = run_app(static_cast<int>(argv.size()), argv.data(), CommandIo{in, out, err, true});
  run.out = out.str();
  run.err = err.str();
  return run;
}

constexpr std::string_view kPastePrompt =
    "\x1b[2mPaste BibTeX entries, then press Ctrl+D when done:\x1b[0m\n";

class AppTest : public ::testing::Test {
 protected:
  TempDir dir_;
  CurrentDir cwd_{dir_.path()};
};

// Pasted input: the dim prompt first, then blank input is refused.
TEST_F(AppTest, SyncWithoutFileRefusesBlankInput) {
  for (const char* input : {"", "  \n\t\n", "\u00a0\n"}) {
    SCOPED_TRACE(input);
    const AppRun run = run_in_terminal({"sync"}, input);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string(kPastePrompt) + "Error: No input provided.\n");
  }
}

// Pasted text whose entries are all marked to be skipped needs no review:
// it is printed as it came, without a summary under -q.
TEST_F(AppTest, SyncWithPastedTextPrintsTheResult) {
  const std::string text = "@misc{a, title = {T}, citeforge-skip = {yes}}\n";
  const AppRun run = run_in_terminal({"update", "-q"}, text);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, text);
  EXPECT_EQ(run.err, kPastePrompt);
}

// Without a known terminal type the review cannot be drawn: an error, and
// nothing printed.
TEST_F(AppTest, SyncWithoutTerminalTypeFails) {
  const char* term = std::getenv("TERM");
  const std::string saved = term != nullptr ? term : "";
  ::unsetenv("TERM");
  const AppRun run = run_in_terminal({"sync"}, "@misc{a, title = {T}}\n");
  if (term != nullptr) ::setenv("TERM", saved.c_str(), 1);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            std::string(kPastePrompt) + "Error: TERM is not set: cannot draw the screen\n");
}

// An unreadable input file is reported with the system's description alone.
TEST_F(AppTest, SyncWithMissingFileReportsTheSystemError) {
  const AppRun run = run_in_terminal({"sync", "missing.bib"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Error: No such file or directory\n");
}

// The base configuration is resolved before the review starts, so a broken
// citeforge.toml ends the run with the reader's message.
TEST_F(AppTest, SyncReportsABrokenConfigurationFile) {
  write_text(dir_.path() / "refs.bib", "@misc{a, title = {T}}\n");
  write_text(dir_.path() / "citeforge.toml", "[format]\nalign-values = \"maybe\"\n");
  const AppRun run = run_in_terminal({"sync", "refs.bib"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Error: " + (dir_.path() / "citeforge.toml").string() +
                         ": invalid type: string \"maybe\", expected a boolean for key "
                         "`format.align-values`\n");

  // Fixed, the run goes on: a file with settings of its own and nothing to
  // review ends with the summary.
  write_text(dir_.path() / "citeforge.toml", "[format]\nalign-values = false\n");
  write_text(dir_.path() / "refs.bib",
             "// citeforge:\n\n@misc{a, title = {T}, citeforge-skip = {true}}\n");
  const AppRun fixed = run_in_terminal({"sync", "refs.bib"});
  EXPECT_EQ(fixed.status, 0);
  EXPECT_EQ(fixed.err, "\n0 updated, 1 skipped, 0 marked always-skip, 0 no match\n");
}

// A handler's error is one "Error: " line with status 1, and usage errors
// never reach a handler.
TEST_F(AppTest, OutcomesMapToExitStatuses) {
  const AppRun failed = run_in_terminal({"db", "ris", "no doi"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err, "Error: no doi is not a valid DOI\n");

  const AppRun usage = run_in_terminal({"format"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.err.find("Error:"), std::string::npos);

  const AppRun version = run_in_terminal({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "citeforge " CITEFORGE_VERSION "\n");
}

// A run leaves the warning sink as it found it.
TEST_F(AppTest, RunRestoresTheWarningSink) {
  std::string seen;
  const WarningSink previous = set_warning_sink([&seen](std::string_view text) { seen += text; });
  (void)run_in_terminal({"cache", "dir"});
  emit_warning("Warning: after the run\n");
  EXPECT_EQ(seen, "Warning: after the run\n");
  set_warning_sink(previous);
}

}  // namespace
}  // namespace citeforge

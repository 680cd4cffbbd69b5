#include "check/main.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <string>

#include "check/rules/rules.hpp"
#include "test_support.hpp"

namespace citeforge::check {
namespace {

namespace fs = std::filesystem;

struct CommandRun {
  Result<int> status;
  std::string out;
  std::string err;
};

// Runs the check command on `text` written to `name` in a fresh working
// directory, which the fix's temporary file goes to.
class CheckCommand : public ::testing::Test {
 protected:
  CommandRun run(const std::string& text, bool fix, bool online = false,
                 const std::string& name = "refs.bib") {
    path_ = dir_.path() / name;
    write_text(path_, text);
    testing::CurrentDir cwd(dir_.path());
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    Result<int> status = run_check_command(name, dialect_of_path(name), fix, online, base_layers(),
                                           CommandIo{in, out, err});
    return {std::move(status), out.str(), err.str()};
  }
  [[nodiscard]] std::string file() const { return read_text(path_); }
  [[nodiscard]] std::vector<std::string> files() const { return dir_.file_names(); }

  testing::TempDir dir_;
  fs::path path_;
};

// Two fixable findings (empty fields) and one that is not (a duplicate key).
constexpr std::string_view kMixed = "@misc{a, note = {}}\n@misc{a, title = {T}, note = { }}\n";

TEST_F(CheckCommand, EmptyFileReportsZeroAndSucceeds) {
  const CommandRun report = run("", false);
  ASSERT_TRUE(report.status.has_value());
  EXPECT_EQ(*report.status, 0);
  EXPECT_EQ(report.out, "\nFound 0 errors.\n");

  const CommandRun fixed = run("", true);
  ASSERT_TRUE(fixed.status.has_value());
  EXPECT_EQ(*fixed.status, 0);
  EXPECT_EQ(fixed.out, "Found 0 errors (0 fixed, 0 remaining).\n");
  EXPECT_EQ(file(), "");
  EXPECT_EQ(files(), std::vector<std::string>{"refs.bib"});
}

TEST_F(CheckCommand, ReportModeCountsAndFails) {
  const CommandRun report = run(std::string(kMixed), false);
  ASSERT_TRUE(report.status.has_value());
  EXPECT_EQ(*report.status, 1);
  EXPECT_NE(report.out.find("\nFound 3 errors.\n[\x1b[1m\x1b[36m*\x1b[39m\x1b[0m] 2 fixable with "
                            "the `--fix` option.\n"),
            std::string::npos);
  EXPECT_EQ(report.err, "");
  EXPECT_EQ(file(), kMixed);  // report mode writes nothing
  // Sorted by start: the first entry's note, then the duplicate key, then the
  // second entry's note.
  const std::size_t first = report.out.find("BIB38");
  const std::size_t key = report.out.find("BIB08");
  const std::size_t second = report.out.find("BIB38", first + 1);
  EXPECT_LT(first, key);
  EXPECT_LT(key, second);
}

TEST_F(CheckCommand, FixModeAppliesEditsAndFailsOnRemainingFindings) {
  const CommandRun fixed = run(std::string(kMixed), true);
  ASSERT_TRUE(fixed.status.has_value());
  EXPECT_EQ(*fixed.status, 1);
  EXPECT_EQ(fixed.out, "Found 3 errors (2 fixed, 1 remaining).\n");
  EXPECT_EQ(file(), "@misc{a,}\n@misc{a, title = {T}}\n");
  EXPECT_EQ(files(), std::vector<std::string>{"refs.bib"});  // no temporary file left

  const CommandRun clean = run("@misc{a, note = {}}\n", true);
  ASSERT_TRUE(clean.status.has_value());
  EXPECT_EQ(*clean.status, 0);
  EXPECT_EQ(clean.out, "Found 1 error (1 fixed, 0 remaining).\n");
}

// At equal positions a file rule's finding comes before the entry rules'
// ones, as it was emitted first.
TEST_F(CheckCommand, EqualStartsKeepEmissionOrder) {
  const CommandRun report = run("@proceedings{a,}\n@proceedings{a,}\n", false);
  ASSERT_TRUE(report.status.has_value());
  std::vector<std::string> codes;
  for (std::size_t at = report.out.find("BIB"); at != std::string::npos;
       at = report.out.find("BIB", at + 1)) {
    codes.push_back(report.out.substr(at, 5));
  }
  const std::vector<std::string> expected = {"BIB16", "BIB16", "BIB08", "BIB16", "BIB16"};
  EXPECT_EQ(codes, expected);
}

// Codes in the ignore list, in either case, switch rules off.
TEST_F(CheckCommand, IgnoreListInEitherCase) {
  const std::string text =
      "// citeforge: [lint]\n// ignore = [\"bib38\", \"BIB08\"]\n\n" + std::string(kMixed);
  const CommandRun report = run(text, false);
  ASSERT_TRUE(report.status.has_value());
  EXPECT_EQ(*report.status, 0);
  EXPECT_EQ(report.out, "\nFound 0 errors.\n");
}

// Of two overlapping fixes only the first edit applies; the other finding is
// gone with the text it was about, so both count as fixed.
TEST_F(CheckCommand, OverlappingFixesBothCountAsFixed) {
  const std::string text = "@misc{k, date = {2019}, month = {June}}\n";
  const CommandRun fixed = run(text, true, false, "refs-biblatex.bib");
  ASSERT_TRUE(fixed.status.has_value()) << fixed.status.error().message;
  // BIB01 moves the month into the date (removing the field); BIB13's edit of
  // the month value lies inside the removed range and is dropped.
  EXPECT_EQ(fixed.out, "Found 2 errors (2 fixed, 0 remaining).\n");
  EXPECT_EQ(file(), "@misc{k, date = {2019-06}}\n");
}

// Fixing goes on until nothing more can be fixed: a fix that lost out to an
// overlapping one, and a finding that a fix uncovers, are fixed by later
// passes of the same run. The summary counts the findings of the text as read
// that are gone and those of the fixed text, which `check` then reports
// exactly, none of them fixable.
TEST_F(CheckCommand, FixesUntilNothingFixableRemains) {
  struct Case {
    const char* name;
    const char* source;
    const char* fixed;
    const char* summary;
    const char* report;  // the end of `check`'s report on the fixed file
  };
  const Case cases[] = {
      // BIB15 braces the name and BIB23 wants an en dash in it; the braces
      // win the first pass, the dash comes in the second.
      {"overlapping fixes", "@misc{k, title = {On the Navier-Stokes equations}}\n",
       "@misc{k, title = {On the {Navier--Stokes} equations}}\n",
       "Found 2 errors (2 fixed, 0 remaining).\n", "\nFound 0 errors.\n"},
      // Removing the redundant braces (BIB35) also ends BIB15's complaint
      // about them, and uncovers a word BIB15 then protects.
      {"a fix uncovers a fixable finding",
       "@misc{k, title = {{Minutes of the first TUG meeting}}}\n@misc{k,}\n",
       "@misc{k, title = {Minutes of the first {TUG} meeting}}\n@misc{k,}\n",
       "Found 3 errors (2 fixed, 1 remaining).\n", "\nFound 1 error.\n"},
      // Two rounds on one value: the entity is decoded (BIB26) and the
      // double space joined (BIB04), then the ampersand the entity gave is
      // escaped (BIB24), a finding the text as read did not have.
      {"a chain of fixes", "@misc{k, note = {A  &amp; B}}\n", "@misc{k, note = {A \\& B}}\n",
       "Found 2 errors (2 fixed, 0 remaining).\n", "\nFound 0 errors.\n"},
      // Reducing the resolver URL to its DOI (BIB05) makes the second entry
      // a duplicate of the first (BIB29), a file finding on a fixed entry.
      {"a fix makes a duplicate",
       "@misc{a, doi = {10.1000/x}}\n@misc{b, doi = {https://doi.org/10.1000/x}}\n",
       "@misc{a, doi = {10.1000/x}}\n@misc{b, doi = {10.1000/x}}\n",
       "Found 2 errors (1 fixed, 1 remaining).\n", "\nFound 1 error.\n"},
      // The fixed entry silences that finding for itself.
      {"a fixed entry silences a file finding",
       "@misc{a, doi = {10.1000/x}}\n"
       "@misc{b, doi = {https://doi.org/10.1000/x}, citeforge-ignore = {BIB29}}\n",
       "@misc{a, doi = {10.1000/x}}\n@misc{b, doi = {10.1000/x}, citeforge-ignore = {BIB29}}\n",
       "Found 1 error (1 fixed, 0 remaining).\n", "\nFound 0 errors.\n"},
      // The entries no fix changes, with an @string and a concatenation
      // among them, keep their file finding while another entry is fixed.
      {"unchanged entries keep their file finding",
       "@misc{a, title = {Same title}, note = s # { and more}}\n@string{s = {x}}\n"
       "@misc{b, title = {Same title}}\n@misc{c, note = {}}\n",
       "@misc{a, title = {Same title}, note = s # { and more}}\n@string{s = {x}}\n"
       "@misc{b, title = {Same title}}\n@misc{c,}\n",
       "Found 2 errors (1 fixed, 1 remaining).\n", "\nFound 1 error.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandRun fixed = run(c.source, true);
    ASSERT_TRUE(fixed.status.has_value()) << fixed.status.error().message;
    EXPECT_EQ(fixed.out, c.summary);
    EXPECT_EQ(fixed.err, "");
    EXPECT_EQ(file(), c.fixed);
    // Exactly the remaining findings, and no line about fixable ones.
    const CommandRun report = run(file(), false);
    ASSERT_TRUE(report.status.has_value());
    EXPECT_TRUE(report.out.ends_with(c.report)) << report.out;
  }
}

// A warning about an entry is given once, however often fixing checks that
// entry again.
TEST_F(CheckCommand, FixWarnsOnceAboutAnEntry) {
  // Three passes check the entry: the chain of fixes above.
  const testing::WarningCapture warnings;
  const CommandRun fixed = run("@misc{k, note = {A  &amp; B}, citeforge-ignore = {BIB99}}\n", true);
  ASSERT_TRUE(fixed.status.has_value());
  EXPECT_EQ(warnings.text(), "Warning: unknown rule `BIB99` in `citeforge-ignore` of entry `k`\n");
  EXPECT_EQ(file(), "@misc{k, note = {A \\& B}, citeforge-ignore = {BIB99}}\n");
}

// Failures before any output: nothing printed, nothing written.
TEST_F(CheckCommand, BadInputFailsWithoutOutput) {
  const std::string broken = "@misc{a, title = {unclosed}\n";
  for (bool fix : {false, true}) {
    SCOPED_TRACE(fix);
    const CommandRun parse_error = run(broken, fix);
    ASSERT_FALSE(parse_error.status.has_value());
    EXPECT_EQ(parse_error.out, "");
    EXPECT_EQ(file(), broken);
    EXPECT_EQ(files(), std::vector<std::string>{"refs.bib"});

    const CommandRun bad_directive = run("// citeforge: [lint]\n// nonsense = 1\n", fix);
    ASSERT_FALSE(bad_directive.status.has_value());
    EXPECT_EQ(bad_directive.out, "");
  }
  testing::CurrentDir cwd(dir_.path());
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_FALSE(run_check_command("missing.bib", Dialect::BibTeX, false, false, base_layers(),
                                 CommandIo{in, out, err})
                   .has_value());
  EXPECT_EQ(out.str(), "");
}

// With every online rule ignored, --online has nothing to run and is no error.
TEST_F(CheckCommand, OnlineWithOnlineRulesIgnored) {
  const std::string text =
      "// citeforge: [lint]\n// ignore = [\"BIB20\", \"BIB21\", \"BIB28\", \"BIB30\"]\n\n"
      "@misc{a,}\n";
  const CommandRun report = run(text, false, true);
  ASSERT_TRUE(report.status.has_value());
  EXPECT_EQ(*report.status, 0);
}

// An edit boundary inside a character is a program bug: the fix fails and the
// file stays as it was, without a temporary file left behind.
TEST_F(CheckCommand, InvalidEditRangeLeavesTheFileUntouched) {
  const std::string text = "@misc{a, title = {\xC3\xA9}}\n";
  path_ = dir_.path() / "refs.bib";
  write_text(path_, text);
  testing::CurrentDir cwd(dir_.path());
  // A good edit first: the bad one is found while the temporary file is being written.
  const std::vector<TextEdit> edits = {TextEdit{0, 1, "@"}, TextEdit{19, 20, "e"}};
  auto written = write_fixes("refs.bib", text, edits);
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().message, "Invalid range boundaries (bug)");
  EXPECT_EQ(file(), text);
  EXPECT_EQ(files(), std::vector<std::string>{"refs.bib"});
}

// A full disk while the fixed text is written: the error names the cause, the
// file stays as it was and no temporary file is left.
TEST_F(CheckCommand, FullDiskReportsTheCause) {
  // Fixes beyond the temporary file's buffer, so that writing fails while the
  // rules run and not only when the file is committed.
  std::string text;
  for (int i = 0; i < 6000; ++i) {
    text += "@misc{k" + std::to_string(i) + ", note = {}, title = {A long enough title}}\n";
  }
  for (const bool unnamed_files : {true, false}) {
    SCOPED_TRACE(unnamed_files ? "unnamed" : "named");
    testing::TempFileFaults faults(ENOSPC, unnamed_files);
    const CommandRun fixed = run(text, true);
    ASSERT_FALSE(fixed.status.has_value());
    EXPECT_EQ(render_error_report(fixed.status.error()),
              std::string("IO error occurred while writing edits\n\nCaused by:\n    ") +
                  std::strerror(ENOSPC));
    EXPECT_EQ(file(), text);
    EXPECT_EQ(files(), std::vector<std::string>{"refs.bib"});
  }
}

// Fixes follow the rules of applying edits: stable order by start, an edit
// overlapping one applied before it dropped.
TEST_F(CheckCommand, WriteFixesAppliesEditsLikeApplyEdits) {
  const std::string text = "0123456789";
  const std::vector<std::vector<TextEdit>> cases = {
      {},
      {{5, 9, "A"}, {5, 7, "B"}},
      {{5, 5, "I"}, {5, 8, "R"}},
      {{4, 5, "E"}, {0, 1, "A"}},
      {{1, 4, "X"}, {2, 3, "Y"}, {4, 10, "Z"}},
  };
  path_ = dir_.path() / "refs.bib";
  testing::CurrentDir cwd(dir_.path());
  for (const std::vector<TextEdit>& edits : cases) {
    write_text(path_, text);
    ASSERT_TRUE(write_fixes("refs.bib", text, edits).has_value());
    EXPECT_EQ(file(), *apply_edits_to_string(text, edits));
  }
}

// File rules run before entry rules; entry rules run per entry in catalogue
// order, so the emission order is file findings, then entry by entry.
TEST(RunChecks, EmissionOrder) {
  const std::string text = "@misc{dup, note = {}, month = {June}}\n@misc{dup, doi = {x y}}\n";
  auto diagnostics = run_checks(text, Dialect::BibTeX, LintConfig{});
  ASSERT_TRUE(diagnostics.has_value());
  std::vector<LintRule> rules;
  for (std::size_t i = 0; i < diagnostics->size(); ++i) rules.push_back((*diagnostics)[i].rule);
  const std::vector<LintRule> expected = {LintRule::BIB08, LintRule::BIB13, LintRule::BIB38,
                                          LintRule::BIB05};
  EXPECT_EQ(rules, expected);
}

// The network rules never report without online access.
TEST(RunChecks, OnlineRulesNeedOnlineAccess) {
  for (const fs::path& path : testing::corpus_files()) {
    auto text = read_bib_file(path);
    if (!text) continue;
    auto diagnostics = run_checks(*text, dialect_of_path(path), LintConfig{});
    if (!diagnostics) continue;
    for (std::size_t i = 0; i < diagnostics->size(); ++i) {
      const Diagnostic diagnostic = (*diagnostics)[i];
      ASSERT_NE(rule_info(diagnostic.rule).kind, RuleKind::Online);
    }
  }
}

}  // namespace
}  // namespace citeforge::check

// format, check and convert through the binary over several paths, folders
// and standard input.
#include "app/file_runs.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace citeforge {
namespace {

namespace fs = std::filesystem;
using testing::run_citeforge;
using testing::RunResult;
using testing::TempDir;

// Not in the canonical layout, and with findings: a month in words (fixable)
// and no author (not fixable).
constexpr std::string_view kUnformatted =
    "@ARTICLE{smith,\n title=\"Plain\",\n  journal = {J},\n   year = 2020, month = {June}}\n";
constexpr std::string_view kInvalidUtf8 = "@misc{x, title = {\xff\xfe}}\n";

// What `format` alone makes of `text` in a file named `name`.
std::string formatted_alone(std::string_view text, const std::string& name = "alone.bib") {
  TempDir dir;
  write_text(dir.path() / name, text);
  const RunResult run = run_citeforge({"format", name}, dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  return read_text(dir.path() / name);
}

// A project: files in nested folders, a hidden folder, ignored files, a
// file that cannot be read as UTF-8, and one that is already formatted.
class FileRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    canonical_ = formatted_alone(kUnformatted);
    put("p/a.bib", kUnformatted);
    put("p/ok.bib", canonical_);
    put("p/sub/deep/c.bib", kUnformatted);
    put("p/.hidden/h.bib", kUnformatted);
    put("p/ignored/i.bib", kUnformatted);
    put("p/sub/x.tmp.bib", kUnformatted);
    put("p/bad.bib", kInvalidUtf8);
    put("p/.gitignore", "ignored/\n*.tmp.bib\n");
    // A git work tree: its .gitignore also holds for searches below it.
    fs::create_directories(dir_.path() / "p/.git");
  }
  void put(const std::string& name, std::string_view text) {
    fs::create_directories((dir_.path() / name).parent_path());
    write_text(dir_.path() / name, text);
  }
  [[nodiscard]] std::string at(const std::string& name) const {
    return read_text(dir_.path() / name);
  }
  // The files the search must never touch.
  void expect_skipped_files_untouched() const {
    for (const char* name : {"p/.hidden/h.bib", "p/ignored/i.bib", "p/sub/x.tmp.bib"}) {
      EXPECT_EQ(at(name), kUnformatted) << name;
    }
    EXPECT_EQ(at("p/bad.bib"), kInvalidUtf8);
  }
  RunResult run(const std::vector<std::string>& args, std::string_view input = {},
                const std::vector<std::pair<std::string, std::string>>& env = {}) const {
    return run_citeforge(args, dir_.path(), input, env);
  }

  TempDir dir_;
  std::string canonical_;
};

TEST_F(FileRuns, FormatCheckOverAFolderNamesWhatWouldChange) {
  const RunResult check = run({"format", "--check", "p"});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out, "Would reformat: p/a.bib\nWould reformat: p/sub/deep/c.bib\n");
  EXPECT_EQ(check.err, "Error: p/bad.bib: stream did not contain valid UTF-8\n");
  EXPECT_EQ(at("p/a.bib"), kUnformatted);
  expect_skipped_files_untouched();
}

TEST_F(FileRuns, FormatOverAFolderRewritesEachFileAsAlone) {
  const RunResult format = run({"format", "p"});
  EXPECT_EQ(format.status, 1);  // the unreadable file
  EXPECT_EQ(format.out, "");
  EXPECT_EQ(format.err, "Error: p/bad.bib: stream did not contain valid UTF-8\n");
  for (const char* name : {"p/a.bib", "p/ok.bib", "p/sub/deep/c.bib"}) {
    EXPECT_EQ(at(name), canonical_) << name;
  }
  expect_skipped_files_untouched();
  // Only the unreadable file is left to report.
  const RunResult again = run({"format", "--check", "p/a.bib", "p/sub", "p/ok.bib"});
  EXPECT_EQ(again.status, 0) << again.out << again.err;
  EXPECT_EQ(again.out + again.err, "");
}

// A file found in a folder takes the citeforge.toml nearest to it and its own
// directive block; a file named on the command line the working directory's.
TEST_F(FileRuns, EachFileKeepsItsOwnConfiguration) {
  put("citeforge.toml", "[format]\nindentation = \"\\t\"\n");
  put("p/sub/citeforge.toml", "[format]\nindentation = \"    \"\n");
  const std::string directive = "// citeforge: [format]\n// keyword-case = \"Upper\"\n\n";
  put("p/sub/deep/d.bib", directive + std::string(kUnformatted));
  put("named.bib", kUnformatted);
  const RunResult format = run({"format", "p/a.bib", "p/sub", "named.bib"});
  EXPECT_EQ(format.status, 0) << format.err;
  EXPECT_NE(at("p/a.bib").find("\n\ttitle"), std::string::npos) << at("p/a.bib");
  EXPECT_NE(at("named.bib").find("\n\ttitle"), std::string::npos);
  EXPECT_NE(at("p/sub/deep/c.bib").find("\n    title"), std::string::npos);
  EXPECT_NE(at("p/sub/deep/d.bib").find("\n    TITLE"), std::string::npos)
      << at("p/sub/deep/d.bib");
  // The named file is formatted as it would be alone from here.
  const RunResult alone = run({"format", "--check", "named.bib"});
  EXPECT_EQ(alone.status, 0);
}

TEST_F(FileRuns, CheckOverSeveralPathsReportsInOrderWithOneSummary) {
  const RunResult single = run({"check", "p/a.bib"});
  ASSERT_EQ(single.status, 1);
  const std::size_t summary = single.out.rfind("\nFound ");
  ASSERT_NE(summary, std::string::npos);
  const std::string findings = single.out.substr(0, summary);

  const RunResult many = run({"check", "p/a.bib", "missing.bib", "p/sub", "p/ok.bib"});
  EXPECT_EQ(many.status, 1);
  EXPECT_EQ(many.err, "Error: missing.bib: No such file or directory\n");
  // a.bib's report, then c.bib's (its own path in every location line).
  ASSERT_TRUE(many.out.starts_with(findings)) << many.out;
  EXPECT_NE(many.out.find(" p/sub/deep/c.bib:4:"), std::string::npos);
  EXPECT_EQ(many.out.find("p/sub/x.tmp.bib"), std::string::npos);
  // The counts of the three files (ok.bib is formatted, with the same
  // findings) in one summary.
  std::size_t errors = 0;
  std::size_t fixable = 0;
  ASSERT_EQ(
      std::sscanf(single.out.c_str() + summary,
                  "\nFound %zu errors.\n[\x1b[1m\x1b[36m*\x1b[39m\x1b[0m] %zu", &errors, &fixable),
      2);
  EXPECT_TRUE(many.out.ends_with(
      "\nFound " + std::to_string(3 * errors) + " errors.\n[\x1b[1m\x1b[36m*\x1b[39m\x1b[0m] " +
      std::to_string(3 * fixable) + " fixable with the `--fix` option.\n"))
      << many.out;
}

TEST_F(FileRuns, CheckFixOverAFolderFixesEveryFile) {
  const RunResult fix = run({"check", "--fix", "p"});
  EXPECT_EQ(fix.status, 1);
  EXPECT_EQ(fix.err, "Error: p/bad.bib: stream did not contain valid UTF-8\n");
  // Each file fixed as alone, one summary line for all.
  put("alone.bib", kUnformatted);
  const RunResult alone = run({"check", "--fix", "alone.bib"});
  EXPECT_EQ(at("p/a.bib"), at("alone.bib"));
  EXPECT_EQ(at("p/sub/deep/c.bib"), at("alone.bib"));
  EXPECT_NE(at("p/a.bib"), kUnformatted);
  std::size_t total = 0;
  std::size_t fixed = 0;
  ASSERT_EQ(std::sscanf(alone.out.c_str(), "Found %zu errors (%zu fixed", &total, &fixed), 2);
  // ok.bib is formatted, not free of findings: it has the same as a.bib.
  EXPECT_EQ(fix.out, "Found " + std::to_string(3 * total) + " errors (" +
                         std::to_string(3 * fixed) + " fixed, " +
                         std::to_string(3 * (total - fixed)) + " remaining).\n");
  expect_skipped_files_untouched();
}

TEST_F(FileRuns, FormatReadsStandardInput) {
  const RunResult format = run({"format", "-"}, kUnformatted);
  EXPECT_EQ(format.status, 0) << format.err;
  EXPECT_EQ(format.out, canonical_);

  EXPECT_EQ(run({"format", "--check", "-"}, kUnformatted).status, 1);
  const RunResult unchanged = run({"format", "--check", "-"}, canonical_);
  EXPECT_EQ(unchanged.status, 0);
  EXPECT_EQ(unchanged.out, "");

  const RunResult bad = run({"fmt", "-"}, kInvalidUtf8);
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "Error: stream did not contain valid UTF-8\n");
  EXPECT_FALSE(fs::exists(dir_.path() / "-"));
}

TEST_F(FileRuns, FormatDiffShowsTheChangesAndWritesNothing) {
  const std::string before = "@misc{k,\n  title = \"A\",\n}\n";
  put("refs.bib", before);
  const RunResult diff = run({"format", "--diff", "refs.bib"});
  EXPECT_EQ(diff.status, 1);
  EXPECT_EQ(diff.out,
            "--- refs.bib\n+++ refs.bib\n@@ -1,3 +1,3 @@\n @misc{k,\n-  title = \"A\",\n+  title = "
            "{A},\n }\n");
  EXPECT_EQ(at("refs.bib"), before);
  const RunResult piped = run({"format", "--diff", "--stdin-filename", "x.bib", "-"}, before);
  EXPECT_EQ(piped.status, 1);
  EXPECT_TRUE(piped.out.starts_with("--- x.bib\n+++ x.bib\n@@ -1,3 +1,3 @@\n")) << piped.out;
  const RunResult same = run({"format", "--diff", "p/ok.bib"});
  EXPECT_EQ(same.status, 0);
  EXPECT_EQ(same.out, "");
}

TEST_F(FileRuns, CheckReadsStandardInput) {
  put("refs.bib", kUnformatted);
  const RunResult file = run({"check", "refs.bib"});
  const RunResult piped = run({"check", "-"}, kUnformatted);
  EXPECT_EQ(piped.status, 1);
  std::string expected = file.out;
  for (std::size_t at = 0; (at = expected.find(" refs.bib:", at)) != std::string::npos;) {
    expected.replace(at, 9, " <stdin>");
  }
  EXPECT_EQ(piped.out, expected);

  // The name decides the dialect: BIB01 reports year and month in BibLaTeX.
  const RunResult named =
      run({"check", "--stdin-filename", "refs-biblatex.bib", "-"}, kUnformatted);
  EXPECT_NE(named.out.find("BIB01"), std::string::npos);
  EXPECT_NE(named.out.find(" refs-biblatex.bib:"), std::string::npos);
  EXPECT_EQ(piped.out.find("BIB01"), std::string::npos);

  // --fix prints the fixed text and keeps the summary off standard output.
  const RunResult fixed = run({"check", "--fix", "-"}, kUnformatted);
  ASSERT_EQ(run({"check", "--fix", "refs.bib"}).status, fixed.status);
  EXPECT_EQ(fixed.out, at("refs.bib"));
  EXPECT_TRUE(fixed.err.starts_with("Found ")) << fixed.err;
  EXPECT_FALSE(fs::exists(dir_.path() / "-"));
}

TEST_F(FileRuns, ConvertReadsStandardInput) {
  const std::string ris = "TY  - JOUR\nTI  - A title\nAU  - Doe, Jane\nPY  - 2020\nER  - \n";
  put("in.ris", ris);
  ASSERT_EQ(run({"convert", "in.ris", "file.json"}).status, 0);
  const RunResult from = run({"convert", "-", "piped.json", "--from", "ris"}, ris);
  EXPECT_EQ(from.status, 0) << from.err;
  EXPECT_EQ(at("piped.json"), at("file.json"));
  const RunResult named = run({"convert", "--stdin-filename", "x.ris", "-", "named.json"}, ris);
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(at("named.json"), at("file.json"));

  // A BibLaTeX text read as BibTeX and as BibLaTeX.
  const std::string bib = "@online{k, title = {T}, date = {2020-05}, url = {https://x.org}}\n";
  EXPECT_EQ(run({"convert", "-", "a.json", "--from", "biblatex"}, bib).status, 0);
  put("k-biblatex.bib", bib);
  ASSERT_EQ(run({"convert", "k-biblatex.bib", "b.json"}).status, 0);
  EXPECT_EQ(at("a.json"), at("b.json"));
}

// The report's escape sequences: on by default, off with NO_COLOR unless
// --color always is given, and --color auto only on a terminal (never here).
TEST_F(FileRuns, ColourChoice) {
  put("refs.bib", kUnformatted);
  struct Case {
    std::vector<std::string> options;
    std::string no_color;  // empty: not set
    bool escapes;
  };
  const Case cases[] = {
      {{}, "", true},
      {{"--color", "always"}, "", true},
      {{"--color", "never"}, "", false},
      {{"--color", "auto"}, "", false},
      {{}, "1", false},
      {{"--color", "always"}, "1", true},
      {{"--color", "auto"}, "1", false},
  };
  const RunResult plain = run({"check", "--color", "never", "refs.bib"});
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options) + " NO_COLOR=" + c.no_color);
    std::vector<std::string> args = {"check"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("refs.bib");
    std::vector<std::pair<std::string, std::string>> env;
    if (!c.no_color.empty()) env.emplace_back("NO_COLOR", c.no_color);
    const RunResult result = run(args, {}, env);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out.find('\x1b') != std::string::npos, c.escapes);
    if (!c.escapes) {
      EXPECT_EQ(result.out, plain.out);
    }
  }
  // An empty NO_COLOR asks for nothing.
  EXPECT_NE(run({"check", "refs.bib"}, {}, {{"NO_COLOR", ""}}).out.find('\x1b'), std::string::npos);
  EXPECT_NE(plain.out.find("BIB13 [*] Incorrect month format\n --> refs.bib:4:"), std::string::npos)
      << plain.out;
}

// citeforge-ignore silences rules for its own entry only.
TEST_F(FileRuns, EntriesSilenceRules) {
  const std::string other =
      "@article{other, title = {T}, journal = {J}, year = 2020, month = {June}}\n";
  struct Case {
    std::string ignore;
    std::vector<std::string> in_entry;  // codes still reported on `smith`
  };
  put("refs.bib", std::string(kUnformatted) + other);
  const RunResult all_findings = run({"check", "--color", "never", "refs.bib"});
  ASSERT_NE(all_findings.out.find("BIB13"), std::string::npos);
  ASSERT_NE(all_findings.out.find("BIB16"), std::string::npos);
  const Case cases[] = {
      {"BIB13", {"BIB16"}},
      {"bib13, BIB16", {}},
      {"BIB16 BIB13", {}},
      {"all", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ignore);
    const std::string smith = "@article{smith, citeforge-ignore = {" + c.ignore +
                              "}, title = {T}, journal = {J}, year = 2020, month = {June}}\n";
    put("refs.bib", smith + other);
    const RunResult result = run({"check", "--color", "never", "refs.bib"});
    EXPECT_EQ(result.status, 1);
    // The other entry keeps both findings (on line 2), smith only those not silenced.
    for (const char* code : {"BIB13", "BIB16"}) {
      std::size_t on_smith = 0;
      std::size_t on_other = 0;
      // Header lines only: the excerpts show the citeforge-ignore field too.
      const std::string header = "\n" + std::string(code) + " ";
      for (std::size_t at = 0; (at = result.out.find(header, at)) != std::string::npos; ++at) {
        const std::size_t location = result.out.find(" --> refs.bib:", at);
        (result.out.compare(location + 14, 2, "1:") == 0 ? on_smith : on_other) += 1;
      }
      const bool kept = std::find(c.in_entry.begin(), c.in_entry.end(), code) != c.in_entry.end();
      EXPECT_EQ(on_smith, kept ? 1U : 0U) << code << "\n" << result.out;
      EXPECT_EQ(on_other, 1U) << code;
    }
    // --fix leaves a silenced finding's text alone.
    ASSERT_EQ(run({"check", "--fix", "refs.bib"}).status, 1);
    EXPECT_NE(at("refs.bib").find("month = {June}}\n@article{other"), std::string::npos)
        << at("refs.bib");
  }
  // format keeps the field like any other.
  put("refs.bib", "@misc{k, citeforge-ignore = {all}, title = {T}}\n");
  ASSERT_EQ(run({"format", "refs.bib"}).status, 0);
  EXPECT_NE(at("refs.bib").find("  citeforge-ignore = {all},\n"), std::string::npos);
  // A word that names no rule is reported, and the others still count.
  put("refs.bib", "@article{k, citeforge-ignore = {BIB99, BIB16}, title = {T}}\n");
  const RunResult unknown = run({"check", "--color", "never", "refs.bib"});
  EXPECT_EQ(unknown.err, "Warning: unknown rule `BIB99` in `citeforge-ignore` of entry `k`\n");
  EXPECT_EQ(unknown.out.find("BIB16"), std::string::npos);
}

TEST(CheckColour, ChoiceAndNoColor) {
  using cli::ColorChoice;
  EXPECT_TRUE(check_report_in_colour(std::nullopt, false, false));
  EXPECT_FALSE(check_report_in_colour(std::nullopt, true, true));
  EXPECT_TRUE(check_report_in_colour(ColorChoice::Always, false, true));
  EXPECT_FALSE(check_report_in_colour(ColorChoice::Never, true, false));
  EXPECT_TRUE(check_report_in_colour(ColorChoice::Auto, true, false));
  EXPECT_FALSE(check_report_in_colour(ColorChoice::Auto, false, false));
  EXPECT_FALSE(check_report_in_colour(ColorChoice::Auto, true, true));
}

}  // namespace
}  // namespace citeforge

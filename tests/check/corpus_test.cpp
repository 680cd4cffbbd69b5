// `check` and `check --fix` over the corpus of real bibliographies, read both
// as BibTeX and as BibLaTeX so that the fixes of both dialects are exercised.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "check/main.hpp"
#include "io/bib_parser.hpp"
#include "test_support.hpp"
#include "text/edit.hpp"

namespace citeforge::check {
namespace {

namespace fs = std::filesystem;

// (code, line, column) of each diagnostic in a rendered report, in order.
std::vector<std::string> report_locations(const std::string& report) {
  std::vector<std::string> found;
  const std::string header = "\n\x1b[1m\x1b[31m";
  const std::string arrow = "\x1b[34m-->\x1b[39m ";
  for (std::size_t at = report.find(header); at != std::string::npos;
       at = report.find(header, at + 1)) {
    const std::string code = report.substr(at + header.size(), 5);
    const std::size_t location = report.find(arrow, at) + arrow.size();
    const std::size_t end = report.find('\n', location);
    const std::string where = report.substr(location, end - location);
    found.push_back(code + " " + where.substr(where.find(':') + 1));
  }
  return found;
}

// The same for the findings of `run_checks`, sorted stably by start.
std::vector<std::string> expected_locations(const std::string& text, const DiagnosticList& list) {
  std::vector<Diagnostic> sorted;
  for (std::size_t i = 0; i < list.size(); ++i) sorted.push_back(list[i]);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Diagnostic& a, const Diagnostic& b) { return a.start < b.start; });
  std::vector<std::string> locations;
  SourceLines lines(text);
  for (const Diagnostic& diagnostic : sorted) {
    const SourceLines::Position position = lines.position(diagnostic.start);
    locations.push_back(std::string(rule_code(diagnostic.rule)) + " " +
                        std::to_string(position.line + 1) + ":" +
                        std::to_string(position.column + 1));
  }
  return locations;
}

Result<int> run_in(const fs::path& dir, const std::string& name, bool fix, std::string& out) {
  testing::CurrentDir cwd(dir);
  std::istringstream in;
  std::ostringstream out_stream;
  std::ostringstream err;
  Result<int> status = run_check_command(name, dialect_of_path(name), fix, false, base_layers(),
                                         CommandIo{in, out_stream, err});
  out = out_stream.str();
  return status;
}

// A fix must never turn a file that parses into one that does not, and it
// leaves nothing that a second run would fix.
TEST(CheckCorpus, FixesKeepEveryFileParseable) {
  const auto files = testing::corpus_files();
  ASSERT_FALSE(files.empty());
  for (const fs::path& source : files) {
    for (const char* suffix : {".bib", "-biblatex.bib"}) {
      const std::string name = "input" + std::string(suffix);
      SCOPED_TRACE(source.filename().string() + " as " + name);
      testing::TempDir dir;
      fs::copy_file(source, dir.path() / name);
      const std::string original = read_text(dir.path() / name);

      std::string out;
      const Result<int> report = run_in(dir.path(), name, false, out);
      if (!report) {
        // Unreadable or unparseable input is an error with no report and no write.
        EXPECT_EQ(out, "");
        EXPECT_FALSE(run_in(dir.path(), name, true, out).has_value());
        EXPECT_EQ(read_text(dir.path() / name), original);
        continue;
      }
      EXPECT_EQ(*report, out.find("\nFound 0 errors.\n") == 0 ? 0 : 1);
      {
        // The report, produced entry by entry, lists the findings sorted by
        // position exactly as a sort of all of them would.
        testing::CurrentDir cwd(dir.path());
        auto config = file_config(base_layers(), original);
        ASSERT_TRUE(config.has_value());
        auto all = run_checks(original, dialect_of_path(name), config->lint);
        ASSERT_TRUE(all.has_value());
        EXPECT_EQ(report_locations(out), expected_locations(original, *all));
        // --fix goes on to a fixed point: the fixed text parses, `check`
        // finds on it exactly the findings the summary left remaining, none
        // of them fixable, and fixing it again changes nothing.
        const Result<int> fixed = run_in(dir.path(), name, true, out);
        ASSERT_TRUE(fixed.has_value()) << fixed.error().message;
        const std::string text = read_text(dir.path() / name);
        auto remaining = run_checks(text, dialect_of_path(name), config->lint);
        ASSERT_TRUE(remaining.has_value()) << remaining.error().message;
        EXPECT_NE(out.find(" " + std::to_string(remaining->size()) + " remaining)"),
                  std::string::npos)
            << out;
        EXPECT_EQ(remaining->fixable_count(), 0U);
        ASSERT_TRUE(run_in(dir.path(), name, true, out).has_value());
        EXPECT_EQ(read_text(dir.path() / name), text);
      }
      EXPECT_EQ(dir.file_names(), std::vector<std::string>{name});
    }
  }
}

}  // namespace
}  // namespace citeforge::check

// End to end: `convert` on real bibliographies, checked against what other
// programs need from its output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/utils.hpp"
#include "config/config.hpp"
#include "io/bib_entries.hpp"
#include "io/bib_parser.hpp"
#include "io/bib_reader.hpp"
#include "io/convert.hpp"
#include "io/utils.hpp"
#include "io/io_support.hpp"
#include "json_schema.hpp"
#include "test_support.hpp"

namespace citeforge {
namespace {

using testing::convert_in;

namespace fs = std::filesystem;

// Fixtures are found from CITEFORGE_SOURCE_DIR, a macro the build must define, so the tests do not
// depend on the working directory.
const fs::path kFixtures = fs::path(CITEFORGE_SOURCE_DIR) / "tests" / "fixtures";

// The corpus files convert reads: UTF-8 text that parses.
std::vector<fs::path> readable_corpus_files() {
  // Keeps the files that pass both of the first steps convert takes, reading as UTF-8 and parsing.
  // A file failing either is skipped, not failed, so the test below covers only input convert can
  // accept.
  std::vector<fs::path> files;
  for (const fs::path& file : testing::corpus_files()) {
    const auto text = read_bib_file(file);
    if (text && parse_raw(*text)) files.push_back(file);
  }
  return files;
}

// Returns the entries the reader accepts, in file order. The first test compares this count with
// the number of CSL-JSON items, so an index the reader yields nothing for counts as an entry
// without an item.
std::vector<GenericEntry> read_bib_entries(const fs::path& file) {
  std::vector<GenericEntry> entries;
  const auto text = read_bib_file(file);
  if (!text) {
    // A non-fatal failure with an empty result, so the caller's size comparison fails as well
    // instead of the test aborting.
    ADD_FAILURE() << "cannot read " << file;
    return entries;
  }
  const auto raw = parse_raw(*text);
  if (!raw) {
    ADD_FAILURE() << raw.error().message;
    return entries;
  }
  // The reader works over both the text and its raw parse; each index into raw->entries is read on
  // its own.
  BibEntryReader reader(*text, *raw);
  for (std::size_t i = 0; i < raw->entries.size(); ++i) {
    if (auto entry = reader.read(i)) entries.push_back(std::move(*entry));
  }
  return entries;
}

// Every corpus file converts to CSL-JSON that the schema accepts, with one
// item per entry that is not @xdata.
TEST(ConvertEndToEnd, CorpusConvertsToValidCslJson) {
  const testing::JsonSchema schema(kFixtures / "csl" / "csl-data.json");
  const auto files = readable_corpus_files();
  // A lower bound, so an empty corpus or a filter that rejects nearly everything cannot let the
  // loop pass without checking anything.
  ASSERT_GT(files.size(), 30u);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    // A fresh directory per file keeps outputs apart, and copying to "in.bib" gives every input
    // the .bib extension that convert picks its reader by.
    testing::TempDir dir;
    fs::copy_file(file, dir.path() / "in.bib");
    const auto status = convert_in(dir.path(), "in.bib", "out.json");
    ASSERT_TRUE(status.has_value()) << status.error().message;
    const auto document = nlohmann::json::parse(read_text(dir.path() / "out.json"));
    // The JSON array must hold as many items as entries read back from the same .bib file.
    EXPECT_EQ(document.size(), read_bib_entries(file).size());
    // problems gives an empty string when the document validates; otherwise its text shows in the
    // failure.
    EXPECT_EQ(schema.problems(document), "");
  }
}

// A citation processor prints the converted references as plain text: no
// braces, no TeX dashes, no abbreviation names.
TEST(ConvertEndToEnd, CiteprocPrintsPlainReferences) {
  // std::system returns nonzero when the shell cannot run pandoc, so the test is skipped rather
  // than failed.
  if (std::system("pandoc --version >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "pandoc is not installed (scripts/setup.sh installs it)";
  }
  testing::TempDir dir;
  fs::copy_file(kFixtures / "convert" / "citeproc.bib", dir.path() / "refs.bib");
  const auto status = convert_in(dir.path(), "refs.bib", "refs.json");
  ASSERT_TRUE(status.has_value()) << status.error().message;
  // The front matter's nocite "@*" makes pandoc print every reference in the bibliography even
  // though the document cites none.
  write_text(dir.path() / "doc.md", "---\nnocite: \"@*\"\n---\n");
  // The directory is single-quoted for the shell, and pandoc's standard error goes to pandoc.err
  // so the assertion below can show it.
  const std::string command = "cd '" + dir.path().string() +
                              "' && pandoc --citeproc --bibliography=refs.json -t plain "
                              "--wrap=none doc.md -o refs.txt 2>pandoc.err";
  ASSERT_EQ(std::system(command.c_str()), 0) << read_text(dir.path() / "pandoc.err");
  const std::string printed = read_text(dir.path() / "refs.txt");
  SCOPED_TRACE(printed);
  // Remnants of TeX source or unexpanded @string names; none may appear in the printed text.
  for (const char* wrong : {"{", "}", "--", "jacm", "acmpress", "\\", "~", "emph"}) {
    EXPECT_EQ(printed.find(wrong), std::string::npos) << wrong;
  }
  // Expected renderings: abbreviations expanded, accented and escaped characters as plain
  // characters, double-hyphen ranges as en dashes, and the month and issue number printed.
  for (const char* right :
       {"Journal of the ACM", "ACM Press", "München", "50% & More", "A Study of Things",
        "Proceedings of the ACM Symposium", "1–9", "3–7", "1984–1986", "World Health Organization",
        "Massachusetts Institute of Technology", "(March)", "no. 4"}) {
    EXPECT_NE(printed.find(right), std::string::npos) << right;
  }
}

}  // namespace
}  // namespace citeforge

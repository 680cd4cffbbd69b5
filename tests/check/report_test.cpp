// The machine-readable `check` reports, through the binary: JSON, GitHub
// annotations and SARIF against the terminal report of the same file, and
// the per-rule statistics.
#include "check/report.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "config/lint_rule.hpp"
#include "json_schema.hpp"
#include "test_support.hpp"

namespace citeforge::check {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Findings of many rules: file rules (duplicate key), fixable and unfixable
// ones, several on one line, one spanning lines, and non-ASCII text before
// findings on the same line, where byte and character columns differ.
constexpr std::string_view kReportBib =
    "@misc{a, note = {}}\n"
    "@misc{a, title = {\xC3\x9Cn\xC3\xAF code  text}, note = { }}\n"
    "@article{b,\n"
    "  author = {Doe, J. and Doe, J.},\n"
    "  title = {The Fourier transform {of} {{x}}},\n"
    "  journal = {Physical Review},\n"
    "  year = {2020},\n"
    "  month = {January},\n"
    "  pages = {1-5},\n"
    "  url = {http://dx.doi.org/10.1000/182}\n"
    "}\n"
    "@book{c, title = {A & B}}\n"
    "@misc{d, title = {{Split\n  title}}}\n";

// One finding as the terminal report shows it.
struct TextFinding {
  // The rule code captured by the header pattern: `BIB` followed by two digits.
  std::string code;
  // True when the header line carries the ` [*]` marker after the code.
  bool fixable = false;
  std::string message;
  // `line` and `column` stay zero until a location line fills them in. `column` counts bytes, as
  // the JSON test checks through `line_column`.
  std::size_t line = 0;
  std::size_t column = 0;
};

// Removes ANSI colour sequences (ESC `[`, digits and semicolons, then `m`), so each report line
// can be matched whether or not it was coloured.
std::string without_escapes(const std::string& text) {
  static const std::regex escape("\x1b\\[[0-9;]*m");
  return std::regex_replace(text, escape, "");
}

// The header and location lines of the terminal report.
std::vector<TextFinding> parse_text_report(const std::string& report, const std::string& path) {
  static const std::regex header(R"(^(BIB\d\d)( \[\*\])? (.*)$)");
  // Built on each call rather than kept static, because the pattern contains the file path.
  const std::regex location("^ --> " + path + R"(:(\d+):(\d+)$)");
  std::vector<TextFinding> findings;
  std::istringstream lines(without_escapes(report));
  std::string line;
  std::smatch match;
  while (std::getline(lines, line)) {
    if (std::regex_match(line, match, header)) {
      // A header starts a new finding with line and column zero. `match[2].matched` is true only
      // if the ` [*]` group took part in the match.
      findings.push_back({match[1].str(), match[2].matched, match[3].str()});
    } else if (std::regex_match(line, match, location)) {
      // A location line belongs to the most recent header, so one that comes before any header
      // fails the test.
      EXPECT_FALSE(findings.empty());
      findings.back().line = std::stoul(match[1].str());
      findings.back().column = std::stoul(match[2].str());
    }
  }
  return findings;
}

// 1-based line and byte column of `offset`.
std::pair<std::size_t, std::size_t> line_column(std::string_view text, std::size_t offset) {
  const std::string_view before = text.substr(0, offset);
  const std::size_t feed = before.rfind('\n');
  const std::size_t line_start = feed == std::string_view::npos ? 0 : feed + 1;
  return {static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')) + 1,
          offset - line_start + 1};
}

// Applies edits by the rules of `check --fix`: in a stable order by start,
// an edit that starts inside one applied before it is dropped.
std::string apply_json_edits(std::string_view text, std::vector<json> edits) {
  // A stable sort keeps report order among edits with the same start, so the first one reported is
  // the one kept.
  std::stable_sort(edits.begin(), edits.end(), [](const json& a, const json& b) {
    return a["offset"].get<std::size_t>() < b["offset"].get<std::size_t>();
  });
  std::string out;
  std::size_t cursor = 0;
  for (const json& edit : edits) {
    const auto start = edit["offset"].get<std::size_t>();
    // Example: after an edit over [0,5), the cursor is 5, so an edit starting at 3 is dropped. An
    // edit starting exactly at 5 is adjacent and is kept.
    if (start < cursor) continue;
    out += text.substr(cursor, start - cursor);
    out += edit["replacement"].get<std::string>();
    // Text between `offset` and `end_offset` is skipped; an empty replacement makes the edit a
    // deletion.
    cursor = edit["end_offset"].get<std::size_t>();
  }
  out += text.substr(cursor);
  return out;
}

// Reads the SARIF 2.1.0 schema from the test fixtures on each call and parses it as JSON Schema
// draft 4.
testing::JsonSchema sarif_schema() {
  return testing::JsonSchema(
      fs::path(CITEFORGE_SOURCE_DIR) / "tests" / "fixtures" / "sarif" / "sarif-schema-2.1.0.json",
      valijson::SchemaParser::kDraft4);
}

// Each test gets a fresh temporary directory holding `name_` with `kReportBib`. `check` runs the
// binary in that directory, so every report names the file by its relative name.
class CheckReport : public ::testing::Test {
 protected:
  void SetUp() override { write_text(dir_.path() / name_, kReportBib); }

  // The options go between `check` and the file name, which always comes last.
  testing::RunResult check(std::vector<std::string> options) {
    std::vector<std::string> args{"check"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(name_);
    return testing::run_citeforge(args, dir_.path());
  }

  testing::TempDir dir_;
  // A test may change this before calling `check`, but it must then write the new file itself;
  // `SetUp` has already written the old one.
  std::string name_ = "refs.bib";
};

TEST_F(CheckReport, JsonHoldsWhatTheTextReportShowsAndFixesLikeFix) {
  const auto text = check({});
  const auto report = check({"--output-format", "json"});
  ASSERT_EQ(report.err, "");
  // Choosing the output format must not change the exit status, which is 1 whenever there are
  // findings.
  EXPECT_EQ(report.status, text.status);
  EXPECT_EQ(report.status, 1);
  const std::vector<TextFinding> shown = parse_text_report(text.out, name_);
  const json findings = json::parse(report.out);
  ASSERT_TRUE(findings.is_array());
  ASSERT_EQ(findings.size(), shown.size());
  // At least eight findings show the fixture still triggers many rules; otherwise the comparisons
  // below would prove little.
  ASSERT_GE(shown.size(), 8u);

  std::vector<json> edits;
  bool multi_line = false;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(i);
    const json& finding = findings[i];
    // Every code must name a known rule, so that the rule's registered name can be compared.
    const auto rule = lint_rule_from_code(finding["code"].get<std::string>());
    ASSERT_TRUE(rule.has_value());
    EXPECT_EQ(finding["code"], shown[i].code);
    EXPECT_EQ(finding["name"], rule_info(*rule).name);
    EXPECT_EQ(finding["message"], shown[i].message);
    EXPECT_TRUE(finding["help"].is_string() && !finding["help"].get<std::string>().empty());
    EXPECT_EQ(finding["file"], name_);
    EXPECT_EQ(finding["line"], shown[i].line);
    EXPECT_EQ(finding["column"], shown[i].column);
    // The reported line and column must follow from the byte offset. This ties the JSON columns to
    // bytes, not characters.
    const auto [line, column] = line_column(kReportBib, finding["offset"]);
    EXPECT_EQ(finding["line"], line);
    EXPECT_EQ(finding["column"], column);
    const auto [end_line, end_column] = line_column(kReportBib, finding["end_offset"]);
    EXPECT_EQ(finding["end_line"], end_line);
    EXPECT_EQ(finding["end_column"], end_column);
    // Records whether any finding spans lines. The split title of entry `d` is written to give
    // one.
    multi_line = multi_line || end_line > line;
    // A fix is present exactly when the terminal report marks the finding with `[*]`.
    EXPECT_EQ(!finding["fix"].is_null(), shown[i].fixable);
    if (finding["fix"].is_null()) continue;
    ASSERT_FALSE(finding["fix"]["edits"].empty());
    for (const json& edit : finding["fix"]["edits"]) {
      EXPECT_EQ(std::make_pair(edit["line"].get<std::size_t>(), edit["column"].get<std::size_t>()),
                line_column(kReportBib, edit["offset"]));
      EXPECT_EQ(std::make_pair(edit["end_line"].get<std::size_t>(),
                               edit["end_column"].get<std::size_t>()),
                line_column(kReportBib, edit["end_offset"]));
      // Edits from all findings are gathered in report order, which decides ties in
      // `apply_json_edits`.
      edits.push_back(edit);
    }
  }
  EXPECT_TRUE(multi_line);

  // The edits, applied as `--fix` applies them, give the file `--fix` writes.
  const auto fixed = check({"--fix"});
  // `--fix` runs after the report runs because it rewrites the file. Until then, every report sees
  // the original text.
  EXPECT_EQ(apply_json_edits(kReportBib, edits), read_text(dir_.path() / name_));
  EXPECT_NE(fixed.out.find(" fixed, "), std::string::npos);
}

TEST_F(CheckReport, SarifIsValidAndPlacesTheTextReportsFindings) {
  const auto text = check({});
  const auto report = check({"--output-format", "sarif"});
  ASSERT_EQ(report.err, "");
  EXPECT_EQ(report.status, 1);
  const json document = json::parse(report.out);
  // `problems` returns an empty string when the document validates against the schema.
  EXPECT_EQ(sarif_schema().problems(document), "");

  EXPECT_EQ(document["version"], "2.1.0");
  ASSERT_EQ(document["runs"].size(), 1u);
  const json& run = document["runs"][0];
  const json& rules = run["tool"]["driver"]["rules"];
  EXPECT_EQ(run["tool"]["driver"]["name"], "citeforge");
  // The driver lists every lint rule in `kLintRules` order, so a result's `ruleIndex` can index
  // `rules` directly.
  ASSERT_EQ(rules.size(), kLintRuleCount);
  for (std::size_t i = 0; i < kLintRuleCount; ++i) {
    EXPECT_EQ(rules[i]["id"], kLintRules[i].code);
    EXPECT_EQ(rules[i]["name"], kLintRules[i].name);
    EXPECT_FALSE(rules[i]["shortDescription"]["text"].get<std::string>().empty());
  }
  // This column kind means `startColumn` counts code points, unlike the byte columns of the other
  // formats.
  EXPECT_EQ(run["columnKind"], "unicodeCodePoints");

  const std::vector<TextFinding> shown = parse_text_report(text.out, name_);
  const json& results = run["results"];
  ASSERT_EQ(results.size(), shown.size());
  bool wide_line = false;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(i);
    const json& result = results[i];
    EXPECT_EQ(result["ruleId"], shown[i].code);
    EXPECT_EQ(rules[result["ruleIndex"].get<std::size_t>()]["id"], result["ruleId"]);
    // The SARIF message need only begin with the terminal message; it may carry more text.
    EXPECT_TRUE(result["message"]["text"].get<std::string>().starts_with(shown[i].message));
    EXPECT_EQ(result.contains("fixes"), shown[i].fixable);
    const json& location = result["locations"][0]["physicalLocation"];
    EXPECT_EQ(location["artifactLocation"]["uri"], name_);
    const json& region = location["region"];
    EXPECT_EQ(region["startLine"], shown[i].line);
    EXPECT_EQ(line_column(kReportBib, region["byteOffset"]),
              std::make_pair(shown[i].line, shown[i].column));
    // Columns count characters: the same as the byte column unless the line
    // holds multi-byte characters before the finding.
    const auto offset = region["byteOffset"].get<std::size_t>();
    // `before` is the part of the line ahead of the finding: `column - 1` bytes ending at
    // `byteOffset`.
    const std::string_view before =
        kReportBib.substr(offset - (shown[i].column - 1), shown[i].column - 1);
    const auto continuation = static_cast<std::size_t>(
        std::count_if(before.begin(), before.end(), [](char c) { return (c & 0xC0) == 0x80; }));
    EXPECT_EQ(region["startColumn"], shown[i].column - continuation);
    wide_line = wide_line || continuation > 0;
  }
  EXPECT_TRUE(wide_line);
}

TEST_F(CheckReport, GithubAnnotatesEveryFindingWithEscapedProperties) {
  // A comma, a colon and a percent sign in the name test escaping in the `file` property.
  name_ = "odd,name: 100%.bib";
  write_text(dir_.path() / name_, kReportBib);
  const auto report = check({"--output-format", "github"});
  // The JSON report of the same file supplies the expected values, matched one annotation per
  // finding in order.
  const auto findings = json::parse(check({"--output-format", "json"}).out);
  EXPECT_EQ(report.status, 1);
  EXPECT_EQ(report.err, "");

  static const std::regex annotation(
      R"(^::error file=([^,:]*),line=(\d+),col=(\d+),endLine=(\d+),endColumn=(\d+),)"
      R"(title=(BIB\d\d) \((\w+)\)::(.*)$)");
  std::istringstream lines(report.out);
  std::string line;
  std::size_t index = 0;
  std::smatch match;
  while (std::getline(lines, line)) {
    SCOPED_TRACE(line);
    ASSERT_LT(index, findings.size());
    ASSERT_TRUE(std::regex_match(line, match, annotation));
    const json& finding = findings[index++];
    // `,` becomes `%2C`, `:` becomes `%3A` and `%` becomes `%25`; the space is left as it is.
    EXPECT_EQ(match[1].str(), "odd%2Cname%3A 100%25.bib");
    EXPECT_EQ(std::stoul(match[2].str()), finding["line"].get<std::size_t>());
    EXPECT_EQ(std::stoul(match[3].str()), finding["column"].get<std::size_t>());
    EXPECT_EQ(std::stoul(match[4].str()), finding["end_line"].get<std::size_t>());
    EXPECT_EQ(std::stoul(match[5].str()), finding["end_column"].get<std::size_t>());
    EXPECT_EQ(match[6].str(), finding["code"].get<std::string>());
    EXPECT_EQ(match[7].str(), finding["name"].get<std::string>());
    // The message after `::` uses message escaping (`false`), so its commas and colons stay
    // literal.
    EXPECT_EQ(match[8].str(), github_escape(finding["message"].get<std::string>(), false));
  }
  // Every finding needs its own annotation line, and no line may be extra.
  EXPECT_EQ(index, findings.size());
}

// Property escaping (`true`) also encodes `:` and `,`. Both modes encode `%` itself, so an
// existing `%0A` stays literal as `%250A`.
TEST(GithubEscape, EscapesMessagesAndPropertiesAsWorkflowCommandsRead) {
  struct Case {
    std::string_view text;
    std::string_view message;
    std::string_view property;
  };
  const Case cases[] = {
      {"plain text", "plain text", "plain text"},
      {"50% off", "50%25 off", "50%25 off"},
      {"a\r\nb", "a%0D%0Ab", "a%0D%0Ab"},
      {"key: a, b", "key: a, b", "key%3A a%2C b"},
      {"%0A", "%250A", "%250A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(github_escape(c.text, false), c.message);
    EXPECT_EQ(github_escape(c.text, true), c.property);
  }
}

TEST(ArtifactUri, PercentEncodesPathsAndMakesAbsoluteOnesFileUris) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"refs.bib", "refs.bib"},
      {"dir/my refs.bib", "dir/my%20refs.bib"},
      {"/home/u/a#b.bib", "file:///home/u/a%23b.bib"},
      {"\xC3\xBC.bib", "%C3%BC.bib"},
      {"<stdin>", "%3Cstdin%3E"},
  };
  for (const auto& [path, uri] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(artifact_uri(path), uri);
  }
}

TEST_F(CheckReport, StatisticsCountEachRulesFindings) {
  const json findings = json::parse(check({"--output-format", "json"}).out);
  std::map<std::string, std::size_t> counts;
  std::map<std::string, std::size_t> fixable;
  for (const json& finding : findings) {
    const auto code = finding["code"].get<std::string>();
    ++counts[code];
    // Counts the findings that carry a fix; a code with none is left out of `fixable`.
    if (!finding["fix"].is_null()) ++fixable[code];
  }
  // Five or more distinct codes make the checks on row order and row count meaningful.
  ASSERT_GE(counts.size(), 5u);

  const auto table = check({"--statistics"});
  EXPECT_EQ(table.status, 1);
  std::istringstream lines(table.out);
  std::string line;
  // A row is a right-aligned count, two spaces, the code, either `[*]` or three spaces, and the
  // rule name.
  static const std::regex row(R"(^ *(\d+)  (BIB\d\d)  (\[\*\]|   ) (\w+)$)");
  std::smatch match;
  std::size_t rows = 0;
  // `SIZE_MAX` lets the first row pass the check that counts never rise.
  std::size_t previous = SIZE_MAX;
  // Reading stops at the first line that is not a row, so all rows must come first and in one run.
  while (std::getline(lines, line) && std::regex_match(line, match, row)) {
    SCOPED_TRACE(line);
    const std::size_t count = std::stoul(match[1].str());
    const std::string code = match[2].str();
    EXPECT_EQ(count, counts[code]);
    // `[*]` marks a rule when at least one of its findings is fixable.
    EXPECT_EQ(match[3].str() == "[*]", fixable[code] > 0);
    EXPECT_EQ(match[4].str(), rule_info(*lint_rule_from_code(code)).name);
    EXPECT_LE(count, previous);  // most findings first
    previous = count;
    ++rows;
  }
  // Each code found appears in exactly one row.
  EXPECT_EQ(rows, counts.size());
  // The summary counts all findings, not rows; for example, 12 findings give `Found 12 errors.`
  EXPECT_NE(without_escapes(table.out).find(fmt::format("\nFound {} errors.\n", findings.size())),
            std::string::npos);

  const json rows_json = json::parse(check({"--statistics", "--output-format", "json"}).out);
  ASSERT_EQ(rows_json.size(), counts.size());
  for (const json& entry : rows_json) {
    const auto code = entry["code"].get<std::string>();
    EXPECT_EQ(entry["count"].get<std::size_t>(), counts[code]);
    // Each JSON entry gives a code's total and fixable counts, matching the tallies from the JSON
    // findings.
    EXPECT_EQ(entry["fixable"].get<std::size_t>(), fixable[code]);
  }
}

// A clean file: empty reports that still parse, and status 0.
TEST_F(CheckReport, CleanFileGivesEmptyReports) {
  // An empty file has no findings, so every format shows its empty form with status 0.
  write_text(dir_.path() / name_, "");
  const testing::JsonSchema schema = sarif_schema();
  // Even with no findings, the statistics table prints a blank line before its summary.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--output-format", "json"}, "[]\n"},
      {{"--output-format", "github"}, ""},
      {{"--statistics"}, "\nFound 0 errors.\n"},
      {{"--statistics", "--output-format", "json"}, "[]\n"},
  };
  for (const auto& [options, expected] : cases) {
    SCOPED_TRACE(options.back());
    const auto run = check(options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected);
  }
  const auto sarif = check({"--output-format", "sarif"});
  EXPECT_EQ(sarif.status, 0);
  const json document = json::parse(sarif.out);
  // The SARIF output stays a valid document even when `results` is empty.
  EXPECT_EQ(schema.problems(document), "");
  EXPECT_TRUE(document["runs"][0]["results"].empty());
}

TEST_F(CheckReport, ReportOptionsAreRejectedWithFixAndUnknownFormats) {
  const std::vector<std::string> cases[] = {
      {"--output-format", "xml"},
      {"--fix", "--statistics"},
      {"--fix", "--output-format", "json"},
  };
  for (const auto& options : cases) {
    SCOPED_TRACE(options.back());
    const auto run = check(options);
    // Status 2 sets usage errors apart from the status 1 that means findings.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("error: "), std::string::npos);
  }
  // The file is unchanged, which shows `--fix` did not run in the rejected combinations.
  EXPECT_EQ(read_text(dir_.path() / name_), kReportBib);
}

}  // namespace
}  // namespace citeforge::check

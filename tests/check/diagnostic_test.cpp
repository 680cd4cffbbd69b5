#include "check/diagnostic.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>

namespace citeforge::check {
namespace {

// Blue, red and the bold forms, spelled out so the expected bytes are plain.
const std::string kGutter = "\x1b[34m|\x1b[39m";
std::string blue(const std::string& text) { return "\x1b[34m" + text + "\x1b[39m"; }
std::string red(const std::string& text) { return "\x1b[31m" + text + "\x1b[39m"; }
// The lines, each followed by a line feed.
std::string joined_lines(std::initializer_list<std::string> parts) {
  std::string out;
  for (const std::string& part : parts) out += part + "\n";
  return out;
}

// Lines split at line feeds; CR before LF is dropped, a final LF ends the
// last line. Positions come out the same whichever way the offsets move.
TEST(SourceLines, PositionsAndLines) {
  SourceLines lines("ab\r\ncd\n\nef\n");
  struct Case {
    std::size_t offset, line, column;
  };
  const Case cases[] = {{0, 0, 0},  {5, 1, 1}, {8, 3, 0}, {3, 0, 3},
                        {10, 3, 2}, {7, 2, 0}, {4, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    const SourceLines::Position position = lines.position(c.offset);
    EXPECT_EQ(position.line, c.line);
    EXPECT_EQ(position.column, c.column);
    EXPECT_EQ(position.line_start, c.offset - c.column);
  }
  EXPECT_EQ(lines.line_text(0), "ab");
  EXPECT_EQ(lines.line_text(4), "cd");
  EXPECT_EQ(lines.line_text(7), "");
  EXPECT_EQ(lines.line_text(8), "ef");
  EXPECT_EQ(lines.previous_line_start(8), 7U);
  EXPECT_EQ(lines.previous_line_start(4), 0U);
  EXPECT_EQ(SourceLines("x\ny").line_text(2), "y");
}

// Against a plain count over a longer text, in rising and falling order.
TEST(SourceLines, MatchesANaiveCount) {
  std::string text;
  for (int i = 0; i < 300; ++i)
    text += std::string(static_cast<std::size_t>(i * 7 % 23), 'x') + "\n";
  std::vector<std::size_t> offsets;
  for (std::size_t offset = 0; offset <= text.size(); offset += 3) offsets.push_back(offset);
  for (std::size_t offset = text.size(); offset >= 5; offset -= 5) offsets.push_back(offset);
  SourceLines lines(text);
  for (const std::size_t offset : offsets) {
    const std::string_view before = std::string_view(text).substr(0, offset);
    const auto line = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t feed = before.rfind('\n');
    const std::size_t column = feed == std::string_view::npos ? offset : offset - feed - 1;
    const SourceLines::Position position = lines.position(offset);
    ASSERT_EQ(position.line, line) << offset;
    ASSERT_EQ(position.column, column) << offset;
  }
  // One long jump over a text dense with line feeds, far more than a byte
  // counter holds, at every alignment.
  for (std::size_t shift = 0; shift < 16; ++shift) {
    const std::string dense = std::string(shift, 'x') + std::string(20000, '\n') + "tail";
    SourceLines dense_lines(dense);
    const SourceLines::Position end = dense_lines.position(dense.size());
    ASSERT_EQ(end.line, 20000U) << shift;
    ASSERT_EQ(end.column, 4U) << shift;
  }
}

// Texts and edits come back as added, in order, also after clearing.
TEST(DiagnosticList, KeepsTextsAndEdits) {
  DiagnosticList list;
  const std::string long_message(70000, 'm');
  list.add(LintRule::BIB05, Span{1, 2}, "first", "help one", {});
  list.add(LintRule::BIB38, Span{3, 9}, long_message, "help two",
           {TextEdit{3, 9, ""}, TextEdit{0, 0, "x"}});
  list.add(LintRule::BIB13, Span{4, 4}, "third", "", {TextEdit{4, 4, "y"}});
  ASSERT_EQ(list.size(), 3U);
  EXPECT_EQ(list[0].message, "first");
  EXPECT_EQ(list[0].help, "help one");
  EXPECT_FALSE(list[0].fixable());
  EXPECT_EQ(list[1].message, long_message);
  EXPECT_EQ(list[1].help, "help two");
  EXPECT_EQ(list[1].edits.size(), 2U);
  EXPECT_EQ(list[1].start, 3U);
  EXPECT_EQ(list[1].end, 9U);
  EXPECT_EQ(list[2].rule, LintRule::BIB13);
  EXPECT_EQ(list[2].message, "third");
  EXPECT_EQ(list.fixable_count(), 2U);
  EXPECT_EQ(list.all_edits().size(), 3U);
  EXPECT_EQ(list.all_edits()[2].replacement, "y");

  DiagnosticList copy;
  copy.append(list);
  EXPECT_EQ(copy[1].message, long_message);

  // Taking over a list keeps what both held, in order, with the edits and
  // help texts of each finding.
  DiagnosticList joined;
  joined.add(LintRule::BIB02, Span{0, 1}, "own", "help one", {TextEdit{0, 1, "z"}});
  joined.append(std::move(copy));
  EXPECT_TRUE(copy.empty());
  ASSERT_EQ(joined.size(), 4U);
  EXPECT_EQ(joined[0].message, "own");
  EXPECT_EQ(joined[0].edits[0].replacement, "z");
  EXPECT_EQ(joined[1].message, "first");
  EXPECT_EQ(joined[1].help, "help one");
  EXPECT_EQ(joined[2].message, long_message);
  EXPECT_EQ(joined[2].help, "help two");
  ASSERT_EQ(joined[2].edits.size(), 2U);
  EXPECT_EQ(joined[2].edits[1].replacement, "x");
  EXPECT_EQ(joined[3].edits[0].replacement, "y");
  EXPECT_EQ(joined[3].help, "");
  EXPECT_EQ(joined.fixable_count(), 3U);
  EXPECT_EQ(joined.all_edits().size(), 4U);
  joined.add(LintRule::BIB07, Span{9, 9}, "after", "help two", {});
  EXPECT_EQ(joined[4].message, "after");
  EXPECT_EQ(joined[4].help, "help two");
  list.clear();
  EXPECT_TRUE(list.empty());
  list.add(LintRule::BIB07, Span{0, 1}, "again", "h", {});
  EXPECT_EQ(list[0].message, "again");
  EXPECT_TRUE(list.all_edits().empty());
}

// The full rendering of one fixable diagnostic: header with code, fix mark and
// message, location, excerpt with one line of context on each side, help.
TEST(RenderDiagnostic, FixableOnOneLine) {
  const std::string source = "@misc{k,\n  note = { },\n}\n";
  const std::vector<TextEdit> edits = {TextEdit{8, 22, ""}};
  const Diagnostic diagnostic{.message = "`note` is empty",
                              .help = "Remove the empty field",
                              .edits = edits,
                              .start = 11,
                              .end = 15,
                              .rule = LintRule::BIB38};
  std::string out;
  SourceLines lines(source);
  render_diagnostic(out, diagnostic, lines, "refs.bib");
  const std::string expected = joined_lines({
      "",
      "\x1b[1m\x1b[31mBIB38\x1b[39m\x1b[0m [\x1b[1m\x1b[36m*\x1b[39m\x1b[0m] "
      "\x1b[1m`note` is empty\x1b[0m",
      " " + blue("-->") + " refs.bib:2:3",
      "  " + kGutter,
      blue("1 |") + " @misc{k,",
      blue("2 |") + "   note = { },",
      "  " + kGutter + "   " + red("^^^^"),
      blue("3 |") + " }",
      "  " + kGutter,
      "\x1b[1m\x1b[36mhelp\x1b[39m\x1b[0m: \x1b[1mRemove the empty field\x1b[0m",
  });
  EXPECT_EQ(out, expected);
}

// A span over two lines marks both; the gutter widens to the last shown
// line number; an unfixable diagnostic has no fix mark; an empty span still
// gets one caret.
TEST(RenderDiagnostic, ExcerptShapes) {
  std::string source;
  for (int i = 1; i <= 12; ++i) source += "line" + std::to_string(i) + "\n";
  const std::size_t line9 = source.find("line9");
  const std::size_t line10 = source.find("line10");
  Diagnostic diagnostic{
      .message = "m", .help = "h", .edits = {}, .start = line9 + 2, .end = line10 + 3};
  std::string out;
  SourceLines lines(source);
  render_diagnostic(out, diagnostic, lines, "a.bib");
  const std::string excerpt = joined_lines({
      "   " + kGutter,
      blue(" 8 |") + " line8",
      blue(" 9 |") + " line9",
      "   " + kGutter + "   " + red("^^^"),
      blue("10 |") + " line10",
      "   " + kGutter + " " + red("^^^"),
      blue("11 |") + " line11",
      "   " + kGutter,
  });
  EXPECT_NE(out.find(" a.bib:9:3\n" + excerpt), std::string::npos) << out;
  EXPECT_EQ(out.find("[\x1b[1m\x1b[36m*"), std::string::npos);

  // On the first line there is no line before it; an empty span gets one caret.
  diagnostic.start = diagnostic.end = 0;
  out.clear();
  render_diagnostic(out, diagnostic, lines, "a.bib");
  const std::string first_lines = joined_lines({
      " a.bib:1:1",
      "  " + kGutter,
      blue("1 |") + " line1",
      "  " + kGutter + " " + red("^"),
      blue("2 |") + " line2",
  });
  EXPECT_NE(out.find(first_lines), std::string::npos) << out;
}

// The closing lines: plural unless exactly one, the fixable line only when
// something is fixable.
TEST(Summaries, CountsAndPlurals) {
  EXPECT_EQ(report_summary(0, 0), "\nFound 0 errors.\n");
  EXPECT_EQ(report_summary(1, 0), "\nFound 1 error.\n");
  EXPECT_EQ(report_summary(3, 2),
            "\nFound 3 errors.\n[\x1b[1m\x1b[36m*\x1b[39m\x1b[0m] 2 fixable with the `--fix` "
            "option.\n");
  EXPECT_EQ(fix_summary(0, 0), "Found 0 errors (0 fixed, 0 remaining).\n");
  EXPECT_EQ(fix_summary(3, 2), "Found 3 errors (2 fixed, 1 remaining).\n");
  EXPECT_EQ(fix_summary(1, 1), "Found 1 error (1 fixed, 0 remaining).\n");
}

}  // namespace
}  // namespace citeforge::check

/*
 * Checks append_unified_diff through a small wrapper. Each case compares the whole unified diff
 * text: both file lines, then hunks with three lines of context, merged hunks for nearby changes,
 * the no-newline marker and optional colour escapes.
 */
#include "text/line_diff.hpp"

#include <gtest/gtest.h>

#include <string>

namespace citeforge {
namespace {

// Starts from an empty string so the result holds only what append_unified_diff appended; both
// file lines carry the same name.
std::string diff_of(std::string_view before, std::string_view after, bool colour = false) {
  std::string out;
  append_unified_diff(out, "refs.bib", before, after, colour);
  return out;
}

struct DiffCase {
  std::string name;
  std::string before;
  std::string after;
  std::string hunks;  // what follows the two file lines
};

TEST(LineDiff, HunksAsDiffWritesThem) {
  const DiffCase cases[] = {
      {"one line changed", "a\nb\nc\n", "a\nB\nc\n", "@@ -1,3 +1,3 @@\n a\n-b\n+B\n c\n"},
      {"added at the top", "a\nb\n", "x\na\nb\n", "@@ -1,2 +1,3 @@\n+x\n a\n b\n"},
      {"removed at the end", "a\nb\n", "a\n", "@@ -1,2 +1 @@\n a\n-b\n"},
      {"context of three lines", "1\n2\n3\n4\n5\n6\n7\n8\n9\n", "1\n2\n3\n4\nV\n6\n7\n8\n9\n",
       "@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+V\n 6\n 7\n 8\n"},
      // Changes six lines apart share a hunk; seven apart they do not.
      {"close changes share a hunk", "a\n1\n2\n3\n4\n5\n6\nb\n", "A\n1\n2\n3\n4\n5\n6\nB\n",
       "@@ -1,8 +1,8 @@\n-a\n+A\n 1\n 2\n 3\n 4\n 5\n 6\n-b\n+B\n"},
      {"distant changes get two hunks", "a\n1\n2\n3\n4\n5\n6\n7\nb\n",
       "A\n1\n2\n3\n4\n5\n6\n7\nB\n",
       "@@ -1,4 +1,4 @@\n-a\n+A\n 1\n 2\n 3\n@@ -6,4 +6,4 @@\n 5\n 6\n 7\n-b\n+B\n"},
      {"missing final newline", "a\n}", "a\n}\n",
       "@@ -1,2 +1,2 @@\n a\n-}\n\\ No newline at end of file\n+}\n"},
      {"from nothing", "", "a\n", "@@ -0,0 +1 @@\n+a\n"},
  };
  for (const DiffCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A range of one line is written without its count, as "+1 @@" in the removal and from-nothing
    // cases shows, and an empty side is written "-0,0".
    EXPECT_EQ(diff_of(c.before, c.after), "--- refs.bib\n+++ refs.bib\n" + c.hunks);
  }
}

// Equal texts yield no output at all, not even the two file lines.
TEST(LineDiff, EqualTextsGiveNothing) { EXPECT_EQ(diff_of("a\nb\n", "a\nb\n"), ""); }

TEST(LineDiff, ColourMarksEachKindOfLine) {
  // Colour wraps each file line, the hunk header and each removed and added line in its own escape
  // sequence followed by a reset; context lines stay plain.
  EXPECT_EQ(diff_of("a\nb\n", "a\nc\n", true),
            "\x1b[1m--- refs.bib\x1b[0m\n\x1b[1m+++ refs.bib\x1b[0m\n"
            "\x1b[36m@@ -1,2 +1,2 @@\x1b[0m\n a\n\x1b[31m-b\x1b[0m\n\x1b[32m+c\x1b[0m\n");
}

}  // namespace
}  // namespace citeforge

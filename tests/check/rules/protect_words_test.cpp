#include "check/rules/protect_words.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/rules/rule_harness.hpp"
#include "check/rules/rules.hpp"

namespace citeforge::check {
namespace {

using rule_harness::RuleCase;

std::vector<std::string> span_texts(std::string_view text) {
  std::vector<std::string> out;
  for (const TextRange& range : find_protect_spans(text)) {
    out.emplace_back(text.substr(range.start, range.end - range.start));
  }
  return out;
}

// Words need braces for a capital after their first letter, for being a
// protected word, or for starting with a capital after a colon; hyphenated
// runs of such words are one range.
TEST(FindProtectSpans, Cases) {
  struct Case {
    const char* name;
    std::string_view text;
    std::vector<std::string> spans;
  };
  const Case cases[] = {
      {"inner capitals", "An iPhone App for DNA Analysis", {"iPhone", "DNA"}},
      {"after a colon", "Deep Learning: A Survey", {"A"}},
      {"colon flag lasts one word", "Part 1: Introduction to Trees", {"Introduction"}},
      {"protected words", "On Gauss and the Riemann-Roch Theorem", {"Gauss", "Riemann"}},
      {"hyphenated run", "DNA-RNA hybrids and mRNA--DNA", {"DNA-RNA", "mRNA--DNA"}},
      {"punctuation stripped", "(DNA), U.S.A. and DNA's", {"DNA", "U.S.A.", "DNA"}},
      {"math runs to its closing dollar", "TiO$_2$ films", {"TiO$_2$"}},
      {"unicode capitals", "Über ÖKO-Institut", {"ÖKO"}},
      {"separators", "a~iPad\tiPod\nDNA", {"iPad", "iPod", "DNA"}},
      // A control word is braced whole: "\{" would be a literal brace to TeX.
      {"control word", "Using \\LaTeX\\ today", {"\\LaTeX"}},
      {"after a line break", "x \\\\DNA", {"DNA"}},
      {"entity", "R&amp;D and &#x41;BC", {}},
      {"nothing", "a plain title", {}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(span_texts(c.text), c.spans);
  }
}

TEST(IsSingleProtectWord, Cases) {
  EXPECT_TRUE(is_single_protect_word("BERT"));
  EXPECT_TRUE(is_single_protect_word("DNA-RNA"));
  EXPECT_TRUE(is_single_protect_word("Gauss"));
  EXPECT_FALSE(is_single_protect_word("BERT model"));
  EXPECT_FALSE(is_single_protect_word("(BERT)"));
  EXPECT_FALSE(is_single_protect_word("Deep"));
  EXPECT_FALSE(is_single_protect_word(""));
  // A command's backslash belongs to the word; a later word alone is not it.
  EXPECT_TRUE(is_single_protect_word("\\LaTeX"));
  EXPECT_FALSE(is_single_protect_word("Deep BERT"));
  EXPECT_FALSE(is_single_protect_word(" BERT"));
}

TEST(ProtectWords, Cases) {
  const RuleCase cases[] = {
      {"unprotected words",
       "@misc{k, title = {An iPhone App for DNA Analysis}}",
       {{"Unprotected word `iPhone`", "Protect with braces: `{iPhone}`", "iPhone"},
        {"Unprotected word `DNA`", "Protect with braces: `{DNA}`", "DNA"}},
       "@misc{k, title = {An {iPhone} App for {DNA} Analysis}}"},
      {"whole title braced",
       "@misc{k, title = {{All words protected}}}",
       {{"Entire title is protected with braces", "Protect only the words that need it",
         "{All words protected}", false}}},
      {"whole title braced in a quoted value",
       "@misc{k, title = \"{Deep-Learning}\"}",
       {{"Entire title is protected with braces", "Protect only the words that need it",
         "{Deep-Learning}", false}}},
      {"trailing characters",
       "@misc{k, title = {A Study of {DNA}s}}",
       {{"Braces should include trailing characters", "Enclose the entire word in braces", "}s"}},
       "@misc{k, title = {A Study of {DNAs}}}"},
      {"preceding characters",
       "@misc{k, title = {Mc{Donald} Farms}}",
       {{"Braces should include preceding characters", "Enclose the entire word in braces", "Mc{"}},
       "@misc{k, title = {{McDonald} Farms}}"},
      {"both sides",
       "@misc{k, title = {x{y}z}}",
       {{"Braces should include preceding characters", "Enclose the entire word in braces", "x{"},
        {"Braces should include trailing characters", "Enclose the entire word in braces", "}z"}},
       "@misc{k, title = {{xyz}}}"},
      {"nesting",
       "@misc{k, title = {A {{Nested}} Group}}",
       {{"Unnecessary group nesting", "Use only one layer of braces", "{{Nested}}"}},
       "@misc{k, title = {A {Nested} Group}}"},
      {"each top-level group against its neighbours",
       "@misc{k, title = {x{y} and {z}}}",
       {{"Braces should include preceding characters", "Enclose the entire word in braces", "x{"}},
       "@misc{k, title = {{xy} and {z}}}"},
      {"inside a group of several nodes",
       "@misc{k, title = {{A DNA {B}c} d}}",
       {{"Unprotected word `DNA`", "Protect with braces: `{DNA}`", "DNA"},
        {"Braces should include trailing characters", "Enclose the entire word in braces", "}c"}},
       "@misc{k, title = {{A {DNA} {Bc}} d}}"},
      {"control word",
       "@misc{k, title = {The \\LaTeX\\ Companion}}",
       {{"Unprotected word `\\LaTeX`", "Protect with braces: `{\\LaTeX}`", "\\LaTeX"}},
       "@misc{k, title = {The {\\LaTeX}\\ Companion}}"},
      // Overlapping fixes: the first wins, and the braces stay balanced.
      {"word next to a group",
       "@misc{k, title = {DNA{s} x}}",
       {{"Unprotected word `DNA`", "Protect with braces: `{DNA}`", "DNA"},
        {"Braces should include preceding characters", "Enclose the entire word in braces",
         "DNA{"}},
       "@misc{k, title = {{DNA}{s} x}}"},
      // Regressions: nothing to report.
      {"single protected word braced", "@misc{k, title = {{BERT}}}", {}},
      {"group with a command", "@misc{k, title = {{\\\"U}ber alles}}", {}},
      {"empty group", "@misc{k, title = {A {} b}}", {}},
      {"command before a group", "@misc{k, title = {a \\emph{b} c}}", {}},
      {"text of a single-node group is not searched", "@misc{k, title = {a {an iPhone} b}}", {}},
      {"several pieces", "@misc{k, title = {An iPhone} # x}", {}},
  };
  rule_harness::expect_rule_cases(LintRule::BIB15, Dialect::BibTeX, cases,
                                  {.fix_replaces_span = true});
}

// Titles that no parse can produce, or that stretch the brace tree, are read
// without a crash: unbalanced braces give nothing, and groups nested a
// hundred thousand deep are walked without recursion.
TEST(ProtectWords, UnusualTitles) {
  const std::string source = "@misc{k, title = {a } {b}}";
  const std::string_view title = std::string_view(source).substr(18, 7);  // "a } {b"
  const ValuePiece piece{title, PieceKind::Literal};
  const RawField field{std::string_view(source).substr(9, 5), Span{17, 26}, &piece, 1, 9};
  const RawEntry entry{Span{0, 26}, "misc",     Span{1, 5},
                       "k",         Span{6, 7}, std::span<const RawField>(&field, 1)};
  const LintConfig config;
  CheckContext ctx(config, source, Dialect::BibTeX);
  protect_words(ctx, entry);
  EXPECT_TRUE(ctx.diagnostics.empty());

  std::string deep = "@misc{k, title = {x ";
  for (int i = 0; i < 100000; ++i) deep += "a{";
  deep += "b" + std::string(100000, '}') + "}}";
  const DiagnosticList diagnostics = rule_harness::run_rule(LintRule::BIB15, deep, Dialect::BibTeX);
  // Each group but the innermost holds "a" and a group; the innermost holds
  // just "b", with an "a" right before it.
  ASSERT_EQ(diagnostics.size(), 1U);
  EXPECT_EQ(diagnostics[0].message, "Braces should include preceding characters");
}

}  // namespace
}  // namespace citeforge::check

/*
 * Checks rule BIB34 on BibTeX sources through the rule harness. Each case pairs an entry with the
 * findings it must produce in order, and the brackets in a finding's marked text show the span the
 * finding covers. `et_al` and `caps` build the two fixed-wording findings, so each case only gives
 * the marked text. Repeat findings are written out in full in the cases.
 */
#include <gtest/gtest.h>

#include "check/rules/rule_harness.hpp"
#include "check/rules/rules.hpp"

namespace citeforge::check {
namespace {

using rule_harness::expect_rule_cases;
using rule_harness::Finding;
using rule_harness::RuleCase;

// Shared by every `et_al` finding; the help steers the author list towards the `and others` form,
// which the cases show is not reported.
constexpr const char* kEtAlHelp = "List the actual co-authors, or end the list with `and others`";
constexpr const char* kCapsHelp = "Use normal capitalization (e.g. `Smith` instead of `SMITH`)";

// `marked` is the whole source with the reported span in brackets, for example `{Smith, J. [et
// al.]}`.
Finding et_al(const char* marked) {
  return {.message = "`author` contains a literal `et al.`", .help = kEtAlHelp, .marked = marked};
}
// The message quotes the surname exactly as written, non-ASCII letters included, such as `ÅSTRÖM`.
Finding caps(const char* family, const char* marked) {
  return {.message = std::string("Surname `") + family + "` is ALL CAPS, likely an export artifact",
          .help = kCapsHelp,
          .marked = marked};
}

// Findings come in order: "et al.", repeated authors, then capitals; none
// has a fix.
TEST(AuthorListIssue, ReportsLiteralEtAlRepeatsAndCapitals) {
  // The cases pin down three points. The "et al" match ignores case, dots and the space, and can
  // match the start of a surname such as `Etalon`. Repeats compare family and given names ignoring
  // case, also outside ASCII, and each repeat is reported where it recurs. Capitals need at least
  // three letters and no lower-case letter, so `LI` and `McDONALD` pass.
  const std::vector<RuleCase> cases = {
      {"literal et al.",
       "@a{k, author = {Smith, J. et al.}}",
       {et_al("@a{k, author = {Smith, J. [et al.]}}")}},
      {"et al without dots or space, any case",
       "@a{k, author = {Smith and EtAl}}",
       {et_al("@a{k, author = {Smith and [EtAl]}}")}},
      {"a surname beginning with Etal",
       "@a{k, author = {Etalon, Anna}}",
       {et_al("@a{k, author = {[Etal]on, Anna}}")}},
      {"only the first et al.",
       "@a{k, author = {A et al. and B et al.}}",
       {et_al("@a{k, author = {A [et al.] and B et al.}}")}},
      {"et inside a word", "@a{k, author = {Bennet, Alan}}", {}},
      {"and others is the right form", "@a{k, author = {Smith, J. and others}}", {}},
      {"repeated author reported at the repeat",
       "@a{k, author = {Doe, Jane and Smith, John and Doe, Jane}}",
       {{.message = "Author `Doe` is listed more than once",
         .help = "Remove the duplicate author",
         .marked = "@a{k, author = {Doe, Jane and Smith, John and [Doe], Jane}}"}}},
      {"repeats compare ignoring case",
       "@a{k, author = {Ödön, Ádám and ödön, ádám}}",
       {{.message = "Author `ödön` is listed more than once",
         .help = "Remove the duplicate author",
         .marked = "@a{k, author = {Ödön, Ádám and [ödön], ádám}}"}}},
      {"same family, other given name", "@a{k, author = {Doe, Jane and Doe, John}}", {}},
      {"repeat in a long list",
       "@a{k, author = {A, a and B, b and C, c and D, d and E, e and F, f and G, g and H, h and "
       "I, i and J, j and K, k and L, l and M, m and N, n and O, o and P, p and Q, q and a, A}}",
       {{.message = "Author `a` is listed more than once",
         .help = "Remove the duplicate author",
         .marked = "@a{k, author = {A, a and B, b and C, c and D, d and E, e and F, f and G, g and "
                   "H, h and I, i and J, j and K, k and L, l and M, m and N, n and O, o and P, p "
                   "and Q, q and [a], A}}"}}},
      {"capital surname",
       "@a{k, author = {SMITH, John}}",
       {caps("SMITH", "@a{k, author = {[SMITH], John}}")}},
      {"capital surname outside ASCII",
       "@a{k, author = {Karl ÅSTRÖM}}",
       {caps("ÅSTRÖM", "@a{k, author = {Karl [ÅSTRÖM]}}")}},
      {"fewer than three letters or a lower-case one",
       "@a{k, author = {LI, Wei and Ng, A and McDONALD, R. and Åström, K.}}",
       {}},
      {"repeats before capitals",
       "@a{k, author = {DOE, Jane and DOE, Jane}}",
       {{.message = "Author `DOE` is listed more than once",
         .help = "Remove the duplicate author",
         .marked = "@a{k, author = {DOE, Jane and [DOE], Jane}}"},
        caps("DOE", "@a{k, author = {[DOE], Jane and DOE, Jane}}"),
        caps("DOE", "@a{k, author = {DOE, Jane and [DOE], Jane}}")}},
      {"author given as an abbreviation name", "@a{k, author = smith}", {}},
  };
  // Runs every case against BIB34 alone under the BibTeX dialect.
  expect_rule_cases(LintRule::BIB34, Dialect::BibTeX, cases);
}

}  // namespace
}  // namespace citeforge::check

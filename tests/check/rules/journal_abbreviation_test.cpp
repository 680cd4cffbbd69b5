/*
 * Tests the journal-name rules through the shared rule harness. BIB10 runs on BibTeX with a
 * LintConfig that asks for either the abbreviated or the full form, and on BibLaTeX with the
 * default config, where journaltitle and shortjournal are both checked. Each case gives a source,
 * the expected findings with the marked span in brackets, and, where fixes apply, the text after
 * applying them. A sweep over the venue table applies each suggestion and checks again, so the
 * rule never asks for a text it would report. BIB39 cases check that minority spellings of one
 * journal are reported against the file's chosen spelling.
 */
#include <gtest/gtest.h>

#include <string>

#include "check/rules/rule_harness.hpp"
#include "check/rules/rules.hpp"
#include "tables/venue_tables.hpp"

namespace citeforge::check {
namespace {

using rule_harness::expect_rule_cases;
using rule_harness::Finding;
using rule_harness::fixed_text;
using rule_harness::RuleCase;
using rule_harness::run_rule;

// Builds a config that differs from a default LintConfig only in the journal form BIB10 asks for;
// every other setting keeps its default.
LintConfig journals(NameStyle form) {
  LintConfig config;
  config.journal_abbreviation = form;
  return config;
}

// A BibTeX file holds the configured form of a known journal, in TeX: "&"
// escaped and accents as commands. Unknown journals are left alone.
TEST(JournalAbbreviation, BibTeXAbbreviated) {
  // Each case lists its name, source, expected findings and fixed text; cases with no findings
  // leave out the fixed text. In `.marked`, the brackets enclose only the value inside its braces
  // or quotes, not the delimiters. A bare name such as `prb` gives no finding.
  const std::vector<RuleCase> cases = {
      {"full name",
       "@a{k, journal = {Physical Review B}}",
       {{.message = "Incorrect journal name",
         .help = "Replace with `Phys. Rev. B`",
         .marked = "@a{k, journal = {[Physical Review B]}}"}},
       "@a{k, journal = {Phys. Rev. B}}"},
      {"journaltitle, other spelling",
       "@a{k, journaltitle = \"PHYSICAL REVIEW B\"}",
       {{.message = "Incorrect journal name",
         .help = "Replace with `Phys. Rev. B`",
         .marked = "@a{k, journaltitle = \"[PHYSICAL REVIEW B]\"}"}},
       "@a{k, journaltitle = \"Phys. Rev. B\"}"},
      {"accents written as TeX",
       "@a{k, journal = {Österreichische Wasser- und Abfallwirtschaft}}",
       {{.message = "Incorrect journal name",
         .help = "Replace with `{\\\"O}sterr. Wasser- Abfallwirtsch.`",
         .marked = "@a{k, journal = {[Österreichische Wasser- und Abfallwirtschaft]}}"}},
       "@a{k, journal = {{\\\"O}sterr. Wasser- Abfallwirtsch.}}"},
      {"already abbreviated", "@a{k, journal = {Phys. Rev. B}}", {}},
      {"unknown journal", "@a{k, journal = {Journal of Imaginary Results}}", {}},
      {"abbreviation name", "@a{k, journal = prb}", {}},
  };
  // The harness options carry the config; here it asks for the abbreviated form.
  expect_rule_cases(LintRule::BIB10, Dialect::BibTeX, cases,
                    {.config = journals(NameStyle::Abbreviated)});
}

// The full form for BibTeX is written as TeX: "&" becomes "\\&" and an en dash becomes "--". A
// straight double quote inside a quoted value is braced as {"} so that it does not end the value,
// while inside a braced value it stays bare.
TEST(JournalAbbreviation, BibTeXFull) {
  const std::vector<RuleCase> cases = {
      {"abbreviation",
       "@a{k, journal = {Phys. Rev. B}}",
       {{.message = "Incorrect journal name",
         .help = "Replace with `Physical Review B`",
         .marked = "@a{k, journal = {[Phys. Rev. B]}}"}},
       "@a{k, journal = {Physical Review B}}"},
      {"ampersand suggested escaped",
       "@a{k, journal = {ACS Appl. Mater. Interfaces}}",
       {{.message = "Incorrect journal name",
         .help = "Replace with `ACS Applied Materials \\& Interfaces`",
         .marked = "@a{k, journal = {[ACS Appl. Mater. Interfaces]}}"}},
       "@a{k, journal = {ACS Applied Materials \\& Interfaces}}"},
      {"unescaped ampersand",
       "@a{k, journal = {ACS Applied Materials & Interfaces}}",
       {{.message = "Incorrect journal name",
         .help = "Replace with `ACS Applied Materials \\& Interfaces`",
         .marked = "@a{k, journal = {[ACS Applied Materials & Interfaces]}}"}},
       "@a{k, journal = {ACS Applied Materials \\& Interfaces}}"},
      {"escaped ampersand is the expected text",
       "@a{k, journal = {ACS Applied Materials \\& Interfaces}}",
       {}},
      {"double quotes braced inside a quoted value",
       "@a{k, journal = \"Interf. Ser.\"}",
       {{.message = "Incorrect journal name",
         .help = "Replace with `{\"}Interferences{\"} Series`",
         .marked = "@a{k, journal = \"[Interf. Ser.]\"}"}},
       "@a{k, journal = \"{\"}Interferences{\"} Series\"}"},
      {"double quotes as they are inside braces",
       "@a{k, journal = {Interf. Ser.}}",
       {{.message = "Incorrect journal name",
         .help = "Replace with `\"Interferences\" Series`",
         .marked = "@a{k, journal = {[Interf. Ser.]}}"}},
       "@a{k, journal = {\"Interferences\" Series}}"},
      {"en dash written as TeX",
       "@a{k, journal = {Fiz. Tverd. Tela (Leningrad) [Sov. Phys. Solid State]}}",
       {{.message = "Incorrect journal name",
         .help = "Replace with `Fizika Tverdogo Tela (Leningrad) [Soviet Physics--Solid State]`",
         .marked = "@a{k, journal = {[Fiz. Tverd. Tela (Leningrad) [Sov. Phys. Solid State]]}}"}},
       "@a{k, journal = {Fizika Tverdogo Tela (Leningrad) [Soviet Physics--Solid State]}}"},
  };
  // Same rule and dialect as the abbreviated cases; only the configured form changes.
  expect_rule_cases(LintRule::BIB10, Dialect::BibTeX, cases, {.config = journals(NameStyle::Full)});
}

// A BibLaTeX file holds the full name in journaltitle and the abbreviation in
// shortjournal, in Unicode; a missing one is added after the last field.
TEST(JournalAbbreviation, BibLaTeX) {
  // A missing field is marked as an empty span right after the last field's value and before any
  // trailing comma, and the fix inserts ", name = {...}" there. A `journal` field with the full
  // name stands in for journaltitle, so only the wrong shortjournal is reported. A journaltitle
  // given as a bare name counts as present, so nothing is added.
  const std::vector<RuleCase> cases = {
      {"abbreviation as title, no shortjournal",
       "@a{k, journaltitle = {Phys. Rev. B}, year = 2020}",
       {{.message = "Incorrect journal name",
         .help = "Replace with `Physical Review B`",
         .marked = "@a{k, journaltitle = {[Phys. Rev. B]}, year = 2020}"},
        {.message = "Missing journal field",
         .help = "Add `shortjournal = {Phys. Rev. B}`",
         .marked = "@a{k, journaltitle = {Phys. Rev. B}, year = 2020[]}"}},
       "@a{k, journaltitle = {Physical Review B}, year = 2020, shortjournal = {Phys. Rev. B}}"},
      {"only shortjournal",
       "@a{k, shortjournal = {Phys. Rev. B},}",
       {{.message = "Missing journal field",
         .help = "Add `journaltitle = {Physical Review B}`",
         .marked = "@a{k, shortjournal = {Phys. Rev. B}[],}"}},
       "@a{k, shortjournal = {Phys. Rev. B}, journaltitle = {Physical Review B},}"},
      {"journal field read as the title, shortjournal wrong",
       "@a{k, journal = {Physical Review B}, shortjournal = {PRB}}",
       {{.message = "Incorrect journal name",
         .help = "Replace with `Phys. Rev. B`",
         .marked = "@a{k, journal = {Physical Review B}, shortjournal = {[PRB]}}"}},
       "@a{k, journal = {Physical Review B}, shortjournal = {Phys. Rev. B}}"},
      {"accents stay, look-alikes and ampersands do not",
       "@a{k, journaltitle = {Annali dell'Istituto Sperimentale per la Selvicoltura}, "
       "shortjournal = {Ann. Ist. Sper. Selvic.}}",
       {}},
      {"curly apostrophe replaced",
       "@a{k, journaltitle = {Annali dell’Istituto Sperimentale per la Selvicoltura}, "
       "shortjournal = {Ann. Ist. Sper. Selvic.}}",
       {{.message = "Incorrect journal name",
         .help = "Replace with `Annali dell'Istituto Sperimentale per la Selvicoltura`",
         .marked = "@a{k, journaltitle = {[Annali dell’Istituto Sperimentale per la "
                   "Selvicoltura]}, shortjournal = {Ann. Ist. Sper. Selvic.}}"}},
       "@a{k, journaltitle = {Annali dell'Istituto Sperimentale per la Selvicoltura}, "
       "shortjournal = {Ann. Ist. Sper. Selvic.}}"},
      {"ampersand escaped",
       "@a{k, journaltitle = {ACS Applied Materials & Interfaces}, shortjournal = {ACS Appl. "
       "Mater. Interfaces}}",
       {{.message = "Incorrect journal name",
         .help = "Replace with `ACS Applied Materials \\& Interfaces`",
         .marked = "@a{k, journaltitle = {[ACS Applied Materials & Interfaces]}, shortjournal = "
                   "{ACS Appl. Mater. Interfaces}}"}},
       "@a{k, journaltitle = {ACS Applied Materials \\& Interfaces}, shortjournal = {ACS Appl. "
       "Mater. Interfaces}}"},
      {"unreadable journaltitle is not missing",
       "@a{k, journaltitle = prb, shortjournal = {Phys. Rev. B}}",
       {}},
      {"both right",
       "@a{k, journaltitle = {Physical Review B}, shortjournal = {Phys. Rev. B}}",
       {}},
      {"unknown journal", "@a{k, journaltitle = {Journal of Imaginary Results}}", {}},
  };
  // The default config is used, because in BibLaTeX both fields are checked.
  expect_rule_cases(LintRule::BIB10, Dialect::BibLaTeX, cases);
}

// Writing the suggested text and checking again finds nothing, for every
// journal of the table, both forms and both dialects: the rule never asks
// for a text it would then report itself.
TEST(JournalAbbreviation, SuggestionsSettleForEveryJournal) {
  // Counts the sources whose fixed text still draws BIB10 findings; only the first one is kept for
  // the failure message, so one bad journal does not flood the output.
  std::size_t unsettled = 0;
  std::string first;
  // Runs the rule, applies its fixes with fixed_text, and runs it again on the result; an empty
  // second run means the suggestion settled. A source with no findings is left unchanged and
  // passes the same way.
  const auto check = [&](const std::string& source, Dialect dialect, const LintConfig& config) {
    const DiagnosticList found = run_rule(LintRule::BIB10, source, dialect, config);
    const std::string fixed = fixed_text(source, found);
    if (run_rule(LintRule::BIB10, fixed, dialect, config).empty()) return;
    // Post-increment makes the test see 0 only for the first unsettled source, so `first` is set
    // once.
    if (unsettled++ == 0) first = source;
  };
  // journal_count and journal_at walk the venue table by index.
  for (std::size_t i = 0; i < journal_count(); ++i) {
    const JournalName journal = journal_at(i);
    // Both names are fed in under every setting. For example, the full name under NameStyle::Full
    // should give no finding, while under Abbreviated it draws a fix that must then pass.
    for (const std::string_view name : {journal.full, journal.abbreviation}) {
      // Braces keep the whole name as one value, so spaces and punctuation in it stay part of the
      // field.
      const std::string field = "{" + std::string(name) + "}";
      check("@a{k, journal = " + field + "}", Dialect::BibTeX, journals(NameStyle::Full));
      check("@a{k, journal = " + field + "}", Dialect::BibTeX, journals(NameStyle::Abbreviated));
      // For BibLaTeX each name goes into journaltitle alone and then into shortjournal alone. The
      // rule adds the missing field, and the second run checks both fields.
      check("@a{k, journaltitle = " + field + "}", Dialect::BibLaTeX, LintConfig{});
      check("@a{k, shortjournal = " + field + "}", Dialect::BibLaTeX, LintConfig{});
    }
  }
  // The streamed `first` shows the first failing source.
  EXPECT_EQ(unsettled, 0U) << "first: " << first;
}

// Spellings of one journal that differ in case or punctuation: the most
// frequent one (the earliest among equals) is taken as the file's spelling
// and every other occurrence is reported, without a fix.
TEST(JournalNameConsistency, ReportsMinoritySpellings) {
  // Builds the expected BIB39 finding: `text` is the reported spelling, `chosen` the file's
  // spelling, and `marked` the source with the reported value bracketed. No fixed text follows,
  // because the rule proposes none.
  const auto differs = [](const char* text, const char* chosen, const char* marked) {
    return Finding{.message = std::string("Journal name `") + text +
                              "` differs only in case/punctuation from `" + chosen +
                              "`, used elsewhere in this file",
                   .help = "Use the same spelling consistently across the file",
                   .marked = marked};
  };
  // Trace of the third case: "X Y" appears at a and d, and "X-Y" at b and c, so both count 2.
  // "X-Y" reaches 2 first (at c), but "X Y" occurs first (at a), so "X Y" is chosen and both "X-Y"
  // values are reported. Texts without letters, such as "--", are not grouped. An entry with both
  // fields is read by journal only, so its lowercase journaltitle is never counted.
  const std::vector<RuleCase> cases = {
      {"majority wins",
       "@a{a, journal = {Nature}}@a{b, journal = {nature}}@a{c, journal = {Nature}}",
       {differs("nature", "Nature",
                "@a{a, journal = {Nature}}@a{b, journal = {[nature]}}@a{c, journal = {Nature}}")}},
      {"first wins a tie",
       "@a{a, journal = {J. Chem. Phys.}}@a{b, journal = {J Chem Phys}}",
       {differs("J Chem Phys", "J. Chem. Phys.",
                "@a{a, journal = {J. Chem. Phys.}}@a{b, journal = {[J Chem Phys]}}")}},
      {"tie decided by first occurrence, not by first to reach the count",
       "@a{a, journal = {X Y}}@a{b, journal = {X-Y}}@a{c, journal = {X-Y}}@a{d, journal = {X Y}}",
       {differs("X-Y", "X Y",
                "@a{a, journal = {X Y}}@a{b, journal = {[X-Y]}}@a{c, journal = {X-Y}}@a{d, "
                "journal = {X Y}}"),
        differs("X-Y", "X Y",
                "@a{a, journal = {X Y}}@a{b, journal = {X-Y}}@a{c, journal = {[X-Y]}}@a{d, "
                "journal = {X Y}}")}},
      {"journaltitle when there is no journal, letters outside ASCII",
       "@a{a, journaltitle = {Über Alles}}@a{b, journaltitle = {ÜBER ALLES}}",
       {differs("ÜBER ALLES", "Über Alles",
                "@a{a, journaltitle = {Über Alles}}@a{b, journaltitle = {[ÜBER ALLES]}}")}},
      {"journal preferred over journaltitle",
       "@a{a, journal = {Nature}, journaltitle = {nature}}@a{b, journal = {Nature}}",
       {}},
      {"other journals and texts without letters",
       "@a{a, journal = {Nature}}@a{b, journal = {Science}}@a{c, journal = {--}}@a{d, journal = "
       "{..}}",
       {}},
  };
  // BIB39 runs on BibTeX with the default config; each finding marks its value and carries no fix.
  expect_rule_cases(LintRule::BIB39, Dialect::BibTeX, cases);
}

}  // namespace
}  // namespace citeforge::check

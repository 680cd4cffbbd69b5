#include <gtest/gtest.h>

#include <string>

#include "check/rules/rule_fixture.hpp"
#include "check/rules/rules.hpp"
#include "tables/venue_tables.hpp"

namespace citeforge::check {
namespace {

using fixture::expect_cases;
using fixture::RuleCase;
using fixture::run_rule;

LintConfig journals(NameStyle form) {
  LintConfig config;
  config.journal_abbreviation = form;
  return config;
}

// A BibTeX file holds the configured form of a known journal, in TeX: "&"
// escaped and accents as commands. Unknown journals are left alone.
TEST(JournalAbbreviation, BibTeXAbbreviated) {
  const std::vector<RuleCase> cases = {
      {"full name",
       "@a{k, journal = {Physical Review B}}",
       {"Incorrect journal name | Replace with `Phys. Rev. B` | "
        "@a{k, journal = {[Physical Review B]}}"},
       "@a{k, journal = {Phys. Rev. B}}"},
      {"journaltitle, other spelling",
       "@a{k, journaltitle = \"PHYSICAL REVIEW B\"}",
       {"Incorrect journal name | Replace with `Phys. Rev. B` | "
        "@a{k, journaltitle = \"[PHYSICAL REVIEW B]\"}"},
       "@a{k, journaltitle = \"Phys. Rev. B\"}"},
      {"accents written as TeX",
       "@a{k, journal = {Österreichische Wasser- und Abfallwirtschaft}}",
       {"Incorrect journal name | Replace with `{\\\"O}sterr. Wasser- Abfallwirtsch.` | "
        "@a{k, journal = {[Österreichische Wasser- und Abfallwirtschaft]}}"},
       "@a{k, journal = {{\\\"O}sterr. Wasser- Abfallwirtsch.}}"},
      {"already abbreviated", "@a{k, journal = {Phys. Rev. B}}", {}},
      {"unknown journal", "@a{k, journal = {Journal of Imaginary Results}}", {}},
      {"abbreviation name", "@a{k, journal = prb}", {}},
  };
  expect_cases(&journal_abbreviation, cases, Dialect::BibTeX, journals(NameStyle::Abbreviated));
}

TEST(JournalAbbreviation, BibTeXFull) {
  const std::vector<RuleCase> cases = {
      {"abbreviation",
       "@a{k, journal = {Phys. Rev. B}}",
       {"Incorrect journal name | Replace with `Physical Review B` | "
        "@a{k, journal = {[Phys. Rev. B]}}"},
       "@a{k, journal = {Physical Review B}}"},
      {"ampersand suggested escaped",
       "@a{k, journal = {ACS Appl. Mater. Interfaces}}",
       {"Incorrect journal name | Replace with `ACS Applied Materials \\& Interfaces` | "
        "@a{k, journal = {[ACS Appl. Mater. Interfaces]}}"},
       "@a{k, journal = {ACS Applied Materials \\& Interfaces}}"},
      {"unescaped ampersand",
       "@a{k, journal = {ACS Applied Materials & Interfaces}}",
       {"Incorrect journal name | Replace with `ACS Applied Materials \\& Interfaces` | "
        "@a{k, journal = {[ACS Applied Materials & Interfaces]}}"},
       "@a{k, journal = {ACS Applied Materials \\& Interfaces}}"},
      {"escaped ampersand is the expected text",
       "@a{k, journal = {ACS Applied Materials \\& Interfaces}}",
       {}},
      {"double quotes braced inside a quoted value",
       "@a{k, journal = \"Interf. Ser.\"}",
       {"Incorrect journal name | Replace with `{\"}Interferences{\"} Series` | "
        "@a{k, journal = \"[Interf. Ser.]\"}"},
       "@a{k, journal = \"{\"}Interferences{\"} Series\"}"},
      {"double quotes as they are inside braces",
       "@a{k, journal = {Interf. Ser.}}",
       {"Incorrect journal name | Replace with `\"Interferences\" Series` | "
        "@a{k, journal = {[Interf. Ser.]}}"},
       "@a{k, journal = {\"Interferences\" Series}}"},
      {"en dash written as TeX",
       "@a{k, journal = {Fiz. Tverd. Tela (Leningrad) [Sov. Phys. Solid State]}}",
       {"Incorrect journal name | Replace with `Fizika Tverdogo Tela (Leningrad) [Soviet "
        "Physics--Solid State]` | "
        "@a{k, journal = {[Fiz. Tverd. Tela (Leningrad) [Sov. Phys. Solid State]]}}"},
       "@a{k, journal = {Fizika Tverdogo Tela (Leningrad) [Soviet Physics--Solid State]}}"},
  };
  expect_cases(&journal_abbreviation, cases, Dialect::BibTeX, journals(NameStyle::Full));
}

// A BibLaTeX file holds the full name in journaltitle and the abbreviation in
// shortjournal, in Unicode; a missing one is added after the last field.
TEST(JournalAbbreviation, BibLaTeX) {
  const std::vector<RuleCase> cases = {
      {"abbreviation as title, no shortjournal",
       "@a{k, journaltitle = {Phys. Rev. B}, year = 2020}",
       {"Incorrect journal name | Replace with `Physical Review B` | "
        "@a{k, journaltitle = {[Phys. Rev. B]}, year = 2020}",
        "Missing journal field | Add `shortjournal = {Phys. Rev. B}` | "
        "@a{k, journaltitle = {Phys. Rev. B}, year = 2020[]}"},
       "@a{k, journaltitle = {Physical Review B}, year = 2020, shortjournal = {Phys. Rev. B}}"},
      {"only shortjournal",
       "@a{k, shortjournal = {Phys. Rev. B},}",
       {"Missing journal field | Add `journaltitle = {Physical Review B}` | "
        "@a{k, shortjournal = {Phys. Rev. B}[],}"},
       "@a{k, shortjournal = {Phys. Rev. B}, journaltitle = {Physical Review B},}"},
      {"journal field read as the title, shortjournal wrong",
       "@a{k, journal = {Physical Review B}, shortjournal = {PRB}}",
       {"Incorrect journal name | Replace with `Phys. Rev. B` | "
        "@a{k, journal = {Physical Review B}, shortjournal = {[PRB]}}"},
       "@a{k, journal = {Physical Review B}, shortjournal = {Phys. Rev. B}}"},
      {"accents stay, look-alikes and ampersands do not",
       "@a{k, journaltitle = {Annali dell'Istituto Sperimentale per la Selvicoltura}, "
       "shortjournal = {Ann. Ist. Sper. Selvic.}}",
       {}},
      {"curly apostrophe replaced",
       "@a{k, journaltitle = {Annali dell’Istituto Sperimentale per la Selvicoltura}, "
       "shortjournal = {Ann. Ist. Sper. Selvic.}}",
       {"Incorrect journal name | Replace with `Annali dell'Istituto Sperimentale per la "
        "Selvicoltura` | @a{k, journaltitle = {[Annali dell’Istituto Sperimentale per la "
        "Selvicoltura]}, shortjournal = {Ann. Ist. Sper. Selvic.}}"},
       "@a{k, journaltitle = {Annali dell'Istituto Sperimentale per la Selvicoltura}, "
       "shortjournal = {Ann. Ist. Sper. Selvic.}}"},
      {"ampersand escaped",
       "@a{k, journaltitle = {ACS Applied Materials & Interfaces}, shortjournal = {ACS Appl. "
       "Mater. Interfaces}}",
       {"Incorrect journal name | Replace with `ACS Applied Materials \\& Interfaces` | "
        "@a{k, journaltitle = {[ACS Applied Materials & Interfaces]}, shortjournal = {ACS Appl. "
        "Mater. Interfaces}}"},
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
  expect_cases(&journal_abbreviation, cases, Dialect::BibLaTeX);
}

// Writing the suggested text and checking again finds nothing, for every
// journal of the table, both forms and both dialects: the rule never asks
// for a text it would then report itself.
TEST(JournalAbbreviation, SuggestionsSettleForEveryJournal) {
  std::size_t unsettled = 0;
  std::string first;
  const auto check = [&](const std::string& source, Dialect dialect, const LintConfig& config) {
    const auto found = run_rule(&journal_abbreviation, source, dialect, config);
    const std::string fixed = fixture::fixed_text(source, found);
    if (run_rule(&journal_abbreviation, fixed, dialect, config).empty()) return;
    if (unsettled++ == 0) first = source;
  };
  for (std::size_t i = 0; i < journal_count(); ++i) {
    const JournalName journal = journal_at(i);
    for (const std::string_view name : {journal.full, journal.abbreviation}) {
      const std::string field = "{" + std::string(name) + "}";
      check("@a{k, journal = " + field + "}", Dialect::BibTeX, journals(NameStyle::Full));
      check("@a{k, journal = " + field + "}", Dialect::BibTeX, journals(NameStyle::Abbreviated));
      check("@a{k, journaltitle = " + field + "}", Dialect::BibLaTeX, LintConfig{});
      check("@a{k, shortjournal = " + field + "}", Dialect::BibLaTeX, LintConfig{});
    }
  }
  EXPECT_EQ(unsettled, 0U) << "first: " << first;
}

// Spellings of one journal that differ in case or punctuation: the most
// frequent one (the earliest among equals) is taken as the file's spelling
// and every other occurrence is reported, without a fix.
TEST(JournalNameConsistency, ReportsMinoritySpellings) {
  const auto differs = [](const char* text, const char* chosen, const char* marked) {
    return std::string("Journal name `") + text + "` differs only in case/punctuation from `" +
           chosen +
           "`, used elsewhere in this file | Use the same spelling consistently across "
           "the file | " +
           marked;
  };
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
  expect_cases(&journal_name_consistency, cases, Dialect::BibTeX);
}

}  // namespace
}  // namespace citeforge::check

/*
 * Checks four identifier rules through the shared harness. BIB05 covers the doi field, BIB18 the
 * url field, BIB37 arXiv eprint and url fields in BibLaTeX, and BIB19 ISSN and ISBN check digits.
 * Each test is one table of named cases with a source, the expected findings as message, help and
 * reported span, and, where a fix exists, the fixed source.
 */
#include <gtest/gtest.h>

#include "check/rules/rule_harness.hpp"

namespace citeforge::check {
namespace {

using rule_harness::expect_rule_cases;
using rule_harness::RuleCase;

// A doi value is a full DOI or a shortDOI with "10/"; resolver URLs are
// reduced to their DOI, a bare shortDOI gets the prefix.
TEST(DoiFormat, AcceptsDoisAndFixesWhatItCan) {
  // 10.1234 passes but 10.123 does not, a doi: or DOI: prefix is allowed, and a shortDOI may have
  // 10 characters after 10/ but not 11. A value given as an abbreviation is skipped. A resolver
  // URL is cut down to the DOI as written, with 10/ added for a shortDOI, only when what remains
  // is valid. The fix for a bare number also adds braces.
  const RuleCase cases[] = {
      {.name = "full DOIs and prefixed shortDOIs",
       .source = "@misc{a, doi = {10.1234/abc.5-6}}\n@misc{b, doi = {10/bcdf}}\n"
                 "@misc{c, doi = {DOI:10.1000/X}}",
       .findings = {}},
      {.name = "resolver URL",
       .source = "@misc{a, doi = {https://doi.org/10.1234/x}}",
       .findings = {{"Invalid DOI format", "Replace with `10.1234/x`",
                     "https://doi.org/10.1234/x"}},
       .fixed = "@misc{a, doi = {10.1234/x}}"},
      {.name = "old resolver URL keeps the DOI as written",
       .source = "@misc{a, doi = \"http://dx.doi.org/10.1234/X.Y\"}",
       .findings = {{"Invalid DOI format", "Replace with `10.1234/X.Y`",
                     "http://dx.doi.org/10.1234/X.Y"}},
       .fixed = "@misc{a, doi = \"10.1234/X.Y\"}"},
      // What follows the resolver is no DOI: reducing the URL to it would
      // only be reported again.
      {.name = "resolver URL of something that is no DOI",
       .source = "@misc{a, doi = {http://dx.doi.org/10.1234/X Y}}",
       .findings = {{"Invalid DOI format", "Replace with a valid DOI",
                     "http://dx.doi.org/10.1234/X Y"}}},
      {.name = "resolver URL of a shortDOI gets the prefix at once",
       .source =
           "@misc{a, doi = {https://doi.org/bcdf}}\n@misc{b, doi = {https://doi.org/10/bcdf}}",
       .findings = {{"Invalid DOI format", "Replace with `10/bcdf`", "https://doi.org/bcdf"},
                    {"Invalid DOI format", "Replace with `10/bcdf`", "https://doi.org/10/bcdf"}},
       .fixed = "@misc{a, doi = {10/bcdf}}\n@misc{b, doi = {10/bcdf}}"},
      {.name = "shortDOI without prefix",
       .source = "@misc{a, doi = {bcdf}}",
       .findings = {{"ShortDOI without prefix", "Prefix shortDOI with `10/`", "bcdf"}},
       .fixed = "@misc{a, doi = {10/bcdf}}"},
      {.name = "bare number shortDOI is braced by the fix",
       .source = "@misc{a, doi = 12345}",
       .findings = {{"ShortDOI without prefix", "Prefix shortDOI with `10/`", "12345"}},
       .fixed = "@misc{a, doi = {10/12345}}"},
      {.name = "neither",
       .source = "@misc{a, doi = {hello world}}",
       .findings = {{"Invalid DOI format", "Replace with a valid DOI", "hello world"}}},
      {.name = "prefix with too few digits",
       .source = "@misc{a, doi = {10.123/x}}",
       .findings = {{"Invalid DOI format", "Replace with a valid DOI", "10.123/x"}}},
      {.name = "abbreviation is not checked", .source = "@misc{a, doi = mydoi}", .findings = {}},
      {.name = "the longest shortDOI, and one character more",
       .source = "@misc{a, doi = {doi:10/bcdfghjklm}}\n@misc{b, doi = {doi:10/bcdfghjklmn}}",
       .findings = {{"Invalid DOI format", "Replace with a valid DOI", "doi:10/bcdfghjklmn"}}},
  };
  expect_rule_cases(LintRule::BIB05, Dialect::BibTeX, cases);
}

// URLs must be well formed; a resolver URL should use the https resolver and
// is redundant next to the same doi.
TEST(UrlIssues, ValidatesUrlsAndDoiUrls) {
  const RuleCase cases[] = {
      {.name = "plain URLs",
       .source = "@misc{a, url = {https://example.org/a?b=c#d}}\n@misc{b, url = {ftp://x.org/f}}",
       .findings = {}},
      {.name = "no scheme",
       .source = "@misc{a, url = {www.example.org}}",
       .findings = {{"Invalid URL `www.example.org`", "Replace with a valid URL",
                     "www.example.org"}}},
      {.name = "ends in a dot",
       .source = "@misc{a, url = {https://example.org/a.}}",
       .findings = {{"Invalid URL `https://example.org/a.`", "Replace with a valid URL",
                     "https://example.org/a."}}},
      {.name = "old resolver and the same doi",
       .source = "@misc{a, doi = {10.1/x}, url = {http://dx.doi.org/10.1/x}}",
       .findings = {{"Old-style DOI URL", "Replace with `https://doi.org`", "http://dx.doi.org"},
                    {"URL is exactly the DOI URL", "Remove the redundant URL field",
                     "http://dx.doi.org/10.1/x"}},
       .fixed = "@misc{a, doi = {10.1/x}}"},
      {.name = "upper-case resolver without doi",
       .source = "@misc{a, url = {HTTPS://DOI.ORG/10.1/x}}",
       .findings = {{"Old-style DOI URL", "Replace with `https://doi.org`", "HTTPS://DOI.ORG"}},
       .fixed = "@misc{a, url = {https://doi.org/10.1/x}}"},
      {.name = "different doi",
       .source = "@misc{a, url = {https://doi.org/10.1/X}, doi = {10.1/x}}",
       .findings = {{"URL doi `10.1/X` doesn't match doi field `10.1/x`",
                     "Correct either the doi field or the URL", "https://doi.org/10.1/X"}}},
      {.name = "url as an abbreviation", .source = "@misc{a, url = homepage}", .findings = {}},
      {.name = "file URL, inner punctuation, resolver host without a slash",
       .source = "@misc{a, url = {file:///tmp/x}}\n@misc{b, url = {https://example.org/a;b}}\n"
                 "@misc{c, url = {http://doi.org}}",
       .findings = {}},
      {.name = "scheme alone, upper-case scheme, non-ASCII, white space",
       .source = "@misc{a, url = {https://}}\n@misc{b, url = {HTTP://example.org}}\n"
                 "@misc{c, url = {https://ex\u00E4mple.org}}\n@misc{d, url = {https://e.org/a b}}",
       .findings = {{"Invalid URL `https://`", "Replace with a valid URL", "https://"},
                    {"Invalid URL `HTTP://example.org`", "Replace with a valid URL",
                     "HTTP://example.org"},
                    {"Invalid URL `https://ex\u00E4mple.org`", "Replace with a valid URL",
                     "https://ex\u00E4mple.org"},
                    {"Invalid URL `https://e.org/a b`", "Replace with a valid URL",
                     "https://e.org/a b"}}},
  };
  expect_rule_cases(LintRule::BIB18, Dialect::BibTeX, cases);
}

// arXiv preprints name their archive and use eprint rather than a URL.
TEST(ArxivHygiene, EprintNeedsArchiveAndUrlNeedsEprint) {
  // eprint needs eprinttype or archiveprefix, and ArchivePrefix shows the field name is matched in
  // any case. A url with an arXiv abs or pdf page and an identifier anywhere in it is reported
  // unless the entry has eprint; export.arxiv.org is included. List pages and /abs with nothing
  // after it pass.
  const RuleCase cases[] = {
      {.name = "eprint without archive",
       .source = "@misc{a, eprint = {2101.00001}}",
       .findings = {{"`eprint` is set without `eprinttype`/`archiveprefix` to say which archive "
                     "it's from",
                     "Add `eprinttype = {arxiv}` (or `archiveprefix = {arXiv}`)", "2101.00001"}}},
      {.name = "archive named either way",
       .source = "@misc{a, eprint = {1}, eprinttype = {arxiv}}\n"
                 "@misc{b, eprint = {1}, ArchivePrefix = {arXiv}}",
       .findings = {}},
      {.name = "arXiv url without eprint",
       .source = "@misc{a, url = {https://arxiv.org/abs/2101.00001}}\n"
                 "@misc{b, url = {http://export.arxiv.org/pdf/2101.00001v2}}",
       .findings = {{"`url` points to arXiv; use `eprint`/`eprinttype` instead",
                     "Move the arXiv identifier into `eprint`", "https://arxiv.org/abs/2101.00001"},
                    {"`url` points to arXiv; use `eprint`/`eprinttype` instead",
                     "Move the arXiv identifier into `eprint`",
                     "http://export.arxiv.org/pdf/2101.00001v2"}}},
      {.name = "arXiv url with eprint, and other arXiv pages",
       .source = "@misc{a, url = {https://arxiv.org/abs/1}, eprint = {1}, eprinttype = {arxiv}}\n"
                 "@misc{b, url = {https://arxiv.org/list/cs}}\n"
                 "@misc{c, url = {https://arxiv.org/abs}}",
       .findings = {}},
      {.name = "a later mention of a paper page counts",
       .source = "@misc{a, url = {https://arxiv.org/x/https://arxiv.org/pdf/1}}",
       .findings = {{"`url` points to arXiv; use `eprint`/`eprinttype` instead",
                     "Move the arXiv identifier into `eprint`",
                     "https://arxiv.org/x/https://arxiv.org/pdf/1"}}},
  };
  expect_rule_cases(LintRule::BIB37, Dialect::BibLaTeX, cases);
}

// ISSN and ISBN check digits; an isbn value that is not one whole ISBN is
// left alone.
TEST(IsxnChecksum, ChecksEveryIssnAndWholeIsbns) {
  // Worked check for 0378-5955: digits 0378595 times weights 8 down to 2 sum to 160, 160 mod 11 is
  // 6, and 11 − 6 gives check digit 5, so 03785954 fails. 0-306-40615-2 with weights 10 down to 1
  // sums to 132, a multiple of 11. 978-0-306-40615-7 with weights 1, 3, 1, … sums to 100. Each
  // ISSN in an issn value is checked, while an isbn with 9 digits or an ISBN prefix is not.
  const RuleCase cases[] = {
      {.name = "valid ISSNs and ISBNs",
       .source = "@misc{a, issn = {0378-5955}, isbn = {0-306-40615-2}}\n"
                 "@misc{b, issn = {2049-3630}, isbn = {978-0-306-40615-7}}\n"
                 "@misc{c, issn = {0000-006X}, isbn = {080442957X}}",
       .findings = {}},
      {.name = "each ISSN on its own",
       .source = "@misc{a, issn = {1234-5670, 0378-5955 and 03785954}}",
       .findings = {{"Invalid ISSN", "Replace with correct ISSN", "1234-5670"},
                    {"Invalid ISSN", "Replace with correct ISSN", "03785954"}}},
      {.name = "wrong ISBN check digits",
       .source = "@misc{a, isbn = {0 306 40615 3}}\n@misc{b, isbn = {978-0-306-40615-6}}",
       .findings = {{"Invalid ISBN10", "Replace with correct ISBN10", "0 306 40615 3"},
                    {"Invalid ISBN13", "Replace with correct ISBN13", "978-0-306-40615-6"}}},
      {.name = "not an ISBN",
       .source = "@misc{a, isbn = {030640615}}\n@misc{b, isbn = {ISBN 0-306-40615-3}}",
       .findings = {}},
  };
  expect_rule_cases(LintRule::BIB19, Dialect::BibTeX, cases);
}

}  // namespace
}  // namespace citeforge::check

#include "model/doi.hpp"

#include <gtest/gtest.h>

namespace citeforge {
namespace {

struct NormalizeCase {
  const char* name;
  std::string input;
  const char* expected;
};

// Every DOI is reduced to one form: trimmed, without resolver URL or "doi:"
// prefix, lower-cased.
TEST(NormalizeDoi, ReducesToCanonicalForm) {
  const NormalizeCase cases[] = {
      {"doi prefix", "doi:10.1000/XYZ", "10.1000/xyz"},
      {"upper-case prefix", "DOI:10.1000/X", "10.1000/x"},
      {"surrounding spaces", "  10.1000/abc \n", "10.1000/abc"},
      {"no-break spaces trimmed",
       "\xC2\xA0"
       "10.1000/abc"
       "\xE2\x80\x83",
       "10.1000/abc"},
      {"http resolver", "http://doi.org/10.1000/abc", "10.1000/abc"},
      {"https dx resolver, mixed case", " HTTPS://DX.DOI.ORG/10.1000/ABC ", "10.1000/abc"},
      {"other host kept", "https://example.org/10.1000/abc", "https://example.org/10.1000/abc"},
      {"unchanged without upper case", "10.1000/a_b(c)", "10.1000/a_b(c)"},
      {"non-ASCII upper case", "10.1000/ÄB", "10.1000/äb"},
      {"short text", "doi", "doi"},
  };
  for (const NormalizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(normalize_doi(c.input), c.expected);
  }
}

struct PatternCase {
  const char* text;
  bool doi;
  bool short_doi;
  bool url;
};

// Which texts count as a DOI, a shortDOI or a resolver URL.
TEST(DoiPatterns, ClassifyTexts) {
  const PatternCase cases[] = {
      {"10.1000/abc", true, false, false},
      {"doi:10.12345/X.Y-Z", true, false, false},
      {"10.123/abc", false, false, false},         // fewer than 4 digits
      {"10.1234567890/abc", false, false, false},  // more than 9 digits
      {"10.1000/a b", false, false, false},
      {"10/bcd", false, true, false},
      {"10/bad", false, false, false},  // vowels are not in the shortDOI alphabet
      {"doi:bcdf", false, true, false},
      {"https://doi.org/10.1000/abc", false, false, true},
      {"http://dx.doi.org/x", false, false, true},
      {"https://doi.org.evil.com/10.1/x", false, false, false},
      {"HTTPS://DX.DOI.ORG/1", false, false, true},
      {"https://dx.doi.org/", false, false, true},
      {"https://doi.org", false, false, false},
      {"doi:10/bcdfghjklm", false, true, false},  // the longest shortDOI
  };
  for (const PatternCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RE2::FullMatch(c.text, doi_regex()), c.doi);
    EXPECT_EQ(RE2::FullMatch(c.text, short_doi_regex()), c.short_doi);
    EXPECT_EQ(RE2::FullMatch(c.text, doi_url_regex()), c.url);
    // The cheap tests never rule out a match.
    if (c.url) {
      EXPECT_TRUE(may_be_doi_url(c.text));
    }
    if (c.short_doi) {
      EXPECT_LE(std::string_view(c.text).size(), kLongestShortDoi);
    }
  }
  EXPECT_FALSE(may_be_doi_url("doi.org/10.1/x"));
  EXPECT_FALSE(may_be_doi_url("https://example.org/doi.org/x"));
}

TEST(DoiPatterns, ResolverUrlAppendsVerbatim) {
  EXPECT_EQ(doi_resolver_url("10.1000/ABC"), "https://doi.org/10.1000/ABC");
}

}  // namespace
}  // namespace citeforge

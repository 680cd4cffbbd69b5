#include "tables/protected_words.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tables/eponyms.hpp"
#include "test_support.hpp"

namespace citeforge::check {
namespace {

// The words of a word-list file of data/ (blank-separated, "#" comments).
std::vector<std::string> data_words(std::string_view file) {
  const std::string text =
      read_text(std::filesystem::path(CITEFORGE_SOURCE_DIR) / "data" / std::string(file));
  std::vector<std::string> words;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line.substr(0, line.find('#')));
    std::string word;
    while (in >> word) words.push_back(word);
  }
  return words;
}

bool has_capital_after_first(std::string_view word) {
  return word.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1) != std::string_view::npos;
}

// Proper nouns of every kind are protected, accented ones also in their TeX and
// plain ASCII spellings.
TEST(ProtectedWords, HoldsProperNouns) {
  for (std::string_view word :
       {"Gauss",          "Bernoulli",   "Riemann", "Schrödinger", "Schr\\\"odinger", "Schrodinger",
        "Röntgen",        "R\\\"ontgen", "Rontgen", "Italy",       "Tajikistan",      "Africa",
        "Belgian",        "Moroccan",    "Athens",  "Baghdad",     "Airbus",          "Cisco",
        "Microsoft",      "Bayesian",    "Markov",  "Poincaré",    "Poincare",        "Düsseldorf",
        "D\\\"usseldorf", "Zürich",      "Zurich",  "Shannon",     "Kolmogorov"}) {
    SCOPED_TRACE(word);
    EXPECT_TRUE(is_protected_word(word));
  }
}

// The comparison is exact: other case, punctuation or partial words do not
// match, and ordinary English words that are also names are not protected.
TEST(ProtectedWords, RejectsOtherSpellingsAndOrdinaryWords) {
  for (std::string_view word :
       {"gauss",   "GAUSS",   "Gauss.", "Gauss's",    "Gaus",   " Gauss", "",
        "Bell",    "Brown",   "May",    "Turkey",     "Chase",  "Black",  "Box",
        "Stone",   "Reading", "Nice",   "Apple",      "Oracle", "Lie",    "The",
        "Theorem", "Holder",  "Levy",   "Metropolis", "Arrow",  "Born"}) {
    SCOPED_TRACE(word);
    EXPECT_FALSE(is_protected_word(word));
  }
}

// The compiled set agrees with the data it is generated from (a stale table
// fails here): listed words are in, excluded words out, and the surnames of the
// eponyms are in unless excluded or found by their inner capital anyway.
TEST(ProtectedWords, MatchesItsDataFiles) {
  const std::vector<std::string> excluded = data_words("protected_words_excluded.txt");
  const auto is_excluded = [&](std::string_view word) {
    return std::find(excluded.begin(), excluded.end(), word) != excluded.end();
  };
  for (const std::string& word : data_words("protected_words.txt")) {
    SCOPED_TRACE(word);
    EXPECT_EQ(is_protected_word(word), !is_excluded(word) && !has_capital_after_first(word));
  }
  for (const std::string& word : excluded) {
    SCOPED_TRACE(word);
    EXPECT_FALSE(is_protected_word(word));
  }
  for (const Eponym& eponym : kEponyms) {
    std::string_view rest = eponym.name;
    while (!rest.empty()) {
      const std::string_view surname = rest.substr(0, rest.find('-'));
      rest.remove_prefix(std::min(rest.size(), surname.size() + 1));
      SCOPED_TRACE(surname);
      EXPECT_EQ(is_protected_word(surname),
                !is_excluded(surname) && !has_capital_after_first(surname));
    }
  }
}

}  // namespace
}  // namespace citeforge::check

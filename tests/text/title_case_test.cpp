/*
 * Checks title_case against a published list of headline examples and some extra cases. Small
 * words stay lower case except as the first or last word or at the start of a sub-phrase. Words
 * with inner capitals, dots, slashes or @ are left as written, and the parts of hyphenated words
 * follow the same small-word rule.
 */
#include "text/title_case.hpp"

#include <gtest/gtest.h>

namespace citeforge {
namespace {

// The input and the expected output as plain C strings, which keeps the case tables constexpr.
struct TitleCaseCase {
  const char* input;
  const char* expected;
};

// John Gruber's published test titles for his Title TitleCaseCase rules.
constexpr TitleCaseCase kGruberCases[] = {
    {"Q&A with steve jobs: 'that's what happens in technology'",
     "Q&A With Steve Jobs: 'That's What Happens in Technology'"},
    {"What is AT&T's problem?", "What Is AT&T's Problem?"},
    {"Apple deal with AT&T falls through", "Apple Deal With AT&T Falls Through"},
    {"this v that", "This v That"},
    {"this vs that", "This vs That"},
    {"this v. that", "This v. That"},
    {"this vs. that", "This vs. That"},
    {"The SEC's Apple probe: what you need to know",
     "The SEC's Apple Probe: What You Need to Know"},
    {"'by the Way, small word at the start but within quotes.'",
     "'By the Way, Small Word at the Start but Within Quotes.'"},
    {"Small word at end is nothing to be afraid of",
     "Small Word at End Is Nothing to Be Afraid Of"},
    {"Starting Sub-Phrase With a Small Word: a Trick, Perhaps?",
     "Starting Sub-Phrase With a Small Word: A Trick, Perhaps?"},
    {"Sub-Phrase With a Small Word in Quotes: 'a Trick, Perhaps?'",
     "Sub-Phrase With a Small Word in Quotes: 'A Trick, Perhaps?'"},
    {"Sub-Phrase With a Small Word in Quotes: \"a Trick, Perhaps?\"",
     "Sub-Phrase With a Small Word in Quotes: \"A Trick, Perhaps?\""},
    {"\"Nothing to Be Afraid of?\"", "\"Nothing to Be Afraid Of?\""},
    {"a thing", "A Thing"},
    {"2lmc Spool: 'gruber on OmniFocus and Vapo(u)rware'",
     "2lmc Spool: 'Gruber on OmniFocus and Vapo(u)rware'"},
    {"this is just an example.com", "This Is Just an example.com"},
    {"this is something listed on del.icio.us", "This Is Something Listed on del.icio.us"},
    {"iTunes should be unaffected", "iTunes Should Be Unaffected"},
    {"reading between the lines of steve jobs’s ‘thoughts on music’",
     "Reading Between the Lines of Steve Jobs’s ‘Thoughts on Music’"},
    {"seriously, ‘repair permissions’ is voodoo", "Seriously, ‘Repair Permissions’ Is Voodoo"},
    {"generalissimo francisco franco: still dead; kieren McCarthy: still a jackass",
     "Generalissimo Francisco Franco: Still Dead; Kieren McCarthy: Still a Jackass"},
    {"Have you read “The Lottery”?", "Have You Read “The Lottery”?"},
    {"your hair[cut] looks (nice)", "Your Hair[cut] Looks (Nice)"},
    {"People probably won't put http://foo.com/bar/ in titles",
     "People Probably Won't Put http://foo.com/bar/ in Titles"},
    {"Scott Moritz and TheStreet.com’s million iPhone la-la land",
     "Scott Moritz and TheStreet.com’s Million iPhone La-La Land"},
    {"BlackBerry vs. iPhone", "BlackBerry vs. iPhone"},
    {"Notes and observations regarding Apple’s announcements from ‘The Beat Goes On’ special "
     "event",
     "Notes and Observations Regarding Apple’s Announcements From ‘The Beat Goes On’ Special "
     "Event"},
    {"Read markdown_rules.txt to find out how _underscores around words_ will be interpretted",
     "Read markdown_rules.txt to Find Out How _Underscores Around Words_ Will Be Interpretted"},
    {"Dr. Strangelove (or: how I learned to stop worrying and love the bomb)",
     "Dr. Strangelove (Or: How I Learned to Stop Worrying and Love the Bomb)"},
    {"For step-by-step directions email someone@gmail.com",
     "For Step-by-Step Directions Email someone@gmail.com"},
    {"What could/should be done about slashes?", "What Could/Should Be Done About Slashes?"},
    {"Never touch paths like /var/run before/after /boot",
     "Never Touch Paths Like /var/run Before/After /boot"},
    {"___if emphasized, keep that way___", "___If Emphasized, Keep That Way___"},
    {"Drink this piña colada while you listen to ænima",
     "Drink This Piña Colada While You Listen to Ænima"},
    {"man-in-the-middle attacks on in-flight stand-in systems",
     "Man-in-the-Middle Attacks on In-Flight Stand-In Systems"},
};

// Some worked rules: the final "of" becomes "Of", "a Trick" after a colon becomes "A Trick", "v",
// "vs" and "v." stay lower, and "(nice)" becomes "(Nice)" while the bracketed "cut" in "Hair[cut]"
// keeps its case.
TEST(TitleCase, FollowsGrubersPublishedCases) {
  for (const TitleCaseCase& c : kGruberCases) {
    SCOPED_TRACE(c.input);
    // SCOPED_TRACE labels each failure with its input, since one loop runs every case.
    EXPECT_EQ(title_case(c.input), c.expected);
  }
}

// Small words keep their case only when written in lower case; white space
// at the ends goes, inside it stays; empty text stays empty.
TEST(TitleCase, KeepsCapitalisedSmallWordsAndInnerSpacing) {
  // Entities such as "&amp;" and "&nbsp;" come through unchanged, and all-capital words like "DNA"
  // stay as written. "coli" after "E." is capitalised like any word, and a lone "the" is
  // capitalised as both the first and the last word.
  constexpr TitleCaseCase kCases[] = {
      {"Vitamin A and the Lord Of rings", "Vitamin A and the Lord Of Rings"},
      {"  deep   learning  ", "Deep   Learning"},
      {"", ""},
      {"the", "The"},
      {"tom &amp; jerry &nbsp;", "Tom &amp; Jerry &nbsp;"},
      {"DNA repair in E. coli", "DNA Repair in E. Coli"},
  };
  for (const TitleCaseCase& c : kCases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(title_case(c.input), c.expected);
  }
}

}  // namespace
}  // namespace citeforge

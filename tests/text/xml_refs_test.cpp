#include "text/xml_refs.hpp"

#include <gtest/gtest.h>

namespace citeforge {
namespace {

struct XmlRefCase {
  const char* input;
  const char* expected;
};

// The five named and the numeric references are decoded; anything the XML
// rules do not allow leaves the whole text as it was.
TEST(DecodeXmlReferences, DecodesAllOrNothing) {
  constexpr XmlRefCase kCases[] = {
      {"Deep &amp; wide", "Deep & wide"},
      {"&lt;b&gt; &quot;q&quot; &apos;a&apos;", "<b> \"q\" 'a'"},
      {"R&#38;D &#x26; caf&#xE9; &#233;", "R&D & café é"},
      {"&#x1F600;", "\U0001F600"},
      {"no references", "no references"},
      // Left unchanged as a whole:
      {"Tom &amp; Jerry &nbsp;", "Tom &amp; Jerry &nbsp;"},
      {"A & B", "A & B"},
      {"&amp; then &", "&amp; then &"},
      {"&#0; &amp;", "&#0; &amp;"},
      {"&#xD800;", "&#xD800;"},
      {"&#1114112;", "&#1114112;"},
      {"&#99999999999999999999;", "&#99999999999999999999;"},
      {"&#X26;", "&#X26;"},
      {"&#;", "&#;"},
      {"&#x;", "&#x;"},
      {"&;", "&;"},
  };
  for (const XmlRefCase& c : kCases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(decode_xml_references(c.input), c.expected);
  }
}

}  // namespace
}  // namespace citeforge

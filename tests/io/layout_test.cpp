/*
 * Tests layout_entry, which writes an entry type, a key and a list of output fields as one entry's
 * text under a FormatConfig. Each case builds its config with config_with and compares the whole
 * text, except the ordering test, which reads the field names back out of the text it gets.
 */
#include "io/layout.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace citeforge {
namespace {

// Sets only order, alignment, keyword case and indentation; every other FormatConfig member keeps
// its default. The first layout case uses a plain FormatConfig{} instead and gets no field lines
// at all.
FormatConfig config_with(FieldOrder order, bool align = true,
                         LetterCase letter_case = LetterCase::Lower,
                         std::string indentation = "  ") {
  FormatConfig config;
  config.field_order = order;
  config.align_values = align;
  config.keyword_case = letter_case;
  config.indentation = std::move(indentation);
  return config;
}

// The whole entry text for each setting of the layout.
TEST(LayoutEntry, WritesTheConfiguredLayout) {
  struct Case {
    const char* name;
    std::vector<OutputField> fields;
    FormatConfig config;
    const char* expected;
  };
  // Each field is {name, value, braced}: braced values are written as {value}, unbraced ones bare,
  // as in "month = jan". Aligned padding is the longest name plus one: "journaltitle" is 12 bytes,
  // so every name is padded to 13 and "title" (5 bytes) gets 8 spaces before "=".
  const Case cases[] = {
      {"no fields", {}, FormatConfig{}, "@misc{k,\n}"},
      {"aligned: names of 5 and 12 bytes pad to 13",
       {{"title", "T", true}, {"journaltitle", "J", true}},
       config_with(FieldOrder::Unchanged),
       "@misc{k,\n  title        = {T},\n  journaltitle = {J},\n}"},
      {"unaligned: one space after every name",
       {{"title", "T", true}, {"journaltitle", "J", true}},
       config_with(FieldOrder::Unchanged, false),
       "@misc{k,\n  title = {T},\n  journaltitle = {J},\n}"},
      {"unbraced value and tab indentation",
       {{"month", "jan", false}},
       config_with(FieldOrder::Unchanged, true, LetterCase::Lower, "\t"),
       "@misc{k,\n\tmonth = jan,\n}"},
      {"upper case applies to the type and every name",
       {{"archivePrefix", "arXiv", true}, {"author", "A", true}},
       config_with(FieldOrder::Unchanged, false, LetterCase::Upper),
       "@MISC{k,\n  ARCHIVEPREFIX = {arXiv},\n  AUTHOR = {A},\n}"},
      {"lower case lowers mixed-case names",
       {{"primaryClass", "cs.DL", true}},
       config_with(FieldOrder::Unchanged, false),
       "@misc{k,\n  primaryclass = {cs.DL},\n}"},
  };
  for (const Case& c : cases) {
    // Labels any failure with the case name, since all cases share one EXPECT.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(layout_entry("misc", "k", c.fields, c.config), c.expected);
  }
}

// Padding counts bytes of the name as written, after case mapping.
TEST(LayoutEntry, PadsByBytesAfterCaseMapping) {
  const std::vector<OutputField> fields = {{"straße", "x", true}, {"a", "y", true}};
  // Upper-casing ß gives SS: "STRASSE" is 7 bytes, so "A" gets 7 spaces.
  EXPECT_EQ(layout_entry("misc", "k", fields,
                         config_with(FieldOrder::Unchanged, true, LetterCase::Upper)),
            "@MISC{k,\n  STRASSE = {x},\n  A       = {y},\n}");
}

// Field order: names in field order.
TEST(LayoutEntry, OrdersFields) {
  // Mixed-case and duplicate names ("Zeta" and "zeta") show that Standard ignores case, that
  // Alphabetical sorts the names as given, and that lower-casing happens only on output.
  const std::vector<OutputField> fields = {
      {"zeta", "", true}, {"note", "", true},   {"Title", "", true}, {"alpha", "", true},
      {"year", "", true}, {"AUTHOR", "", true}, {"Zeta", "", true},  {"doi", "", true},
  };
  struct Case {
    FieldOrder order;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      // Listed names by the standard order (case ignored), the rest after
      // them in their existing order.
      {FieldOrder::Standard, {"author", "title", "year", "doi", "note", "zeta", "alpha", "zeta"}},
      // Byte-wise: upper-case letters sort before lower-case ones.
      {FieldOrder::Alphabetical,
       {"author", "title", "zeta", "alpha", "doi", "note", "year", "zeta"}},
      {FieldOrder::Unchanged, {"zeta", "note", "title", "alpha", "year", "author", "zeta", "doi"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.order));
    // Alignment is off, so each name ends at the first space after it.
    const std::string text = layout_entry("misc", "k", fields, config_with(c.order, false));
    std::vector<std::string> names;
    // Skips the "@misc{k," line. Every field line starts with the two-space indentation, while the
    // closing "}" line does not, and that ends the loop.
    std::size_t pos = text.find('\n') + 1;
    while (text.compare(pos, 2, "  ") == 0) {
      const std::size_t end = text.find(' ', pos + 2);
      // The name runs from after the indentation up to the space before "=".
      names.push_back(text.substr(pos + 2, end - pos - 2));
      pos = text.find('\n', pos) + 1;
    }
    EXPECT_EQ(names, c.names);
  }
}

}  // namespace
}  // namespace citeforge

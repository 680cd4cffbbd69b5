#include "check/rules/utils.hpp"

#include <gtest/gtest.h>

#include <string>

#include "io/bib_parser.hpp"

namespace citeforge::check {
namespace {

RawBibliography parse(std::string_view text) {
  auto raw = parse_raw(text);
  EXPECT_TRUE(raw.has_value());
  return std::move(*raw);
}

std::string_view under(std::string_view text, Span span) {
  return text.substr(span.start, span.end - span.start);
}

// field_text gives the first field of that name (any case) when its value is
// one literal piece, with the span of the content between the delimiters.
TEST(RuleUtils, FieldTextAndContentSpan) {
  const std::string text =
      "@misc{k, Title = {A {B} c}, note = \"q\", year = 2020, month = jan, "
      "series = {x} # {y}, title = {second}}";
  const RawBibliography raw = parse(text);
  const RawEntry& entry = raw.entries.at(0);

  const auto title = field_text(entry, "TITLE");
  ASSERT_TRUE(title.has_value());
  EXPECT_EQ(title->text, "A {B} c");
  EXPECT_EQ(under(text, title->content), "A {B} c");
  EXPECT_EQ(title->field->name, "Title");

  const auto note = field_text(entry, "note");
  ASSERT_TRUE(note.has_value());
  EXPECT_EQ(under(text, note->content), "q");

  const auto year = field_text(entry, "year");  // a bare number: the whole value
  ASSERT_TRUE(year.has_value());
  EXPECT_EQ(year->content, year->field->value_span);

  EXPECT_FALSE(field_text(entry, "month").has_value());   // an abbreviation
  EXPECT_FALSE(field_text(entry, "series").has_value());  // a concatenation
  EXPECT_FALSE(field_text(entry, "author").has_value());
  EXPECT_EQ(find_field(entry, "MONTH")->name, "month");
}

// Month names by their first three letters, as text or abbreviation.
TEST(RuleUtils, ParseMonth) {
  struct Case {
    const char* value;
    std::optional<int> month;
  };
  const Case cases[] = {
      {"jun", 6},
      {"{June}", 6},
      {"{SEPTEMBER}", 9},
      {"\"dec.\"", 12},
      {"{1}", std::nullopt},
      {"{ju}", std::nullopt},
      {"{\xC3\xA9t\xC3\xA9}", std::nullopt},
      {"{j\xC3\xA9n}", std::nullopt},
      {"jan # {~1}", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string text = std::string("@misc{k, month = ") + c.value + "}";
    const RawBibliography raw = parse(text);
    EXPECT_EQ(parse_month(raw.entries.at(0).fields[0]), c.month);
  }
}

// Removing a field takes one separating comma with it and keeps the rest of
// the entry's text as it was.
TEST(RuleUtils, RemoveFieldEdit) {
  struct Case {
    const char* name;
    const char* text;
    std::size_t field;
    const char* expected;
  };
  const Case cases[] = {
      {"first", "@misc{k, a = {1}, b = {2}}", 0, "@misc{k, b = {2}}"},
      {"middle", "@misc{k,\n  a = {1},\n  b = {2},\n  c = {3}\n}", 1,
       "@misc{k,\n  a = {1},\n  c = {3}\n}"},
      {"last with trailing comma", "@misc{k, a = {1}, b = {2},}", 1, "@misc{k, a = {1},}"},
      {"only", "@misc{k,\n  a = {1}\n}", 0, "@misc{k,\n}"},
      {"parentheses", "@misc(k, a = 1, b = \"2\")", 1, "@misc(k, a = 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RawBibliography raw = parse(c.text);
    const RawEntry& entry = raw.entries.at(0);
    const TextEdit edit = remove_field_edit(c.text, entry, entry.fields[c.field]);
    const std::vector<TextEdit> edits = {edit};
    auto fixed = apply_edits_to_string(c.text, edits);
    ASSERT_TRUE(fixed.has_value());
    EXPECT_EQ(*fixed, c.expected);
  }
}

// Content replacements keep a bare value valid: only digits stay bare.
TEST(RuleUtils, ReplaceContentEditBracesBareValues) {
  const std::string text = "@misc{k, year = 2020, date = {2020}}";
  const RawBibliography raw = parse(text);
  const RawEntry& entry = raw.entries.at(0);
  const auto year = field_text(entry, "year");
  const auto date = field_text(entry, "date");
  EXPECT_EQ(replace_content_edit(*year, "2020-05").replacement, "{2020-05}");
  EXPECT_EQ(replace_content_edit(*year, "2021").replacement, "2021");
  EXPECT_EQ(replace_content_edit(*date, "2020-05").replacement, "2020-05");
}

// Values with equal hashes are told apart by `same`; the table grows past
// its expected size without losing anything.
TEST(FirstSeenTable, FirstIndexPerValue) {
  const std::vector<std::string> values = {"a", "b", "a", "c", "b", "a"};
  for (const bool colliding : {false, true}) {
    SCOPED_TRACE(colliding);
    FirstSeenTable table(1);
    std::vector<std::optional<std::uint32_t>> found;
    for (std::uint32_t i = 0; i < values.size(); ++i) {
      const std::uint64_t hash = colliding ? 42 : text_hash(values[i]);
      found.push_back(
          table.find_or_insert(hash, i, [&](std::uint32_t j) { return values[j] == values[i]; }));
    }
    const std::vector<std::optional<std::uint32_t>> expected = {std::nullopt, std::nullopt, 0U,
                                                                std::nullopt, 1U,           0U};
    EXPECT_EQ(found, expected);
    const std::uint64_t c_hash = colliding ? 42 : text_hash("c");
    EXPECT_EQ(table.find(c_hash, [&](std::uint32_t j) { return values[j] == "c"; }), 3U);
    EXPECT_EQ(table.find(colliding ? 42 : text_hash("d"),
                         [&](std::uint32_t j) { return values[j] == "d"; }),
              std::nullopt);
  }
  FirstSeenTable big(0);
  for (std::uint32_t i = 0; i < 1000; ++i) {
    const std::string value = std::to_string(i % 400);
    const auto first = big.find_or_insert(
        text_hash(value), i, [&](std::uint32_t j) { return std::to_string(j % 400) == value; });
    ASSERT_EQ(first.has_value(), i >= 400);
    if (first) {
      ASSERT_EQ(*first, i % 400);
    }
  }
}

}  // namespace
}  // namespace citeforge::check

#include "format/format.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "test_support.hpp"

namespace citeforge {
namespace {

std::string format_string(std::string_view text, const FormatConfig& config = {}) {
  auto raw = parse_raw(text);
  EXPECT_TRUE(raw.has_value()) << (raw ? "" : raw.error().message);
  if (!raw) return {};
  std::string out;
  StringSink sink(out);
  EXPECT_TRUE(format_text(text, *raw, config, sink));
  return out;
}

// (name lower-cased, value text) of every field, sorted: what must survive
// formatting whatever the field order. Quoted values are compared by their
// braced form.
std::vector<std::pair<std::string, std::string>> field_values(std::string_view source,
                                                              const RawEntry& entry) {
  std::vector<std::pair<std::string, std::string>> values;
  for (const RawField& field : entry.fields) {
    std::string value(source.substr(field.value_span.start, field.value_span.size()));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"' &&
        value.find('"', 1) == value.size() - 1) {
      value.front() = '{';
      value.back() = '}';
    }
    std::string name(field.name);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    values.emplace_back(std::move(name), std::move(value));
  }
  std::sort(values.begin(), values.end());
  return values;
}

struct FormatCase {
  const char* name;
  const char* input;
  const char* expected;
};

// What the formatter rewrites, and what it must copy as it stands because
// rewriting would lose or change something.
TEST(FormatText, RewritesOnlyWhatIsSafe) {
  const FormatCase cases[] = {
      {"quoted value becomes braced", "@misc{k, title = \"Plain\"}",
       "@misc{k,\n  title = {Plain},\n}\n"},
      {"quote inside braces stays quoted", "@misc{k, title = \"Caf{\\\"e}\"}",
       "@misc{k,\n  title = \"Caf{\\\"e}\",\n}\n"},
      {"bare number and macro stay bare", "@misc{k, year = 2020, month = jan}",
       "@misc{k,\n  year  = 2020,\n  month = jan,\n}\n"},
      {"concatenation kept", "@misc{k, note = \"a\" # b}", "@misc{k,\n  note = \"a\" # b,\n}\n"},
      {"parentheses become braces", "@misc(k, note = {x})", "@misc{k,\n  note = {x},\n}\n"},
      {"entries back to back are separated", "@misc{a,}@misc{b,}", "@misc{a,\n}\n\n@misc{b,\n}\n"},
      {"comment between fields keeps the entry as written", "@misc{k,\n  % note\n  title = {x}}",
       "@misc{k,\n  % note\n  title = {x}}\n"},
      {"key with a closing brace keeps the entry as written", "@misc(a}b, title = {x})",
       "@misc(a}b, title = {x})\n"},
      {"mismatched delimiters keep the entry as written (a brace more would close the comment)",
       "@comment{ x\n@misc{k, note = {x})\n}\n", "@comment{ x\n@misc{k, note = {x})\n}\n"},
      {"blank lines between entries collapse to one", "@misc{a,}\n\n\n\n@misc{b,}\n",
       "@misc{a,\n}\n\n@misc{b,\n}\n"},
      {"trailing white space of gap lines removed", "% c \t\n@misc{a,}  \n", "% c\n@misc{a,\n}\n"},
      {"empty file gets a newline", "", "\n"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(format_string(c.input), c.expected);
  }
}

// Field order, keyword case and alignment follow the configuration; names are
// compared lower-cased for the alphabetical order and keys are never changed.
TEST(FormatText, AppliesLayoutConfiguration) {
  FormatConfig upper;
  upper.keyword_case = LetterCase::Upper;
  upper.field_order = FieldOrder::Alphabetical;
  upper.align_values = false;
  EXPECT_EQ(format_string("@Article{MixedKey, Title = {T}, abstract = {A}}", upper),
            "@ARTICLE{MixedKey,\n  ABSTRACT = {A},\n  TITLE = {T},\n}\n");

  FormatConfig unchanged;
  unchanged.field_order = FieldOrder::Unchanged;
  unchanged.indentation = "\t";
  EXPECT_EQ(format_string("@misc{k, zz = {1}, author = {A}}", unchanged),
            "@misc{k,\n\tzz     = {1},\n\tauthor = {A},\n}\n");
}

// On every real file that parses, formatting twice gives the same text as
// formatting once, and the entries and their values survive.
TEST(FormatText, IdempotentOnCorpus) {
  for (const auto& path : testing::corpus_files()) {
    SCOPED_TRACE(path.filename().string());
    const std::string text = read_text(path);
    auto raw = parse_raw(text);
    if (!raw) continue;  // invalid files are covered by the parser tests
    std::string once;
    StringSink sink(once);
    ASSERT_TRUE(format_text(text, *raw, FormatConfig{}, sink));
    auto reparsed = parse_raw(once);
    ASSERT_TRUE(reparsed.has_value()) << reparsed.error().message;
    ASSERT_EQ(reparsed->entries.size(), raw->entries.size());
    for (std::size_t i = 0; i < raw->entries.size(); ++i) {
      ASSERT_EQ(raw->entries[i].key, reparsed->entries[i].key);
      EXPECT_EQ(field_values(text, raw->entries[i]), field_values(once, reparsed->entries[i]));
    }
    EXPECT_EQ(format_string(once), once);
  }
}

}  // namespace
}  // namespace citeforge

/*
 * Tests the raw bibliography parser and the resolver built on it. `parse_bibliography` gives a
 * `RawBibliography` whose entries, `@string` definitions, fields and value pieces carry spans into
 * the source. The tests compare those spans with the exact text expected there, check what text
 * between entries is skipped, and check error messages and ranges. They also check storage growth
 * and reuse and deep nesting. `resolve_bibliography` then expands abbreviations in source order
 * into `ResolvedEntry` values that point back to their raw entries; its tests cover lookup,
 * expansion and errors.
 */
#include "io/bib_parser.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace citeforge {
namespace {

// `substr` takes a start and a length, so the span's end is exclusive; a start past the text's end
// makes `substr` throw `std::out_of_range`.
std::string_view slice(std::string_view text, Span span) {
  return text.substr(span.start, span.size());
}

// On failure this records a non-fatal failure with the message and byte range and returns an empty
// bibliography. The caller's size assertion then fails instead of the test reading an empty
// `expected`.
RawBibliography parse_ok(std::string_view text) {
  auto raw = parse_bibliography(text);
  if (!raw) {
    ADD_FAILURE() << "parse failed: " << raw.error().message << " at " << raw.error().span.start
                  << "-" << raw.error().span.end;
    return {};
  }
  return std::move(*raw);
}

using Piece = std::pair<std::string_view, PieceKind>;
// Short names keep the rows of the case tables narrow.
constexpr PieceKind kLit = PieceKind::Literal;
constexpr PieceKind kAbbr = PieceKind::Abbreviation;

// `name` is both the text under the field's name span and its stored name; `pieces` pairs each
// piece's text with its kind.
struct ExpectedField {
  std::string_view name;
  std::string_view value;  // the source under value_span
  std::vector<Piece> pieces;
};
struct ExpectedEntry {
  // The entry span starts at the `@` and ends at the closing delimiter, without any newline after
  // it.
  std::string_view text;  // the source under the entry's span
  // Compared both with the slice under the kind span and with the stored kind, so the type keeps
  // its case as written.
  std::string_view kind;
  std::string_view key;
  std::vector<ExpectedField> fields;
};
struct SpanCase {
  const char* name;
  std::string_view source;
  std::vector<ExpectedEntry> entries;
};

// Every span, sliced out of the source, gives exactly the text written there,
// and the views agree with the spans.
TEST(BibParser, SpansSliceTheSource) {
  // Pieces exclude the outer braces or quotes but keep inner braces. A bare number is a literal
  // and a bare word is an abbreviation. `x.y` is an abbreviation and `12-23` a literal. A doubled
  // `@` starts the entry at the second one. A closing delimiter of the other kind still ends the
  // entry: `@misc(k, a = {x}}` ends at the brace.
  const SpanCase cases[] = {
      {"braces, nested braces, bare number",
       "@article{k1, title = {A {B} c}, year = 2020}",
       {{"@article{k1, title = {A {B} c}, year = 2020}",
         "article",
         "k1",
         {{"title", "{A {B} c}", {{"A {B} c", kLit}}}, {"year", "2020", {{"2020", kLit}}}}}}},
      {"parentheses and quotes",
       "@Book(k2,\n  title = \"T\" ,\n  note={x)y})",
       {{"@Book(k2,\n  title = \"T\" ,\n  note={x)y})",
         "Book",
         "k2",
         {{"title", "\"T\"", {{"T", kLit}}}, {"note", "{x)y}", {{"x)y", kLit}}}}}}},
      {"quoted value with a braced quote",
       R"(@misc{q, note = "a {"} b"})",
       {{R"(@misc{q, note = "a {"} b"})",
         "misc",
         "q",
         {{"note", R"("a {"} b")", {{R"(a {"} b)", kLit}}}}}}},
      {"concatenation and trailing comma",
       "@misc{c, title = \"A\" # mac #\n {B}, }",
       {{"@misc{c, title = \"A\" # mac #\n {B}, }",
         "misc",
         "c",
         {{"title", "\"A\" # mac #\n {B}", {{"A", kLit}, {"mac", kAbbr}, {"B", kLit}}}}}}},
      {"entry without fields, empty key, empty entry",
       "@misc{key}\n@Article{,\n title={T}}\n@misc{}",
       {{"@misc{key}", "misc", "key", {}},
        {"@Article{,\n title={T}}", "Article", "", {{"title", "{T}", {{"T", kLit}}}}},
        {"@misc{}", "misc", "", {}}}},
      {"unusual keys, type case, blanks around the type",
       "@ARTICLE{10.1:18/x-y+z, a={1}}\n@ MISC {é-ü, b=2}\n@book{ spaced ,c=3}",
       {{"@ARTICLE{10.1:18/x-y+z, a={1}}",
         "ARTICLE",
         "10.1:18/x-y+z",
         {{"a", "{1}", {{"1", kLit}}}}},
        {"@ MISC {é-ü, b=2}", "MISC", "é-ü", {{"b", "2", {{"2", kLit}}}}},
        {"@book{ spaced ,c=3}", "book", "spaced", {{"c", "3", {{"3", kLit}}}}}}},
      {"field names with punctuation, bare tokens",
       "@misc{k, TITLE+an = {=a}, bdsk-file-1 = x.y, pages = 12-23, month = dec}",
       {{"@misc{k, TITLE+an = {=a}, bdsk-file-1 = x.y, pages = 12-23, month = dec}",
         "misc",
         "k",
         {{"TITLE+an", "{=a}", {{"=a", kLit}}},
          {"bdsk-file-1", "x.y", {{"x.y", kAbbr}}},
          {"pages", "12-23", {{"12-23", kLit}}},
          {"month", "dec", {{"dec", kAbbr}}}}}}},
      {"comma-first layout and % comments inside the entry",
       "@misc{k\n, a = {1} % first\n% whole line\n, b = \"2\" # % mid\n c\n}",
       {{"@misc{k\n, a = {1} % first\n% whole line\n, b = \"2\" # % mid\n c\n}",
         "misc",
         "k",
         {{"a", "{1}", {{"1", kLit}}}, {"b", "\"2\" # % mid\n c", {{"2", kLit}, {"c", kAbbr}}}}}}},
      {"CR LF and multi-line values",
       "@misc{k,\r\n  abstract = {one\r\n\r\ntwo},\r\n}\r\n",
       {{"@misc{k,\r\n  abstract = {one\r\n\r\ntwo},\r\n}",
         "misc",
         "k",
         {{"abstract", "{one\r\n\r\ntwo}", {{"one\r\n\r\ntwo", kLit}}}}}}},
      {"doubled @", "@@misc{a,}", {{"@misc{a,}", "misc", "a", {}}}},
      {"closing delimiter that does not match the opening one",
       "@misc(k, a = {x}}@book{j )",
       {{"@misc(k, a = {x}}", "misc", "k", {{"a", "{x}", {{"x", kLit}}}}},
        {"@book{j )", "book", "j", {}}}},
      {"empty values",
       "@misc{k, a = {}, b = \"\"}",
       {{"@misc{k, a = {}, b = \"\"}",
         "misc",
         "k",
         {{"a", "{}", {{"", kLit}}}, {"b", "\"\"", {{"", kLit}}}}}}},
  };
  for (const SpanCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RawBibliography raw = parse_ok(c.source);
    ASSERT_EQ(raw.entries.size(), c.entries.size());
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      const RawEntry& got = raw.entries[i];
      const ExpectedEntry& want = c.entries[i];
      // Each span is checked against the source text, and the stored kind and key against the same
      // text, so view and span cannot drift apart.
      EXPECT_EQ(slice(c.source, got.span), want.text);
      EXPECT_EQ(slice(c.source, got.kind_span), want.kind);
      EXPECT_EQ(got.kind, want.kind);
      EXPECT_EQ(slice(c.source, got.key_span), want.key);
      EXPECT_EQ(got.key, want.key);
      ASSERT_EQ(got.fields.size(), want.fields.size());
      for (std::size_t j = 0; j < want.fields.size(); ++j) {
        const RawField& field = got.fields[j];
        EXPECT_EQ(slice(c.source, field.name_span()), want.fields[j].name);
        EXPECT_EQ(field.name, want.fields[j].name);
        EXPECT_EQ(slice(c.source, field.value_span), want.fields[j].value);
        std::vector<Piece> pieces;
        for (const ValuePiece& p : field.pieces()) {
          pieces.emplace_back(p.text(), p.kind);
          // `span_in` turns a piece's view into a span of the source; slicing it back must give
          // the same text, which ties the view to its place in the source.
          EXPECT_EQ(slice(c.source, span_in(c.source, p.text())), p.text());
        }
        EXPECT_EQ(pieces, want.fields[j].pieces);
      }
    }
  }
}

// Text between entries is skipped whatever it holds; only regular entries
// become entries.
TEST(BibParser, TextBetweenEntriesIsNotParsed) {
  // `keys` lists the keys of the entries found, in order; the `@string`, `@preamble` and
  // `@comment` commands in these sources add none.
  struct Case {
    const char* name;
    std::string_view source;
    std::vector<std::string_view> keys;
  };
  // A leading UTF-8 byte order mark is skipped. `user@host {for}` counts as an entry with key
  // `for`, as in BibTeX. An `@comment` with a balanced body hides what it holds. One that never
  // closes skips only its word, so the following `@misc` is still found.
  const Case cases[] = {
      {"byte order mark", "\xEF\xBB\xBF\n@misc{a, t = {x}}", {"a"}},
      {"free text, % lines, directive block",
       "// citeforge: [format]\n// align-values = false\nfree text, 50% off\n% @misc{hidden,}\n"
       "@misc{a,}\nAnother comment }{ ) (\n@misc{b,}",
       {"a", "b"}},
      {"e-mail addresses and stray @",
       "mail me at someone@example.org or @ or @@ or @{x}\n@misc{a,}",
       {"a"}},
      {"an @ before a name and a brace starts an entry, as in BibTeX",
       "write to user@host {for}\n@misc{a,}",
       {"for", "a"}},
      {"% comment after an entry on the same line", "@misc{a,} % @misc{b,}\n@misc{c,}", {"a", "c"}},
      {"@comment with a balanced body hides an entry",
       "@comment{ {nested} @misc{hidden, a = {1}} }\n@COMMENT(x)\n@misc{a,}",
       {"a"}},
      {"@comment as a bare word", "@comment this is junk\n@misc{a,}", {"a"}},
      {"@comment that never closes skips only the word", "@Comment{ open\n@misc{a,}", {"a"}},
      {"@preamble and @string are not entries",
       "@preamble{ \"\\newcommand{\\x}{y}\" # \"z\" }\n@PREAMBLE()\n@string{s = "
       "{S}}\n@string{}\n@misc{a, t = "
       "s}",
       {"a"}},
      {"entries back to back", "@misc{a,}@misc{b,}@misc(c)", {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RawBibliography raw = parse_ok(c.source);
    std::vector<std::string_view> keys;
    for (const RawEntry& e : raw.entries) keys.push_back(e.key);
    // Comparing the whole key list checks the count and the order in one step.
    EXPECT_EQ(keys, c.keys);
  }
}

// @string definitions: several in one command, with their own spans.
TEST(BibParser, StringDefinitions) {
  // One `@STRING` command holds two definitions and a trailing comma; the `@string(x = 1)` after
  // it adds a third.
  const std::string_view source =
      "@STRING{\n  jan = \"styczeń\",\n  acm = {ACM} # \" Press\",\n}\n@string(x = 1)";
  const RawBibliography raw = parse_ok(source);
  ASSERT_EQ(raw.strings.size(), 3u);
  // From the start up to and including the first `}` followed by a newline, which is the whole
  // first command.
  const std::string_view first_command = source.substr(0, source.find("}\n") + 1);
  // Both definitions of the first command carry that whole command as their span, while their name
  // and value spans are their own.
  EXPECT_EQ(slice(source, raw.strings[0].span), first_command);
  EXPECT_EQ(slice(source, raw.strings[1].span), first_command);
  EXPECT_EQ(raw.strings[0].name, "jan");
  EXPECT_EQ(slice(source, raw.strings[1].name_span), "acm");
  EXPECT_EQ(slice(source, raw.strings[1].value_span), "{ACM} # \" Press\"");
  // `{ACM}` joined with `" Press"` gives "ACM Press", without the braces and quotes.
  EXPECT_EQ(value_text(raw.strings[1].pieces()), "ACM Press");
  EXPECT_EQ(slice(source, raw.strings[2].span), "@string(x = 1)");
  // `@string` commands fill only `strings`, never `entries`.
  EXPECT_TRUE(raw.entries.empty());
}

// The text of a concatenation joins the pieces without their delimiters and
// keeps abbreviations as their names.
TEST(BibParser, ValueTextOfConcatenation) {
  // The pieces are `10~`, the abbreviation `jan` and `, {2020}`. They join to "10~jan, {2020}",
  // with the name unexpanded and the inner braces kept.
  const RawBibliography raw = parse_ok("@misc{k, t = \"10~\" # jan # {, {2020}}}");
  ASSERT_EQ(raw.entries.size(), 1u);
  EXPECT_EQ(value_text(raw.entries[0].fields[0].pieces()), "10~jan, {2020}");
}

// Errors carry the listed messages and point at the offending text.
TEST(BibParser, Errors) {
  struct Case {
    const char* name;
    std::string_view source;
    std::string_view message;
    std::string_view range;  // the source under the error's span
  };
  // End-of-file errors span from the start of the unfinished value or entry to the end of the
  // text. The other errors span just the token found where something else was needed. `ü` takes
  // all of its bytes, and the `@string` cases take their whole command up to the bad token.
  const Case cases[] = {
      {"unterminated braced value", "@misc{k, title = {abc {d}", "unexpected end of file",
       "{abc {d}"},
      {"unterminated quoted value", "@misc{k, title = \"abc {x}", "unexpected end of file",
       "\"abc {x}"},
      {"end after a comma", "@misc{k, ", "unexpected end of file", "@misc{k, "},
      {"end inside the key", "x @misc{k", "unexpected end of file", "@misc{k"},
      {"end before the value", "@misc{k, a =", "unexpected end of file", "@misc{k, a ="},
      {"end after a value", "@misc{k, a = {1}\n", "unexpected end of file", "@misc{k, a = {1}\n"},
      {"key without comma", "@misc{k title = {x}}", "expected comma", "t"},
      {"fields without comma", "@misc{k, a = {x} b = {y}}", "expected comma", "b"},
      {"name without equals", "@misc{k, title x}", "expected equals", "x"},
      {"name followed by a value", "@misc{k, title {x}}", "unexpected opening brace", "{"},
      {"missing value", "@misc{k, a = , b = {y}}", "unexpected comma", ","},
      {"missing field name", "@misc{k, = {x}}", "unexpected equals", "="},
      {"double comma", "@misc{k, a = 1,, b = 2}", "unexpected comma", ","},
      {"nothing after #", "@misc{k, a = {x} # }", "unexpected closing brace", "}"},
      {"closing brace inside quotes", "@misc{k, a = \"x } y\"}", "unexpected closing brace", "}"},
      {"not a name", "@misc{k, #a = 1}", "expected identifier", "#"},
      {"non-ASCII where a name belongs", "@misc{k, a = {1} ü = 2}", "expected comma", "ü"},
      {"@string without a definition", "@string{ = \"x\"}", "malformed command", "@string{ ="},
      {"@string without equals", "@string{foo \"x\"}", "unexpected double quote", "\""},
      {"@string with two values", "@string{a = \"x\" \"y\"}", "unexpected double quote", "\""},
      {"@preamble with two values", "@preamble{\"a\" \"b\"}", "unexpected double quote", "\""},
      {"unterminated @preamble", "@preamble{\"a\" # b", "unexpected end of file",
       "@preamble{\"a\" # b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto raw = parse_bibliography(c.source);
    // Each source must fail; ASSERT stops the case before `error()` would be read from a value
    // that holds no error.
    ASSERT_FALSE(raw.has_value());
    EXPECT_EQ(raw.error().message, c.message);
    EXPECT_EQ(slice(c.source, raw.error().span), c.range);
  }
}

// `parse_raw` appends the span as start-end to the message. The unclosed value `{abc` begins at
// offset 17 and the text is 21 bytes long, so the result is "unexpected end of file: 17-21".
TEST(BibParser, ParseRawReportsMessageAndRange) {
  const auto raw = parse_raw("@misc{k, title = {abc");
  ASSERT_FALSE(raw.has_value());
  EXPECT_EQ(raw.error().message, "unexpected end of file: 17-21");
}

// Many fields and entries (megabytes of storage, which is mapped ahead of
// the parser): the spans into the storage vectors stay valid.
TEST(BibParser, LargeInputKeepsStorageConsistent) {
  // Each round adds one `@string` and one `@misc`, and its field `a` has three pieces: the
  // abbreviation `s<i>`, `{x}` and `"y"`. 40000 rounds give 40000 of each.
  constexpr int kEntries = 40000;
  std::string text;
  for (int i = 0; i < kEntries; ++i) {
    text += "@string{s" + std::to_string(i) + " = {v}}\n";
    text += "@misc{k" + std::to_string(i) + ", a = s" + std::to_string(i) +
            " # {x} # \"y\", b = " + std::to_string(i) +
            ", url = {http://x?a=1&b=2&c=3&d=4&e=5}}\n";
  }
  const RawBibliography raw = parse_ok(text);
  ASSERT_EQ(raw.entries.size(), std::size_t{kEntries});
  ASSERT_EQ(raw.strings.size(), std::size_t{kEntries});
  // Every entry is checked, not a sample, so a span left pointing into storage that has since
  // moved shows up at whatever index it occurs.
  for (std::size_t i = 0; i < raw.entries.size(); ++i) {
    const RawEntry& e = raw.entries[i];
    ASSERT_EQ(e.fields.size(), 3u);
    EXPECT_EQ(e.key, "k" + std::to_string(i));
    EXPECT_EQ(e.fields[0].pieces().size(), 3u);
    EXPECT_EQ(e.fields[0].pieces()[0].text(), "s" + std::to_string(i));
    EXPECT_EQ(e.fields[1].pieces()[0].text(), std::to_string(i));
    EXPECT_EQ(raw.strings[i].name, "s" + std::to_string(i));
    EXPECT_EQ(value_text(raw.strings[i].pieces()), "v");
  }
}

// Dense fields outgrow the storage reserved up front (large enough to be
// mapped ahead of the parser); the spans move along.
TEST(BibParser, DenseInputGrowsStorage) {
  // Twenty entries of 20000 fields each, every value `<j>#x` with two pieces. They follow a
  // `@string` and one small entry.
  constexpr std::size_t kFields = 20000;
  std::string text = "@string{s=1#2}@misc{first,a=1}";
  for (int i = 0; i < 20; ++i) {
    text += "@misc{k" + std::to_string(i);
    for (std::size_t j = 0; j < kFields; ++j) text += ",a=" + std::to_string(j) + "#x";
    text += "}";
  }
  const RawBibliography raw = parse_ok(text);
  // The small `first` entry plus the twenty large ones.
  ASSERT_EQ(raw.entries.size(), 21u);
  EXPECT_EQ(raw.entries[0].fields[0].pieces()[0].text(), "1");
  // `1#2` joins to "12".
  EXPECT_EQ(value_text(raw.strings.at(0).pieces()), "12");
  for (std::size_t i = 1; i < raw.entries.size(); ++i) {
    const RawEntry& e = raw.entries[i];
    ASSERT_EQ(e.fields.size(), kFields);
    // A step of 499 samples about 41 fields per entry.
    for (std::size_t j = 0; j < e.fields.size(); j += 499) {
      EXPECT_EQ(value_text(e.fields[j].pieces()), std::to_string(j) + "x");
      // The value span covers the whole concatenation, `#` included, while the value text drops
      // it.
      EXPECT_EQ(slice(text, e.fields[j].value_span), std::to_string(j) + "#x");
    }
  }
}

// An entry may have a field of every name it has, in any ASCII case; many
// names it lacks are ruled out. An entry put together by hand rules out none.
TEST(BibParser, EntryKnowsWhichFieldNamesItMayHave) {
  // `Author` and `JOURNAL` are written in other cases, and `x` has an empty value.
  const RawBibliography raw =
      parse_ok("@article{k, Author = {A}, title = {T}, JOURNAL = {J}, year = 2020, x = {}}\n");
  ASSERT_EQ(raw.entries.size(), 1u);
  const RawEntry& entry = raw.entries[0];
  for (const char* name : {"author", "AUTHOR", "Title", "journal", "Year", "x", "X"}) {
    // Every name the entry has must be accepted in any ASCII case, so a no is never wrong for a
    // present name.
    EXPECT_TRUE(entry.may_have_field(name)) << name;
  }
  int ruled_out = 0;
  for (const char* name : {"doi", "url", "pages", "volume", "number", "month", "publisher",
                           "crossref", "eprint", "isbn", "issn", "note", "booktitle"}) {
    ruled_out += entry.may_have_field(name) ? 0 : 1;
  }
  // Only at least 8 of these 13 absent names must be ruled out, so a yes for an absent name is
  // allowed.
  EXPECT_GE(ruled_out, 8);
  // A default-built entry carries no information about its names and answers yes.
  EXPECT_TRUE(RawEntry{}.may_have_field("doi"));
}

// Parsing into a bibliography that held another text reuses its storage
// (when large enough) and gives what a fresh parse gives; a text that does
// not parse gives the same error.
TEST(BibParser, ParseIntoReusesStorage) {
  // 2000 entries of three fields each: far more field storage than the second text needs.
  std::string first;
  for (int i = 0; i < 2000; ++i) {
    first += "@misc{k" + std::to_string(i) + ", a = {x} # y, b = 2, c = \"z\"}\n";
  }
  RawBibliography reused = parse_ok(first);
  // The storage address is kept so that a reuse without reallocation can be checked after the
  // second parse.
  const RawField* storage = reused.field_storage.data();
  const std::string second = "@string{s = {v}}\n@book{b, title = {T} # s}\n@misc{m,}\n";
  ASSERT_TRUE(parse_bibliography_into(second, reused).has_value());
  // The same address means the second parse filled the old storage rather than allocating new
  // storage.
  EXPECT_EQ(reused.field_storage.data(), storage);
  const RawBibliography fresh = parse_ok(second);
  ASSERT_EQ(reused.entries.size(), fresh.entries.size());
  // Only the second text's one definition remains; the first text held none, and reuse must not
  // keep stale ones.
  ASSERT_EQ(reused.strings.size(), 1u);
  EXPECT_EQ(reused.strings[0].name, "s");
  for (std::size_t i = 0; i < fresh.entries.size(); ++i) {
    EXPECT_EQ(reused.entries[i].span, fresh.entries[i].span);
    EXPECT_EQ(reused.entries[i].key, fresh.entries[i].key);
    ASSERT_EQ(reused.entries[i].fields.size(), fresh.entries[i].fields.size());
    for (std::size_t j = 0; j < fresh.entries[i].fields.size(); ++j) {
      EXPECT_EQ(reused.entries[i].fields[j].value_span, fresh.entries[i].fields[j].value_span);
      EXPECT_EQ(value_text(reused.entries[i].fields[j].pieces()),
                value_text(fresh.entries[i].fields[j].pieces()));
    }
  }
  // A failing parse into reused storage gives the same message as a fresh parse of the same text.
  const auto broken = parse_bibliography_into("@misc{a, b = {", reused);
  ASSERT_FALSE(broken.has_value());
  EXPECT_EQ(broken.error().message, parse_bibliography("@misc{a, b = {").error().message);
}

// Deep nesting is handled without recursion.
TEST(BibParser, DeeplyNestedBraces) {
  // 200000 opening braces followed by 200000 closing ones form one value nested 200000 levels
  // deep.
  std::string value(200000, '{');
  value += std::string(200000, '}');
  const std::string text = "@misc{k, a = " + value + "}";
  const RawBibliography raw = parse_ok(text);
  ASSERT_EQ(raw.entries.size(), 1u);
  // The value span covers all 400000 braces.
  EXPECT_EQ(raw.entries[0].fields[0].value_span.size(), value.size());
}

// --- resolved view -------------------------------------------------------

std::vector<std::string> values_of(std::string_view text, std::string_view field) {
  const RawBibliography raw = parse_ok(text);
  const auto resolved = resolve_bibliography(text, raw);
  if (!resolved) {
    ADD_FAILURE() << resolved.error().message;
    return {};
  }
  std::vector<std::string> values;
  for (const ResolvedEntry& e : resolved->entries) {
    const auto v = e.field(field);
    values.emplace_back(v ? *v : "<none>");
  }
  return values;
}

// Abbreviations expand in source order, ignoring case; the months are
// predefined and can be redefined.
TEST(BibResolve, ExpandsAbbreviations) {
  struct Case {
    const char* name;
    std::string_view source;
    std::vector<std::string> values;  // of field t, per entry
  };
  // `b` expands to "AB", so `b # a` gives "ABA". Literal text keeps its inner braces, newline and
  // spaces, and the bare `2020` is joined without a space.
  const Case cases[] = {
      {"month macros",
       "@misc{k, t = jan # \"~\" # DEC # { } # Sep}",
       {"January~December September"}},
      {"nested @string", "@string{a = \"A\"}\n@string{b = a # {B}}\n@misc{k, t = b # a}", {"ABA"}},
      {"case of names ignored", "@STRING{Acm = \"ACM\"}\n@misc{k, T = aCM}", {"ACM"}},
      {"redefinition applies from there on",
       "@string{a = \"1\"}\n@misc{k1, t = a}\n@string{A = \"2\"}\n@misc{k2, t = a}",
       {"1", "2"}},
      {"months redefined",
       "@string{jan = \"styczeń\", feb = {luty}}\n@misc{k, t = jan # feb}",
       {"styczeńluty"}},
      {"literal text kept as written",
       "@misc{k, t = {A {B}\n  c} # \" d\" # 2020}",
       {"A {B}\n  c d2020"}},
      {"missing field", "@misc{k, other = 1}", {"<none>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(values_of(c.source, "t"), c.values);
  }
}

// With two fields that differ only in case, lookup returns the first. The resolved entry keeps a
// pointer to its raw entry and keeps both fields in order.
TEST(BibResolve, FieldLookupTakesFirstIgnoringCase) {
  const std::string_view text = "@misc{k, Title = {one}, title = {two}}";
  const RawBibliography raw = parse_ok(text);
  const auto resolved = resolve_bibliography(text, raw);
  ASSERT_TRUE(resolved.has_value());
  ASSERT_EQ(resolved->entries.size(), 1u);
  EXPECT_EQ(resolved->entries[0].raw, &raw.entries[0]);
  EXPECT_EQ(resolved->entries[0].field("TITLE"), "one");
  ASSERT_EQ(resolved->entries[0].fields.size(), 2u);
  EXPECT_EQ(resolved->entries[0].fields[1].value, "two");
}

TEST(BibResolve, Errors) {
  struct Case {
    const char* name;
    std::string_view source;
    std::string_view message;
    std::string_view range;
  };
  // A name defined only later is unknown where it is used. A `@string` after the last entry is
  // still resolved, so its undefined `y` is an error. A duplicate key's range is the whole second
  // entry with that key.
  const Case cases[] = {
      {"undefined abbreviation", "@misc{k, t = {a} # undefined}", "unknown abbreviation undefined",
       "undefined"},
      {"defined only later", "@misc{k, t = later}\n@string{later = {x}}",
       "unknown abbreviation later", "later"},
      {"undefined inside @string after the last entry", "@misc{k,}\n@string{x = y}",
       "unknown abbreviation y", "y"},
      {"duplicate key", "@misc{k, a = 1}\n@book{other,}\n@article{k,\n b = 2}", "duplicate key k",
       "@article{k,\n b = 2}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RawBibliography raw = parse_ok(c.source);
    const auto resolved = resolve_bibliography(c.source, raw);
    ASSERT_FALSE(resolved.has_value());
    EXPECT_EQ(resolved.error().message, c.message);
    EXPECT_EQ(slice(c.source, resolved.error().span), c.range);
  }
  // `resolve` appends the range to the message. The second entry starts after the nine bytes of
  // the first entry and its newline, at offset 10, and ends at 19.
  const std::string_view text = "@misc{k,}\n@misc{k,}";
  const RawBibliography raw = parse_ok(text);
  const auto resolved = resolve(text, raw);
  ASSERT_FALSE(resolved.has_value());
  EXPECT_EQ(resolved.error().message, "duplicate key k: 10-19");
}

// Keys are compared exactly, and entries without a key never clash.
TEST(BibResolve, KeysThatAreNotDuplicates) {
  // `Key` and `key` differ only in case and are both kept; the two keyless entries do not count as
  // duplicates.
  const std::string_view text = "@misc{Key,}\n@misc{key,}\n@misc{,}\n@misc{,}";
  const RawBibliography raw = parse_ok(text);
  const auto resolved = resolve_bibliography(text, raw);
  ASSERT_TRUE(resolved.has_value());
  EXPECT_EQ(resolved->entries.size(), 4u);
}

}  // namespace
}  // namespace citeforge

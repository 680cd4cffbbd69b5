// The parser on real bibliographies written by other programs and people.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

#include "base/utils.hpp"
#include "io/bib_parser.hpp"
#include "io/bib_reader.hpp"
#include "test_support.hpp"

namespace citeforge {
namespace {

// Files that are not UTF-8 on purpose: they must fail when read.
const std::set<std::string> kNotUtf8 = {
    "JabRef__jabref__encoding-utf-16BE-with-header.bib",
    "JabRef__jabref__encoding-windows-1252-with-header.bib",
    "plk__biber__encoding1.bib",
    "sciunto-org__python-bibtexparser__gbk_test.bib",
};

// A value opened by "\{" (a literal brace in TeX, but an opening brace to
// BibTeX and biber alike) never closes, so the file ends inside it.
constexpr std::string_view kRunawayValueFile =
    "retorquere__zotero-better-bibtex__import-873-paren-entries.bib";

// Reads a corpus file by name. On a read error it records a non-fatal failure and returns an empty
// string, so the test is already marked failed while the caller goes on.
std::string read_corpus(std::string_view name) {
  const auto text = read_bib_file(std::filesystem::path(CITEFORGE_CORPUS_DIR) / name);
  if (!text) {
    ADD_FAILURE() << name << ": " << text.error().message;
    return {};
  }
  return *text;
}

::testing::AssertionResult inside(std::string_view text, Span outer, Span inner,
                                  std::string_view what) {
  // Spans are half-open byte ranges. inner must not be inverted and must lie within outer: inner
  // [5,9) in outer [0,9) passes, and [5,10) fails.
  if (inner.start > inner.end || inner.start < outer.start || inner.end > outer.end) {
    return ::testing::AssertionFailure() << what << " [" << inner.start << "," << inner.end
                                         << ") outside [" << outer.start << "," << outer.end << ")";
  }
  // Offsets count bytes of UTF-8 text, so an end falling between the bytes of a multibyte
  // character would cut it when sliced; both ends are checked.
  if (!is_char_boundary(text, inner.start) || !is_char_boundary(text, inner.end)) {
    return ::testing::AssertionFailure() << what << " at " << inner.start << " splits a character";
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult no_outer_space(std::string_view text, Span span, std::string_view what) {
  // An empty span has no first or last byte and passes; otherwise neither end byte may be ASCII
  // white space.
  if (!span.empty() && (is_ascii_space(text[span.start]) || is_ascii_space(text[span.end - 1]))) {
    return ::testing::AssertionFailure() << what << " at " << span.start << " has outer space";
  }
  return ::testing::AssertionSuccess();
}

// Checks a value's span against its pieces: the pieces lie inside, in order,
// and the span begins and ends with a piece (plus its delimiters).
::testing::AssertionResult value_ok(std::string_view text, Span value,
                                    std::span<const ValuePiece> pieces) {
  // A value without pieces fails at once; the front and back reads below need at least one piece.
  if (pieces.empty())
    return ::testing::AssertionFailure() << "value without pieces at " << value.start;
  if (auto r = no_outer_space(text, value, "value"); !r) return r;
  // cursor is the end of the previous piece, and each piece must start at or after it. Pieces may
  // touch but may not overlap or go backward.
  std::uint32_t cursor = value.start;
  for (const ValuePiece& piece : pieces) {
    // span_in gives the offsets of the piece's text within text, so pieces are compared by
    // position.
    const Span span = span_in(text, piece.text());
    if (auto r = inside(text, value, span, "piece"); !r) return r;
    if (span.start < cursor) return ::testing::AssertionFailure() << "pieces out of order";
    cursor = span.end;
  }
  const char first = text[value.start];
  const char last = text[value.end - 1];
  const Span first_piece = span_in(text, pieces.front().text());
  const Span last_piece = span_in(text, pieces.back().text());
  // A braced or quoted value must have its first piece start one byte past the delimiter. For
  // example, {ab} at [10,14) needs a first piece starting at 11 and a last piece ending at 13. A
  // bare value such as a number must coincide with its pieces exactly.
  const bool starts = (first == '{' || first == '"') ? first_piece.start == value.start + 1
                                                     : first_piece.start == value.start;
  const bool ends =
      (last == '}' || last == '"') ? last_piece.end + 1 == value.end : last_piece.end == value.end;
  if (!starts || !ends) {
    return ::testing::AssertionFailure()
           << "value at " << value.start << " does not match its pieces";
  }
  return ::testing::AssertionSuccess();
}

// The span invariants every consumer relies on.
::testing::AssertionResult spans_ok(std::string_view text, const RawBibliography& raw) {
  const Span all{0, static_cast<std::uint32_t>(text.size())};
  // Entries must come in text order. The next entry may begin where the previous one ended but not
  // before.
  std::uint32_t previous_end = 0;
  for (const RawEntry& e : raw.entries) {
    if (e.span.start < previous_end) return ::testing::AssertionFailure() << "entries overlap";
    if (auto r = inside(text, all, e.span, "entry"); !r) return r;
    // An entry runs from its '@' through its closing brace or parenthesis, so it is at least two
    // bytes long.
    if (e.span.size() < 2 || text[e.span.start] != '@' ||
        (text[e.span.end - 1] != '}' && text[e.span.end - 1] != ')')) {
      return ::testing::AssertionFailure() << "entry at " << e.span.start << " is not delimited";
    }
    if (auto r = inside(text, e.span, e.kind_span, "kind"); !r) return r;
    if (auto r = inside(text, e.span, e.key_span, "key"); !r) return r;
    // The kind must be non-empty, kind and key must equal the text their spans select, and the key
    // must come after the kind.
    if (e.kind.empty() || e.kind != text.substr(e.kind_span.start, e.kind_span.size()) ||
        e.key != text.substr(e.key_span.start, e.key_span.size()) ||
        e.key_span.start < e.kind_span.end) {
      return ::testing::AssertionFailure() << "kind or key of entry at " << e.span.start;
    }
    // Fields must follow the key and each other. cursor starts at the key's end and moves to the
    // end of each value.
    std::uint32_t cursor = e.key_span.end;
    for (const RawField& f : e.fields) {
      if (auto r = inside(text, e.span, f.name_span(), "field name"); !r) return r;
      if (auto r = inside(text, e.span, f.value_span, "value"); !r) return r;
      // A value must start at or after its field name ends, and the name must be non-empty and
      // equal the text of its span.
      if (f.name_span().start < cursor || f.value_span.start < f.name_span().end ||
          f.name.empty() || f.name != text.substr(f.name_span().start, f.name_span().size())) {
        return ::testing::AssertionFailure() << "field at " << f.name_span().start;
      }
      if (auto r = value_ok(text, f.value_span, f.pieces()); !r) return r;
      cursor = f.value_span.end;
    }
    previous_end = e.span.end;
  }
  // @string definitions are checked against the whole text rather than against the entries, and
  // their values by the same piece rules.
  for (const RawStringDef& d : raw.strings) {
    if (auto r = inside(text, all, d.span, "@string"); !r) return r;
    if (auto r = inside(text, d.span, d.name_span, "@string name"); !r) return r;
    if (auto r = inside(text, d.span, d.value_span, "@string value"); !r) return r;
    if (auto r = value_ok(text, d.value_span, d.pieces()); !r) return r;
  }
  return ::testing::AssertionSuccess();
}

// Every UTF-8 file of the corpus parses (but the one with a runaway value)
// and satisfies the span invariants; the others fail when read.
TEST(CorpusParse, EveryFile) {
  const auto files = testing::corpus_files();
  // A lower bound, so a missing corpus directory cannot pass with nothing checked.
  ASSERT_GE(files.size(), 40u);
  std::size_t parsed = 0;
  for (const auto& path : files) {
    const std::string name = path.filename().string();
    SCOPED_TRACE(name);
    const auto text = read_bib_file(path);
    // The files listed as not UTF-8 must be rejected while being read, with this message, and
    // never reach the parser.
    if (kNotUtf8.contains(name)) {
      ASSERT_FALSE(text.has_value());
      EXPECT_EQ(text.error().message, "stream did not contain valid UTF-8");
      continue;
    }
    ASSERT_TRUE(text.has_value()) << text.error().message;
    auto raw = parse_bibliography(*text);
    // The single file expected to fail parsing. The error span must start at the runaway value and
    // reach the end of the text, where the parser gave up.
    if (name == kRunawayValueFile) {
      ASSERT_FALSE(raw.has_value());
      EXPECT_EQ(raw.error().message, "unexpected end of file");
      EXPECT_TRUE(text->substr(raw.error().span.start).starts_with("{Sylvie Thi\\{'ebaux"));
      EXPECT_EQ(raw.error().span.end, text->size());
      continue;
    }
    ASSERT_TRUE(raw.has_value()) << raw.error().message << " at " << raw.error().span.start;
    EXPECT_TRUE(spans_ok(*text, *raw));
    ++parsed;
  }
  // Every remaining file must have parsed. The count also fails if a name listed above is absent
  // from the corpus, since the subtraction assumes all of them were met.
  EXPECT_EQ(parsed, files.size() - kNotUtf8.size() - 1);
}

// Files whose shape is known: counts of entries and definitions, commented-out
// entries, and the resolution of abbreviations defined in another file.
TEST(CorpusParse, KnownShapes) {
  struct Case {
    const char* name;
    std::size_t entries;
    std::size_t strings;
  };
  const Case cases[] = {
      {"amirsojoodi__IEEE-Conf-Template__IEEEabrv.bib", 0, 370},
      {"plk__biber__definitions.bib", 0, 635},
      {"piotrek-szczygiel__bibtex-parser__xampl-variant.bib", 36, 15},
      {"plk__biber__names.bib", 38, 0},  // entries commented out with % are text
      {"plk__biber__tugboat.bib", 3644, 3},
      {"petsc__petsc__petsc.bib", 3994, 0},
      {"sciunto-org__python-bibtexparser__multiline_comments.bib", 0, 0},
      {"sciunto-org__python-bibtexparser__features.bib", 1, 3},
  };
  // Only parse_bibliography runs here, so the counts are raw entries and @string definitions
  // before any resolution.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = read_corpus(c.name);
    const auto raw = parse_bibliography(text);
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(raw->entries.size(), c.entries);
    EXPECT_EQ(raw->strings.size(), c.strings);
  }
}

TEST(CorpusParse, Resolution) {
  struct Case {
    const char* name;
    // When error is empty, the case expects resolution to succeed; otherwise it must fail with
    // exactly this message.
    std::string_view error;  // empty when the file resolves
  };
  const Case cases[] = {
      // Abbreviations of IEEEabrv.bib, which is not loaded here.
      {"amirsojoodi__IEEE-Conf-Template__IEEEexample.bib", "unknown abbreviation IEEE_J_EDL"},
      {"plk__biber__examples.bib", "duplicate key tmn4"},
      {"plk__biber__papers.bib", "unknown abbreviation or"},
      // The entry commented out as "%@ARTICLE{10.1:18," is not a second 10.1:18.
      {"plk__biblatex-apa__biblatex-apa-test-references.bib", ""},
      {"piotrek-szczygiel__bibtex-parser__xampl-variant.bib", ""},
      {"plk__biber__tugboat.bib", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = read_corpus(c.name);
    const auto raw = parse_bibliography(text);
    ASSERT_TRUE(raw.has_value());
    // The cases expect resolve_bibliography to report an unknown abbreviation or a duplicate key,
    // and to succeed otherwise.
    const auto resolved = resolve_bibliography(text, *raw);
    if (c.error.empty()) {
      EXPECT_TRUE(resolved.has_value()) << resolved.error().message;
    } else {
      ASSERT_FALSE(resolved.has_value());
      EXPECT_EQ(resolved.error().message, c.error);
    }
  }
  // papers.bib resolves once definitions.bib comes first.
  const std::string both =
      read_corpus("plk__biber__definitions.bib") + read_corpus("plk__biber__papers.bib");
  // The two files are joined into one string, so a single text holds the definitions and the
  // entries that use them, and all spans index that text.
  const auto raw = parse_bibliography(both);
  ASSERT_TRUE(raw.has_value());
  const auto resolved = resolve_bibliography(both, *raw);
  ASSERT_TRUE(resolved.has_value()) << resolved.error().message;
  EXPECT_EQ(resolved->entries.size(), 2157u);
}

// The Polish month names of xampl's @string replace the predefined ones.
TEST(CorpusParse, RedefinedMonths) {
  const std::string text = read_corpus("piotrek-szczygiel__bibtex-parser__xampl-variant.bib");
  const auto raw = parse_bibliography(text);
  ASSERT_TRUE(raw.has_value());
  const auto resolved = resolve_bibliography(text, *raw);
  ASSERT_TRUE(resolved.has_value());
  // The entry is found by its raw key, reached through the resolved entry's raw member.
  const auto entry =
      std::find_if(resolved->entries.begin(), resolved->entries.end(),
                   [](const ResolvedEntry& e) { return e.raw->key == "article-full"; });
  ASSERT_NE(entry, resolved->entries.end());
  // field gives the resolved value, so the month abbreviation must come out as the file's own
  // @string definition.
  EXPECT_EQ(entry->field("month"), "lipiec");
}

}  // namespace
}  // namespace citeforge

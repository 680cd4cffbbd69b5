#include "io/convert.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/warning.hpp"
#include "io/bib_entries.hpp"
#include "io/bib_parser.hpp"
#include "io/bib_reader.hpp"
#include "io/csl_json.hpp"
#include "io/utils.hpp"
#include "io/io_support.hpp"
#include "test_support.hpp"
#include "text/plain_text.hpp"
#include "text/regex.hpp"
#include "text/tex.hpp"

namespace citeforge {
namespace {

using testing::convert_in;

namespace fs = std::filesystem;

constexpr const char* kBib =
    "// citeforge: [format]\n"
    "// keyword-case = \"Upper\"\n"
    "@Article{curie1903,\n"
    "  author = {Curie, Marie and Schr{\\\"o}dinger, Erwin},\n"
    "  title = {Radioactive {Substances}},\n"
    "  journal = {Nature},\n"
    "  year = 1903, month = mar,\n"
    "  pages = {1--10},\n"
    "}\n"
    "\n"
    "@string{x = {y}}\n"
    "@misc{second, date = {2020-05-07}}\n";

// Output format and dialect by extension and stem; a .bib output uses the
// base configuration's layout, never the input's directive block.
TEST(ConvertCommand, WritesEachFormat) {
  struct Case {
    const char* output;
    const char* expected;
  };
  const Case cases[] = {
      {"out.bib",
       "@article{curie1903,\n"
       "  author  = {Curie, Marie and Schr{\\\"o}dinger, Erwin},\n"
       "  title   = {Radioactive {Substances}},\n"
       "  journal = {Nature},\n"
       "  year    = {1903},\n"
       "  pages   = {1--10},\n"
       "  month   = mar,\n"
       "}\n"
       "\n"
       "@misc{second,\n"
       "  year  = {2020},\n"
       "  month = may,\n"
       "}\n"},
      {"out-biblatex.bib",
       "@article{curie1903,\n"
       "  author       = {Curie, Marie and Schrödinger, Erwin},\n"
       "  title        = {Radioactive {Substances}},\n"
       "  journaltitle = {Nature},\n"
       "  date         = {1903-03},\n"
       "  pages        = {1--10},\n"
       "}\n"
       "\n"
       "@misc{second,\n"
       "  date = {2020-05-07},\n"
       "}\n"},
      {"out.ris",
       "TY  - JOUR\n"
       "ID  - curie1903\n"
       "AU  - Curie, Marie\n"
       "AU  - Schrödinger, Erwin\n"
       "TI  - Radioactive {Substances}\n"
       "T2  - Nature\n"
       "PY  - 1903\n"
       "DA  - 1903/03\n"
       "SP  - 1\n"
       "EP  - 10\n"
       "ER  - \n"
       "\n"
       "TY  - GEN\n"
       "ID  - second\n"
       "PY  - 2020\n"
       "DA  - 2020/05/07\n"
       "ER  - \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    testing::TempDir dir;
    write_text(dir.path() / "refs.bib", kBib);
    const auto status = convert_in(dir.path(), "refs.bib", c.output);
    ASSERT_TRUE(status.has_value()) << status.error().message;
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(read_text(dir.path() / c.output), c.expected);
    EXPECT_EQ(dir.file_names(), (std::vector<std::string>{c.output, "refs.bib"}));
  }
}

TEST(ConvertCommand, WritesJsonArrayAndReadsItBack) {
  testing::TempDir dir;
  write_text(dir.path() / "refs.bib", kBib);
  ASSERT_TRUE(convert_in(dir.path(), "refs.bib", "out.json").has_value());
  const std::string json = read_text(dir.path() / "out.json");
  EXPECT_TRUE(
      json.starts_with("[\n  {\n    \"id\": \"curie1903\",\n    \"type\": \"article-journal\",\n"));
  EXPECT_TRUE(json.ends_with(
      "      \"date-parts\": [\n        [\n          2020,\n          5,\n          7\n"
      "        ]\n      ]\n    }\n  }\n]\n"))
      << json;

  ASSERT_TRUE(convert_in(dir.path(), "out.json", "back-biblatex.bib").has_value());
  EXPECT_EQ(read_text(dir.path() / "back-biblatex.bib"),
            "@article{curie1903,\n"
            "  author       = {Curie, Marie and Schrödinger, Erwin},\n"
            "  title        = {Radioactive Substances},\n"
            "  journaltitle = {Nature},\n"
            "  date         = {1903-03},\n"
            "  pages        = {1-10},\n"
            "}\n"
            "\n"
            "@misc{second,\n"
            "  date = {2020-05-07},\n"
            "}\n");
}

// An input without entries gives an empty list or an empty file.
TEST(ConvertCommand, WritesNoEntries) {
  testing::TempDir dir;
  write_text(dir.path() / "empty.bib", "% nothing here\n");
  for (const auto& [output, expected] :
       {std::pair{"a.json", "[]\n"}, {"a.ris", ""}, {"a.bib", ""}}) {
    SCOPED_TRACE(output);
    ASSERT_TRUE(convert_in(dir.path(), "empty.bib", output).has_value());
    EXPECT_EQ(read_text(dir.path() / output), expected);
  }
}

// The layout of .bib output comes from the nearest citeforge.toml.
TEST(ConvertCommand, LaysOutBibOutputByConfigFile) {
  testing::TempDir dir;
  write_text(dir.path() / "citeforge.toml",
             "[format]\nalign-values = false\nfield-order = \"Alphabetical\"\n");
  write_text(dir.path() / "in.ris",
             "TY  - BOOK\r\nTI  - T\r\nAU  - Doe, J.\r\nPY  - 2001\r\nER  - \r\n");
  ASSERT_TRUE(convert_in(dir.path(), "in.ris", "out.bib").has_value());
  EXPECT_EQ(read_text(dir.path() / "out.bib"),
            "@book{doe2001,\n  author = {Doe, J.},\n  title = {T},\n  year = {2001},\n}\n");
}

// Every failure leaves the output as it was and no temporary file behind.
TEST(ConvertCommand, FailsWithoutTouchingTheOutput) {
  struct Case {
    const char* input;
    const char* input_text;
    const char* output;
    const char* message;
  };
  const Case cases[] = {
      {"refs", "@misc{a,}", "out.json", "File has no extension to determine format."},
      {".bib", "@misc{a,}", "out.json", "File has no extension to determine format."},
      {"refs.bib", "@misc{a,}", "out", "File has no extension to determine format."},
      {"refs.txt", "@misc{a,}", "out.bib", "Unsupported file extension: txt"},
      {"refs.BIB", "@misc{a,}", "out.bib", "Unsupported file extension: BIB"},
      {"refs.bib", "@misc{a,}", "out.yaml", "Unsupported file extension: yaml"},
      {"refs.bib", "@misc{a,}", "out.", "Unsupported file extension: "},
      {"refs.json", "[{\"title\": \"x\"", "out.bib", "parse error at line 1"},
      {"refs.json", "[{\"volume\": 12}]", "out.bib",
       "invalid type for `volume` in entry 1: expected a string, found an integer"},
      {"refs.json", "{\"title\": \"x\"}", "out.bib",
       "invalid type: expected a list of CSL-JSON entries, found an object"},
      {"refs.json", "[{\"id\": \"a\", \"id\": \"b\"}]", "out.ris",
       "duplicate key `id` in a JSON object"},
      {"refs.bib", "@misc{a, title = {x}", "out.json", "unexpected end of file"},
      {"refs.ris", "TY  - \xC3(\nER  - \n", "out.bib", "stream did not contain valid UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " -> " + c.output);
    testing::TempDir dir;
    write_text(dir.path() / c.input, c.input_text);
    write_text(dir.path() / "out.json", "old");
    const auto before = dir.file_names();
    const auto status = convert_in(dir.path(), c.input, c.output);
    ASSERT_FALSE(status.has_value());
    EXPECT_TRUE(status.error().message.starts_with(c.message)) << status.error().message;
    EXPECT_EQ(dir.file_names(), before);
    EXPECT_EQ(read_text(dir.path() / "out.json"), "old");
  }
  testing::TempDir dir;
  const auto missing = convert_in(dir.path(), "missing.bib", "out.json");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message, "No such file or directory");
  EXPECT_TRUE(dir.file_names().empty());
}

// A directory that cannot be written to fails the write; the old output stays.
TEST(ConvertCommand, ReportsWriteFailures) {
  testing::TempDir dir;
  write_text(dir.path() / "refs.bib", kBib);
  const auto status = convert_in(dir.path(), "refs.bib", "no/such/dir/out.json");
  ASSERT_FALSE(status.has_value());
  EXPECT_EQ(status.error().message, "No such file or directory");
}

// Every type name of a dialect survives a .bib -> .bib conversion in that
// dialect, as does a name neither dialect knows, which warns once per file.
TEST(ConvertCommand, KeepsEveryTypeWithinADialect) {
  struct Case {
    const char* input;
    const char* output;
    std::vector<std::string> types;
  };
  const Case cases[] = {
      {"refs.bib",
       "out.bib",
       {"article", "book", "booklet", "conference", "inbook", "incollection", "inproceedings",
        "manual", "mastersthesis", "misc", "phdthesis", "proceedings", "techreport", "unpublished",
        "lecture", "lecture"}},
      {"refs-biblatex.bib",
       "out-biblatex.bib",
       {"article",        "book",
        "mvbook",         "inbook",
        "bookinbook",     "suppbook",
        "booklet",        "collection",
        "mvcollection",   "incollection",
        "suppcollection", "dataset",
        "manual",         "misc",
        "online",         "patent",
        "periodical",     "suppperiodical",
        "proceedings",    "mvproceedings",
        "inproceedings",  "reference",
        "mvreference",    "inreference",
        "report",         "set",
        "software",       "thesis",
        "unpublished",  // @xdata only lends its fields: not written

        "conference",     "electronic",
        "mastersthesis",  "phdthesis",
        "techreport",     "www",
        "artwork",        "audio",
        "bibnote",        "commentary",
        "image",          "jurisdiction",
        "legislation",    "legal",
        "letter",         "movie",
        "music",          "performance",
        "review",         "standard",
        "video",          "customa",
        "customf",        "lecture",
        "lecture"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::string input;
    for (std::size_t i = 0; i < c.types.size(); ++i) {
      // Written capitalised: type names are read in any case and written in
      // the configured one.
      std::string type = c.types[i];
      type[0] = static_cast<char>(type[0] - 'a' + 'A');
      input += "@" + type + "{k" + std::to_string(i) + ", title = {T}}\n";
    }
    testing::TempDir dir;
    write_text(dir.path() / c.input, input);
    std::string warnings;
    const WarningSink previous =
        set_warning_sink([&warnings](std::string_view text) { warnings += text; });
    const auto status = convert_in(dir.path(), c.input, c.output);
    set_warning_sink(previous);
    ASSERT_TRUE(status.has_value()) << status.error().message;
    EXPECT_EQ(warnings, "Don't know BibTeX type \"lecture\"\n");

    const std::string output = read_text(dir.path() / c.output);
    const auto raw = parse_raw(output);
    ASSERT_TRUE(raw.has_value()) << raw.error().message;
    std::vector<std::string> written;
    for (const RawEntry& entry : raw->entries) written.emplace_back(entry.kind);
    EXPECT_EQ(written, c.types);
  }
}

// Across dialects a type is written in the output's own names; BibLaTeX's
// online in a BibTeX file is no BibTeX type and becomes misc.
TEST(ConvertCommand, WritesTypesInTheOutputDialect) {
  struct Case {
    const char* input;
    const char* output;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"a-biblatex.bib", "b.bib", "@mvbook{k,}\n@report{r,}\n@online{o,}\n",
       "@book{k,\n}\n\n@techreport{r,\n}\n\n@misc{o,\n}\n"},
      {"a.bib", "b-biblatex.bib", "@phdthesis{k,}\n@techreport{r,}\n@online{o,}\n",
       "@thesis{k,\n}\n\n@report{r,\n}\n\n@misc{o,\n}\n"},
      {"a.bib", "b.bib", "@online{o,}\n", "@misc{o,\n}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " -> " + c.output);
    testing::TempDir dir;
    write_text(dir.path() / c.input, c.text);
    const WarningSink previous = set_warning_sink([](std::string_view) {});
    const auto status = convert_in(dir.path(), c.input, c.output);
    set_warning_sink(previous);
    ASSERT_TRUE(status.has_value()) << status.error().message;
    EXPECT_EQ(read_text(dir.path() / c.output), c.expected);
  }
}

// Names with a generational suffix, in either three-part order, and BibLaTeX's
// extended names: the .bib writers put the suffix in the middle, RIS last.
TEST(ConvertCommand, CarriesSuffixesAndExtendedNames) {
  constexpr const char* kInput =
      "@book{k, author = {King, Jr., Martin Luther AND Doe, John, Jr. and "
      "family=Hua, given=Linfu, prefix=van, useprefix=true}}\n";
  struct Case {
    const char* input;
    const char* output;
    const char* expected;
  };
  const Case cases[] = {
      {"in-biblatex.bib", "out.bib",
       "@book{k,\n  author = {King, Jr., Martin Luther and Doe, Jr., John and van Hua, "
       "Linfu},\n}\n"},
      {"in-biblatex.bib", "out-biblatex.bib",
       "@book{k,\n  author = {King, Jr., Martin Luther and Doe, Jr., John and van Hua, "
       "Linfu},\n}\n"},
      {"in-biblatex.bib", "out.ris",
       "TY  - BOOK\nID  - k\nAU  - King, Martin Luther, Jr.\nAU  - Doe, John, Jr.\n"
       "AU  - van Hua, Linfu\nER  - \n"},
      // Read as BibTeX, the extended name is an ordinary one.
      {"in.bib", "out.ris",
       "TY  - BOOK\nID  - k\nAU  - King, Martin Luther, Jr.\nAU  - Doe, John, Jr.\n"
       "AU  - family=Hua, given=Linfu, prefix=van, useprefix=true\nER  - \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " -> " + c.output);
    testing::TempDir dir;
    write_text(dir.path() / c.input, kInput);
    const auto status = convert_in(dir.path(), c.input, c.output);
    ASSERT_TRUE(status.has_value()) << status.error().message;
    EXPECT_EQ(read_text(dir.path() / c.output), c.expected);
  }
}

// ---------------------------------------------------------------------------
// Round trips over the corpus: .bib -> .json -> .bib and .bib -> .ris -> .bib
// keep every entry with what both formats can carry.

// White space collapsed and everything spelled as the BibTeX writer spells it,
// so that values compare alike after a trip through TeX.
std::string comparable(std::string_view text) {
  std::string collapsed;
  bool space = false;
  for (char c : trim_unicode(text)) {
    if (is_ascii_space(c)) {
      space = true;
      continue;
    }
    if (space) collapsed += ' ';
    space = false;
    collapsed += c;
  }
  return unicode_to_tex(collapsed);
}

// Page ranges: RIS keeps first and last page, so the separator is "-".
std::string comparable_pages(std::string_view text) {
  std::string out;
  for (char c : comparable(text)) {
    if (c == ' ' || (c == '-' && !out.empty() && out.back() == '-')) continue;
    out += c;
  }
  return out;
}

std::vector<std::string> values_of(const GenericEntry& entry,
                                   std::initializer_list<FieldKind> kinds) {
  std::vector<std::string> values;
  for (const auto& [key, value] : entry.fields) {
    if (std::find(kinds.begin(), kinds.end(), key.kind) != kinds.end()) values.push_back(value);
  }
  return values;
}

std::optional<std::string> last_of(const GenericEntry& entry,
                                   std::initializer_list<FieldKind> kinds) {
  const auto values = values_of(entry, kinds);
  if (values.empty()) return std::nullopt;
  return values.back();
}

std::optional<std::string> first_of(const GenericEntry& entry, FieldKind kind) {
  const auto value = entry.field(kind);
  if (!value) return std::nullopt;
  return std::string(*value);
}

// The year the writers put out: the date's when the date field has one,
// otherwise the last year field.
std::optional<std::string> written_year(const GenericEntry& entry) {
  if (date_field_has_year(entry)) return entry.date->year;
  return last_of(entry, {FieldKind::Year});
}

// Names as "family | given"; through CSL-JSON, whose names are plain text,
// without their braces and TeX.
std::vector<std::string> name_parts(FileFormat via, const std::vector<PersonName>& names) {
  const auto part = [via](std::string_view text) {
    return comparable(via == FileFormat::CslJson ? tex_to_plain_text(text) : std::string(text));
  };
  std::vector<std::string> parts;
  for (const PersonName& name : names) {
    parts.push_back(part(name.family) + " | " + part(name.given.value_or("")));
  }
  return parts;
}

// RIS reads a name as TeX once more, so TeX left over from the first reading
// (an accent before a command, as in {\'\i}) is converted a second time.
bool has_tex_left(const std::vector<PersonName>& names) {
  return std::any_of(names.begin(), names.end(), [](const PersonName& name) {
    return name.family.find('\\') != std::string::npos ||
           name.given.value_or("").find('\\') != std::string::npos;
  });
}

// A name part holding the word "and" (from a source such as "Brown, and
// Terry") is cut there when read back: a .bib name list cannot carry it.
bool has_and_word(const std::vector<PersonName>& names) {
  static const Regex kAnd(R"((^|\s)and(\s|$))");
  for (const PersonName& name : names) {
    if (RE2::PartialMatch(name.family, *kAnd) ||
        RE2::PartialMatch(name.given.value_or(""), *kAnd)) {
      return true;
    }
  }
  return false;
}

// What survives one trip, as comparable texts; `via` is the middle format.
struct Carried {
  std::optional<EntryType> type;
  std::optional<std::string> key;
  std::optional<std::string> title;
  std::vector<std::string> authors;
  std::optional<std::string> year;
  std::vector<std::string> containers;
  std::optional<std::string> volume;
  std::optional<std::string> pages;
  std::optional<std::string> doi;
  friend bool operator==(const Carried&, const Carried&) = default;
};

std::string describe(const Carried& c) {
  std::string out = "type " + (c.type ? std::to_string(static_cast<int>(*c.type)) : "-") +
                    ", key " + c.key.value_or("-") + ", title " + c.title.value_or("-") +
                    ", year " + c.year.value_or("-") + ", volume " + c.volume.value_or("-") +
                    ", pages " + c.pages.value_or("-") + ", doi " + c.doi.value_or("-") +
                    ", authors [";
  for (const auto& a : c.authors) out += a + "; ";
  out += "], containers [";
  for (const auto& a : c.containers) out += a + "; ";
  return out + "]";
}

std::optional<std::string> comparable_opt(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  return comparable(*value);
}

// The entry type after a trip through CSL-JSON or RIS and back to BibTeX.
std::optional<EntryType> type_after(FileFormat via, std::optional<EntryType> type) {
  if (!type || type == EntryType::Misc) return EntryType::Misc;
  switch (*type) {
    case EntryType::MastersThesis:
    case EntryType::Thesis:
      return EntryType::PhdThesis;
    case EntryType::InCollection:
      return EntryType::InBook;
    case EntryType::Proceedings:
      return via == FileFormat::CslJson ? EntryType::Book : EntryType::InProceedings;
    default:
      return type;
  }
}

// What the original entry should come back with.
Carried expected_after(FileFormat via, const GenericEntry& e) {
  Carried c;
  c.type = type_after(via, e.entry_type);
  c.authors = name_parts(via, e.authors);
  c.key = e.key;
  if (via == FileFormat::CslJson) {
    // One value per member, the last field of each kind, as plain text.
    const auto plain = [&e](FieldKind kind) -> std::optional<std::string> {
      const auto value = last_of(e, {kind});
      if (!value) return std::nullopt;
      return comparable(tex_to_plain_text(*value));
    };
    c.title = plain(FieldKind::Title);
    if (const auto subtitle = plain(FieldKind::Subtitle)) {
      c.title = c.title ? *c.title + ": " + *subtitle : *subtitle;
    }
    // The journal of an article, the book title of anything else that has
    // one; the series beside it.
    const auto journal = plain(FieldKind::JournalTitle);
    const auto book = plain(FieldKind::BookTitle);
    const bool journal_first = e.entry_type == EntryType::Article || !book;
    const auto container = journal_first ? (journal ? journal : book) : book;
    if (container) c.containers.push_back(*container);
    if (const auto series = plain(FieldKind::Series)) c.containers.push_back(*series);
    c.volume = plain(FieldKind::Volume);
    if (const auto pages = last_of(e, {FieldKind::Pages})) {
      c.pages = comparable_pages(tex_to_plain_text(comparable_pages(*pages)));
    }
    c.doi = comparable_opt(last_of(e, {FieldKind::Doi}));
    // Dates are numbers in CSL-JSON.
    const auto csl = to_csl_entry(e);
    if (csl.issued) c.year = std::to_string(csl.issued->date_parts[0][0]);
  } else {
    c.title = comparable_opt(first_of(e, FieldKind::Title));
    if (const auto subtitle = first_of(e, FieldKind::Subtitle)) {
      c.title = c.title ? *c.title + ": " + comparable(*subtitle) : comparable(*subtitle);
    }
    for (const auto& v :
         values_of(e, {FieldKind::JournalTitle, FieldKind::BookTitle, FieldKind::Series})) {
      c.containers.push_back(comparable(v));
    }
    c.volume = comparable_opt(first_of(e, FieldKind::Volume));
    // RIS keeps one page range, the last one, as first and last page.
    const auto pages = last_of(e, {FieldKind::Pages});
    if (pages) {
      std::string range = comparable_pages(*pages);
      while (range.ends_with('-')) range.pop_back();
      if (!range.empty()) c.pages = range;
    }
    c.doi = comparable_opt(first_of(e, FieldKind::Doi));
    c.year = comparable_opt(written_year(e));
  }
  std::sort(c.containers.begin(), c.containers.end());
  return c;
}

// What came back.
Carried actual_after(FileFormat via, const GenericEntry& e) {
  Carried c;
  c.type = e.entry_type;
  c.authors = name_parts(via, e.authors);
  c.key = e.key;
  c.title = comparable_opt(first_of(e, FieldKind::Title));
  for (const auto& v :
       values_of(e, {FieldKind::JournalTitle, FieldKind::BookTitle, FieldKind::Series})) {
    c.containers.push_back(comparable(v));
  }
  std::sort(c.containers.begin(), c.containers.end());
  c.volume = comparable_opt(first_of(e, FieldKind::Volume));
  const auto pages = first_of(e, FieldKind::Pages);
  if (pages) c.pages = comparable_pages(*pages);
  c.doi = comparable_opt(first_of(e, FieldKind::Doi));
  c.year = comparable_opt(first_of(e, FieldKind::Year));
  return c;
}

std::vector<GenericEntry> read_entries(const fs::path& path) {
  const auto text = read_bib_file(path);
  EXPECT_TRUE(text.has_value()) << path;
  if (!text) return {};
  const auto raw = parse_raw(*text);
  EXPECT_TRUE(raw.has_value()) << path << ": " << raw.error().message;
  if (!raw) return {};
  std::vector<GenericEntry> entries;
  BibEntryReader reader(*text, *raw);
  for (std::size_t i = 0; i < raw->entries.size(); ++i) {
    if (auto entry = reader.read(i)) entries.push_back(std::move(*entry));
  }
  return entries;
}

TEST(ConvertCommand, RoundTripsTheCorpus) {
  std::size_t files = 0;
  std::size_t entries = 0;
  for (const fs::path& source : testing::corpus_files()) {
    // Files that are not UTF-8 or do not parse cannot be converted at all.
    const auto text = read_bib_file(source);
    if (!text || !parse_raw(*text)) continue;
    ++files;
    const std::vector<GenericEntry> original = read_entries(source);
    for (const FileFormat via : {FileFormat::CslJson, FileFormat::Ris}) {
      const char* middle = via == FileFormat::CslJson ? "middle.json" : "middle.ris";
      SCOPED_TRACE(source.filename().string() + " via " + middle);
      testing::TempDir dir;
      fs::copy_file(source, dir.path() / "in.bib");
      ASSERT_TRUE(convert_in(dir.path(), "in.bib", middle).has_value());
      const auto back = convert_in(dir.path(), middle, "back.bib");
      ASSERT_TRUE(back.has_value()) << back.error().message;
      const std::vector<GenericEntry> result = read_entries(dir.path() / "back.bib");
      ASSERT_EQ(result.size(), original.size());
      int reported = 0;
      for (std::size_t i = 0; i < original.size(); ++i) {
        Carried expected = expected_after(via, original[i]);
        Carried actual = actual_after(via, result[i]);
        if (has_and_word(original[i].authors) ||
            (via == FileFormat::Ris && has_tex_left(original[i].authors))) {
          expected.authors = actual.authors = {};
        }
        // A key a .bib file cannot hold is written as another one.
        const std::string& key = original[i].key.value_or("");
        if (key.empty() || key.find_first_of(" \t\n,{}") != std::string::npos) {
          expected.key.reset();
          actual.key.reset();
        }
        // RIS dates are year/month/day: an empty year or a range such as
        // "/2004" does not come back as the year.
        if (via == FileFormat::Ris && expected.year &&
            (expected.year->empty() || expected.year->find('/') != std::string::npos)) {
          expected.year = actual.year = std::nullopt;
        }
        if (expected != actual && reported++ < 5) {
          ADD_FAILURE() << "entry " << i << " (" << original[i].key.value_or("") << ")\n  expected "
                        << describe(expected) << "\n  actual   " << describe(actual);
        }
      }
    }
    entries += original.size();
  }
  // The corpus is mostly convertible; a reader regression must not hide here.
  EXPECT_GE(files, 40u);
  EXPECT_GE(entries, 5000u);
}

}  // namespace
}  // namespace citeforge

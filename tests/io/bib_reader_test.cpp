/*
 * Exercises the reading side of the bib input layer. read_bib_file hands back a file's bytes or a
 * failure whose message the cases compare exactly. dialect_of_path and dialect_of_text choose
 * between BibTeX and BibLaTeX, while read_directive_block and has_directive find the comment block
 * of settings. is_skipped reads a parsed entry's skip field, brace_structure builds a tree of
 * brace groups with byte offsets, and generic_from_raw converts raw entries under one BibReadState
 * per file. Most tests are tables of cases run in a loop, with SCOPED_TRACE naming the failing
 * case.
 */
#include "io/bib_reader.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/warning.hpp"
#include "test_support.hpp"

namespace citeforge {
namespace {

using testing::TempDir;

TEST(ReadBibFile, ReadsTheBytesUnchanged) {
  TempDir dir;
  // The text mixes escaped multi-byte sequences with CR LF line ends, so the equality below shows
  // that the reader neither converts line ends nor drops any leading bytes.
  const std::string text = "\xEF\xBB\xBF@misc{k,\r\n title = {Caf\xC3\xA9}}\r\n";
  write_text(dir.path() / "a.bib", text);
  const auto read = read_bib_file(dir.path() / "a.bib");
  // ASSERT rather than EXPECT, because dereferencing a failed result below would be invalid; the
  // streamed message shows why the read failed.
  ASSERT_TRUE(read.has_value()) << read.error().message;
  EXPECT_EQ(*read, text);
}

// Unreadable and non-UTF-8 files fail with the system's or the decoder's
// description.
TEST(ReadBibFile, Failures) {
  TempDir dir;
  write_text(dir.path() / "latin1.bib", "@misc{k, title = {Caf\xE9}}");
  write_text(dir.path() / "truncated.bib", "@misc{k, title = {\xE2\x82}}");
  struct Case {
    const char* name;
    std::filesystem::path path;
    std::string_view message;
  };
  // Messages are compared whole, so the operating system's text for an open failure must reach the
  // caller unaltered; passing the temporary directory itself produces the "Is a directory" case.
  const Case cases[] = {
      {"missing file", dir.path() / "missing.bib", "No such file or directory"},
      {"directory", dir.path(), "Is a directory"},
      {"Latin-1 byte", dir.path() / "latin1.bib", "stream did not contain valid UTF-8"},
      {"truncated character", dir.path() / "truncated.bib", "stream did not contain valid UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = read_bib_file(c.path);
    // Stops this case before read.error() would be compared on a successful result.
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().message, c.message);
  }
}

// Large files are read and checked in parts, one per core: the bytes come
// back whole wherever a character falls against the parts' bounds, and a bad
// byte in any part is found.
TEST(ReadBibFile, LargeFilesInParts) {
  TempDir dir;
  // 20 shifted left by 20 is 20 × 1,048,576 = 20,971,520 bytes; the loop below overshoots this by
  // less than one record.
  constexpr std::size_t kSize = std::size_t{20} << 20;
  std::string text;
  text.reserve(kSize + 8);
  // Only whole records are appended, and each carries escaped multi-byte sequences, so across so
  // many records the parts' bounds are bound to fall inside some character.
  while (text.size() < kSize)
    text += "@misc{k, title = {Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80}}\n";
  write_text(dir.path() / "big.bib", text);
  const auto read = read_bib_file(dir.path() / "big.bib");
  ASSERT_TRUE(read.has_value()) << read.error().message;
  // EXPECT_TRUE on == rather than EXPECT_EQ, so that a mismatch does not print two strings of some
  // 20 MiB each.
  EXPECT_TRUE(*read == text);

  // The bad byte goes in early, midway (about byte 10,485,760) and 3 bytes before the end, so the
  // first part, a middle part and the last part are each checked, however many parts the reader
  // forms.
  for (const std::size_t at : {std::size_t{5}, text.size() / 2, text.size() - 3}) {
    SCOPED_TRACE(at);
    std::string bad = text;
    // UTF-8 never allows this byte anywhere, so the check must fail wherever it lands, even in
    // place of a continuation byte.
    bad[at] = '\xFF';
    // The same path is rewritten on every pass, replacing the previous bad file.
    write_text(dir.path() / "bad.bib", bad);
    const auto refused = read_bib_file(dir.path() / "bad.bib");
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message, "stream did not contain valid UTF-8");
  }
}

// A file beyond 4 GiB is refused before anything is read (a sparse file
// keeps the test cheap).
TEST(ReadBibFile, RefusesFilesOverFourGiB) {
  TempDir dir;
  const auto path = dir.path() / "huge.bib";
  // The file is made with raw POSIX calls because ftruncate can set its size without writing any
  // data.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  // One byte past kMaxSourceSize is the smallest size that must be refused; on file systems with
  // sparse files, no data blocks are written for it.
  const bool sized = ::ftruncate(fd, static_cast<off_t>(kMaxSourceSize) + 1) == 0;
  ::close(fd);
  // A file system that cannot grow the file marks the test as skipped instead of failed.
  if (!sized) GTEST_SKIP() << "file system cannot hold a sparse 4 GiB file";
  const auto read = read_bib_file(path);
  ASSERT_FALSE(read.has_value());
  // Only the phrase is required, so the message may also carry the path or the size.
  EXPECT_NE(read.error().message.find("larger than 4 GiB"), std::string::npos);
}

TEST(Dialect, FromPath) {
  struct Case {
    const char* path;
    Dialect dialect;
  };
  // In these cases, BibLaTeX is chosen only when the file name without its last extension ends in
  // a lower-case "-biblatex" after other text. A bare "biblatex.bib", a different case, an inner
  // extension, or the suffix on the folder all give BibTeX.
  const Case cases[] = {
      {"refs-biblatex.bib", Dialect::BibLaTeX},
      {"dir/refs-biblatex.bib", Dialect::BibLaTeX},
      {"refs-biblatex", Dialect::BibLaTeX},
      {"refs.biblatex.bib", Dialect::BibTeX},
      {"refs.bib", Dialect::BibTeX},
      {"refs-BibLaTeX.bib", Dialect::BibTeX},
      {"refs-biblatex.x.bib", Dialect::BibTeX},
      {"biblatex.bib", Dialect::BibTeX},
      {"dir-biblatex/refs.bib", Dialect::BibTeX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(dialect_of_path(c.path), c.dialect);
  }
}

TEST(Dialect, FromText) {
  struct Case {
    const char* text;
    Dialect dialect;
  };
  // A single BibLaTeX-only field (JournalTitle, urldate, LANGID, eventtitle) or entry type,
  // matched without case, makes the text BibLaTeX. phdthesis is a BibTeX type, a space after "@"
  // stops the type from being recognised, and empty text falls back to BibTeX.
  const Case cases[] = {
      {"@article{k, journal = {J}}", Dialect::BibTeX},
      {"@article{k, JournalTitle = {J}}", Dialect::BibLaTeX},
      {"@misc{k, urldate = {2020}}", Dialect::BibLaTeX},
      {"@misc{k, LANGID = {english}}", Dialect::BibLaTeX},
      {"@inproceedings{k, eventtitle = {C}}", Dialect::BibLaTeX},
      {"@Online{k,}", Dialect::BibLaTeX},
      {"@SOFTWARE{k,}", Dialect::BibLaTeX},
      {"@dataset{k,}", Dialect::BibLaTeX},
      {"@thesis{k,}", Dialect::BibLaTeX},
      {"@Report{k,}", Dialect::BibLaTeX},
      {"@MVBook{k,}", Dialect::BibLaTeX},
      {"@phdthesis{k,}", Dialect::BibTeX},
      {"@ online{k,}", Dialect::BibTeX},
      {"", Dialect::BibTeX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(dialect_of_text(c.text), c.dialect);
  }
}

// The directive block: its lines, where it starts and where it ends.
TEST(DirectiveBlock, Lines) {
  struct Case {
    const char* name;
    std::string_view text;
    std::string_view block;
  };
  // By these cases, a block starts at the first line that begins at column zero with "//
  // citeforge:". The rest of such a line is trimmed and dropped when empty. A following line adds
  // its text only if it begins "// ": everything after that one space is kept, indentation
  // included. Any other line, even a bare "//" or a blank line, ends the block. CR is removed, and
  // every kept line ends in "\n", the last one too.
  const Case cases[] = {
      {"three lines",
       "// citeforge: [format]\n// align-values = false\n// field-order = \"Alphabetical\"\n",
       "[format]\nalign-values = false\nfield-order = \"Alphabetical\"\n"},
      {"bare prefix first", "// citeforge:\n// [format]\n// keyword-case = \"Upper\"\n@misc{k,}",
       "[format]\nkeyword-case = \"Upper\"\n"},
      {"prefix lines trimmed, continuation kept",
       "// citeforge:   [lint]  \n//   ignore = []\n// \n//\n// x = 1\n",
       "[lint]\n  ignore = []\n\n"},
      {"several prefix lines", "// citeforge: [format]\n// citeforge: align-values = true\n",
       "[format]\nalign-values = true\n"},
      {"CR LF line ends", "// citeforge: [format]\r\n// align-values = false\r\n\r\n",
       "[format]\nalign-values = false\n"},
      {"block after other lines", "% header\n\n// citeforge: [format]\n// x = 1\n@misc{k,}",
       "[format]\nx = 1\n"},
      {"ends at the first other line; later lines ignored",
       "// citeforge: [a]\n// x = 1\n% stop\n// y = 2\n// citeforge: [b]\n", "[a]\nx = 1\n"},
      {"no space after the slashes", "//citeforge: [format]\n// x = 1\n", ""},
      {"continuation needs its space", "// citeforge: [a]\n//x = 1\n", "[a]\n"},
      {"indented directive is not one", "  // citeforge: [a]\n", ""},
      {"last line without newline", "// citeforge: [a]\n// x = 1", "[a]\nx = 1\n"},
      {"no block", "@misc{k,}\n", ""},
  };
  // Only the first block counts, so "[b]" in the "ends at the first other line" case never
  // appears, although it has a valid prefix.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_directive_block(c.text), c.block);
  }
}

TEST(DirectiveBlock, HasDirective) {
  // A directive may follow entries, as the second call shows, but it must begin its line and keep
  // the space after the slashes.
  EXPECT_TRUE(has_directive("// citeforge: [format]\n"));
  EXPECT_TRUE(has_directive("@misc{k,}\n// citeforge:\n"));
  EXPECT_FALSE(has_directive("@misc{k,}\n x // citeforge: [format]\n"));
  EXPECT_FALSE(has_directive("//citeforge: [format]\n"));
  EXPECT_FALSE(has_directive(""));
}

// The skip marker's value decides, compared without case after trimming.
TEST(SkipMarker, Values) {
  struct Case {
    const char* text;
    bool skipped;
  };
  // Only a value that reads "false" after trimming and without case, whether braced, quoted or
  // bare, leaves the entry unskipped. Any other value, even an empty one or "no", skips it. The
  // field name is matched without case, and "false" in another field has no effect.
  const Case cases[] = {
      {"@misc{k, citeforge-skip = {true}}", true},
      {"@misc{k, citeforge-skip = {FALSE}}", false},
      {"@misc{k, citeforge-skip = { false }}", false},
      {"@misc{k, citeforge-skip = \"False\"}", false},
      {"@misc{k, citeforge-skip = false}", false},
      {"@misc{k, citeforge-skip = {}}", true},
      {"@misc{k, citeforge-skip = {no}}", true},
      {"@misc{k, CiteForge-Skip = {yes}}", true},
      {"@misc{k, title = {false}}", false},
      {"@misc{k,}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The entry is reached through parse_bibliography, and exactly one entry is required, so index
    // 0 is valid below.
    const auto raw = parse_bibliography(c.text);
    ASSERT_TRUE(raw.has_value());
    ASSERT_EQ(raw->entries.size(), 1u);
    EXPECT_EQ(is_skipped(raw->entries[0]), c.skipped);
  }
}

// Nodes as (kind, start, end) in pre-order, with the depth of each node.
std::string describe(const std::vector<BraceNode>& nodes, int depth = 0) {
  std::string out;
  for (const BraceNode& n : nodes) {
    // One dot per level lets nesting show in a flat string.
    out += std::string(static_cast<std::size_t>(depth), '.');
    out += n.kind == BraceNode::Kind::Text ? "T" : "G";
    out += "[" + std::to_string(n.start) + "," + std::to_string(n.end) + ")";
    out += describe(n.children, depth + 1);
  }
  return out;
}

TEST(BraceStructure, Nodes) {
  struct Case {
    const char* text;
    std::string_view nodes;
  };
  // Worked example: "a{b}c" gives T[0,1) for "a", then G[1,4), which spans both braces, with its
  // child .T[2,3) for "b", then T[4,5). Ends are exclusive. Offsets count bytes, so each accented
  // letter here takes two, and "{}" is a group without a child.
  const Case cases[] = {
      {"a{b}c", "T[0,1)G[1,4).T[2,3)T[4,5)"},
      {"", ""},
      {"plain", "T[0,5)"},
      {"{}", "G[0,2)"},
      {"{{x}}y", "G[0,5).G[1,4)..T[2,3)T[5,6)"},
      {"é{ü}", "T[0,2)G[2,6).T[3,5)"},
      {"{A} and {B}", "G[0,3).T[1,2)T[3,8)G[8,11).T[9,10)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto nodes = brace_structure(c.text);
    ASSERT_TRUE(nodes.has_value()) << nodes.error().message;
    EXPECT_EQ(describe(*nodes), c.nodes);
  }
}

TEST(BraceStructure, Errors) {
  struct Case {
    const char* text;
    std::string_view message;
  };
  // A stray closing brace reports its zero-based byte offset; in "{a}}" the fourth character is at
  // byte 3. Unclosed braces are only found at the end of input, so that message carries no
  // position.
  const Case cases[] = {
      {"a}b", "Unexpected closing brace at byte 1"},
      {"{a}}", "Unexpected closing brace at byte 3"},
      {"a{b", "Input ended before closing all braces"},
      {"{{a}", "Input ended before closing all braces"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto nodes = brace_structure(c.text);
    ASSERT_FALSE(nodes.has_value());
    EXPECT_EQ(nodes.error().message, c.message);
  }
}

// Very deep nesting is built and torn down without exhausting the stack.
TEST(BraceStructure, DeepNesting) {
  const std::size_t depth = 200000;
  // 200,000 opening braces, "x" and 200,000 closing braces make 400,001 bytes. The outer group's
  // end must equal that size, and there is a single node at the top.
  const std::string text = std::string(depth, '{') + "x" + std::string(depth, '}');
  auto nodes = brace_structure(text);
  ASSERT_TRUE(nodes.has_value());
  ASSERT_EQ(nodes->size(), 1u);
  EXPECT_EQ((*nodes)[0].end, text.size());
  // The same depth left unclosed drives the error path through 200,000 open groups.
  const auto unclosed = brace_structure(std::string(depth, '{'));
  EXPECT_FALSE(unclosed.has_value());
}

// Entries of one file are read in its dialect: type names through that
// dialect's table (the name kept where the model's type does not say it),
// names in its forms; an unknown type name warns once per file.
TEST(GenericFromRaw, ReadsTypesAndNamesInTheFilesDialect) {
  const std::string text =
      "@MVBook{a, author = {family=Hua, given=Linfu}}\n"
      "@online{b,}\n@lecture{c,}\n@Lecture{d,}\n@thesis{e,}\n@conference{f,}\n";
  const auto raw = parse_raw(text);
  ASSERT_TRUE(raw.has_value());
  struct Expected {
    std::optional<EntryType> type;
    std::optional<std::string> kept;
  };
  struct Case {
    Dialect dialect;
    std::vector<Expected> entries;
    std::string warnings;
    std::vector<PersonName> first_authors;
  };
  // With BibTeX, the BibLaTeX types mvbook, online, lecture and thesis have no type. "@lecture"
  // and "@Lecture" share one warning, so names are compared without case. With BibLaTeX, only
  // lecture stays unknown. In both dialects, conference becomes InProceedings and keeps its name.
  // Authors follow the dialect: BibLaTeX splits "family=Hua, given=Linfu" into its parts, while
  // BibTeX reads it as "last, first", keeping "family=Hua" as the family name.
  const Case cases[] = {
      {Dialect::BibTeX,
       {{std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt},
        {std::nullopt, "lecture"},
        {std::nullopt, "lecture"},
        {std::nullopt, std::nullopt},
        {EntryType::InProceedings, "conference"}},
       "Don't know BibTeX type \"mvbook\"\nDon't know BibTeX type \"online\"\n"
       "Don't know BibTeX type \"lecture\"\nDon't know BibTeX type \"thesis\"\n",
       {{"family=Hua", "given=Linfu", std::nullopt}}},
      {Dialect::BibLaTeX,
       {{EntryType::Book, "mvbook"},
        {EntryType::Online, "online"},
        {std::nullopt, "lecture"},
        {std::nullopt, "lecture"},
        {EntryType::Thesis, std::nullopt},
        {EntryType::InProceedings, "conference"}},
       "Don't know BibTeX type \"lecture\"\n",
       {{"Hua", "Linfu", std::nullopt}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialect == Dialect::BibTeX ? "BibTeX" : "BibLaTeX");
    std::string warnings;
    // The sink is restored before any ASSERT below, so that a failing case cannot leave this
    // lambda, which refers to a local string, installed for later tests.
    const WarningSink previous =
        set_warning_sink([&warnings](std::string_view line) { warnings += line; });
    // A fresh state for each dialect, shared by all six entries, is what lets a repeated unknown
    // type warn only once per file.
    BibReadState state{c.dialect, {}};
    std::vector<GenericEntry> entries;
    for (const RawEntry& entry : raw->entries) entries.push_back(generic_from_raw(entry, state));
    set_warning_sink(previous);
    ASSERT_EQ(entries.size(), c.entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(entries[i].entry_type, c.entries[i].type);
      EXPECT_EQ(entries[i].type_name, c.entries[i].kept);
    }
    EXPECT_EQ(warnings, c.warnings);
    EXPECT_EQ(entries[0].authors, c.first_authors);
  }
}

}  // namespace
}  // namespace citeforge

/*
 * Tests configuration resolution. A ConfigLayers list runs from the built-in defaults (written by
 * config_to_toml) through a citeforge.toml layer to an optional directive block added by
 * with_directive. resolve_config reads the layers in order into a CFConfig, and later layers
 * override earlier ones key by key. Failures come back as a Result whose message begins with the
 * name of the failing layer. Other tests pin the written TOML form and its round trip, the
 * accepted spellings of values, the wording and position of errors, and how find_config_file and
 * base_layers pick the nearest file upward.
 */
#include "config/config.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace citeforge {
namespace {

using testing::CurrentDir;
using testing::TempDir;

// The defaults with a file layer given as text and, optionally, a directive block.
ConfigLayers layers_with(std::string file_text, std::optional<std::string> directive = {}) {
  // The defaults layer is the written form of a default CFConfig. Neither layer has a path, so the
  // text given is what gets read.
  ConfigLayers layers{{ConfigLayer{"defaults", std::nullopt, config_to_toml(CFConfig{})},
                       ConfigLayer{"citeforge.toml", std::nullopt, std::move(file_text)}}};
  // The directive block goes on top, so its keys win over both layers beneath it.
  if (directive) layers = with_directive(std::move(layers), std::move(*directive));
  return layers;
}

// Resolves one file layer over the defaults, with no directive block.
Result<CFConfig> resolve_text(std::string file_text) {
  return resolve_config(layers_with(std::move(file_text)));
}

// Returns the error message, or a fixed marker on success, so that a test expecting an error shows
// a readable mismatch.
std::string error_of(const Result<CFConfig>& result) {
  return result ? std::string("(no error)") : result.error().message;
}

// Without any file every key has its documented default.
TEST(ConfigDefaults, EveryKeyHasItsDefault) {
  // An empty layer list must give the same values as defaults plus an empty file, so the defaults
  // hold even without a defaults layer.
  for (const ConfigLayers& layers : {ConfigLayers{}, layers_with("")}) {
    const Result<CFConfig> config = resolve_config(layers);
    ASSERT_TRUE(config) << error_of(config);
    EXPECT_EQ(config->lint.journal_abbreviation, NameStyle::Abbreviated);
    EXPECT_EQ(config->lint.given_name_style, NameStyle::Full);
    EXPECT_EQ(config->lint.page_range_separator, "--");
    EXPECT_EQ(config->lint.location_style, LocationStyle::WithState);
    EXPECT_TRUE(config->lint.ignore.empty());
    EXPECT_EQ(config->format.keyword_case, LetterCase::Lower);
    EXPECT_TRUE(config->format.align_values);
    EXPECT_EQ(config->format.field_order, FieldOrder::Standard);
    EXPECT_EQ(config->format.indentation, "  ");
    EXPECT_EQ(config->sync.sources,
              (std::vector<SyncSource>{SyncSource::OpenAlex, SyncSource::Doi, SyncSource::Crossref,
                                       SyncSource::Dblp, SyncSource::Pubmed}));
    EXPECT_EQ(config->sync.minimum_score, 0.0);
    EXPECT_EQ(config->sync.num_concurrent_requests, 5u);
    // 2592000 seconds is 30 days of 86400 seconds each.
    EXPECT_EQ(config->sync.cache_ttl_s, 2592000u);
    EXPECT_EQ(config->sync.timeout_s, 120u);
  }
}

// The written form lists all three tables with every key in order.
TEST(ConfigToToml, WritesEveryKeyInOrder) {
  // Enumerations are written in their capitalised spelling and lists inline. A zero score is
  // written 0.0, which keeps it a TOML float.
  EXPECT_EQ(config_to_toml(CFConfig{}),
            "[lint]\n"
            "journal-abbreviation = \"Abbreviated\"\n"
            "given-name-style = \"Full\"\n"
            "page-range-separator = \"--\"\n"
            "location-style = \"WithState\"\n"
            "ignore = []\n"
            "\n"
            "[format]\n"
            "keyword-case = \"Lower\"\n"
            "align-values = true\n"
            "field-order = \"Standard\"\n"
            "indentation = \"  \"\n"
            "\n"
            "[sync]\n"
            "sources = [\"OpenAlex\", \"Doi\", \"Crossref\", \"Dblp\", \"Pubmed\"]\n"
            "minimum-score = 0.0\n"
            "num-concurrent-requests = 5\n"
            "cache-ttl-s = 2592000\n"
            "timeout-s = 120\n");
}

// Whatever is written reads back to the same configuration, including
// strings that need escapes and scores that print without a decimal point.
TEST(ConfigToToml, ReadsBackToTheSameConfiguration) {
  CFConfig custom;
  custom.lint.journal_abbreviation = NameStyle::Full;
  custom.lint.given_name_style = NameStyle::Abbreviated;
  // Quote, backslash, tab, a control byte and a character outside ASCII must all survive being
  // written into a TOML string and read back.
  custom.lint.page_range_separator = "\"\\\t\x01–";
  custom.lint.location_style = LocationStyle::WithoutState;
  // The ignore list keeps its order and is compared as written, not sorted.
  custom.lint.ignore = {LintRule::BIB40, LintRule::BIB05};
  custom.format.keyword_case = LetterCase::Upper;
  custom.format.align_values = false;
  custom.format.field_order = FieldOrder::Unchanged;
  custom.format.indentation = "\t";
  custom.sync.sources = {SyncSource::Pubmed, SyncSource::Dblp};
  custom.sync.num_concurrent_requests = 1;
  custom.sync.cache_ttl_s = 0;
  // A timeout above the 32-bit range must be stored and written without loss.
  custom.sync.timeout_s = 9'000'000'000;
  // The scores cover signed zero, whole numbers, tiny and huge exponents and infinity. Each must
  // be written so that it reads back as the same float.
  for (const double score :
       {0.0, -0.0, 3.0, 0.1, 1e-7, 1e300, -2.5, std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(score);
    custom.sync.minimum_score = score;
    const std::string text = config_to_toml(custom);
    const Result<CFConfig> back = resolve_text(text);
    ASSERT_TRUE(back) << error_of(back) << "\n" << text;
    // Writing the read-back configuration again must give identical text.
    EXPECT_EQ(config_to_toml(*back), text);
    EXPECT_EQ(back->lint.page_range_separator, custom.lint.page_range_separator);
    EXPECT_EQ(back->lint.ignore, custom.lint.ignore);
    EXPECT_EQ(back->sync.minimum_score, score);
    // Equality cannot tell 0.0 from -0.0, so the sign bits are compared separately.
    EXPECT_EQ(std::signbit(back->sync.minimum_score), std::signbit(score));
  }
  // The written text stays on one line per key, as a directive block needs.
  custom.format.indentation = "a\nb\r";
  EXPECT_NE(config_to_toml(custom).find("indentation = \"a\\nb\\r\"\n"), std::string::npos);
}

// Each layer overrides only the keys it names, table by table.
TEST(ConfigLayering, HigherLayersOverrideKeyByKey) {
  // The file sets two format keys and the sources, and the directive sets only align-values. Each
  // key takes its value from the highest layer that names it: align-values from the directive,
  // keyword-case, indentation and sources from the file, and field-order and timeout from the
  // defaults. The lowercase spellings upper, dblp and crossref are accepted.
  const Result<CFConfig> config =
      resolve_config(layers_with("[format]\nkeyword-case = \"upper\"\nindentation = \"\\t\"\n"
                                 "[sync]\nsources = [\"dblp\", \"crossref\"]\n",
                                 "[format]\nalign-values = false\n"));
  ASSERT_TRUE(config) << error_of(config);
  EXPECT_FALSE(config->format.align_values);
  EXPECT_EQ(config->format.keyword_case, LetterCase::Upper);
  EXPECT_EQ(config->format.indentation, "\t");
  EXPECT_EQ(config->format.field_order, FieldOrder::Standard);
  EXPECT_EQ(config->sync.sources,
            (std::vector<SyncSource>{SyncSource::Dblp, SyncSource::Crossref}));
  EXPECT_EQ(config->sync.timeout_s, 120u);

  // A list is replaced as a whole, never merged element by element.
  const Result<CFConfig> replaced = resolve_config(
      layers_with("[lint]\nignore = [\"BIB05\", \"BIB09\"]\n", "[lint]\nignore = [\"bib10\"]\n"));
  ASSERT_TRUE(replaced) << error_of(replaced);
  EXPECT_EQ(replaced->lint.ignore, std::vector<LintRule>{LintRule::BIB10});

  // Only the value that wins is read: a bad value hidden by the directive block is harmless.
  EXPECT_TRUE(resolve_config(
      layers_with("[format]\nalign-values = \"maybe\"\n", "format.align-values = true\n")));
}

// Accepted and rejected spellings of every enumeration.
TEST(ConfigValues, EnumerationSpellings) {
  // Each case resolves one dotted-key line as a file layer and, when it is accepted, looks for the
  // key's line in the written TOML.
  struct Case {
    std::string_view line;  // "section.key = value"
    bool accepted;
    std::string_view written;  // the key's value written back, when accepted
  };
  // Accepted forms are the capitalised name, a lowercase form and, for some keys, short, hyphen or
  // underscore forms, but not any case at all. ABBREVIATED, FULL and uPPER fail, while
  // keyword-case also takes all capitals and field-order rejects `unchanged`. Lists keep their
  // duplicates. Rule codes take BIB or bib but not Bib, an unknown number or the short BIB5. A
  // bare string where a list belongs fails.
  const Case cases[] = {
      {"lint.journal-abbreviation = \"Abbreviated\"", true, "\"Abbreviated\""},
      {"lint.journal-abbreviation = \"abbrev\"", true, "\"Abbreviated\""},
      {"lint.journal-abbreviation = \"abbreviated\"", true, "\"Abbreviated\""},
      {"lint.journal-abbreviation = \"ABBREVIATED\"", false, ""},
      {"lint.given-name-style = \"full\"", true, "\"Full\""},
      {"lint.given-name-style = \"Full\"", true, "\"Full\""},
      {"lint.given-name-style = \"FULL\"", false, ""},
      {"format.field-order = \"alpha\"", true, "\"Alphabetical\""},
      {"format.field-order = \"Alphabetical\"", true, "\"Alphabetical\""},
      {"format.field-order = \"alphabetical\"", true, "\"Alphabetical\""},
      {"format.field-order = \"standard\"", true, "\"Standard\""},
      {"format.field-order = \"Unchanged\"", true, "\"Unchanged\""},
      {"format.field-order = \"unchanged\"", false, ""},
      {"lint.location-style = \"with-state\"", true, "\"WithState\""},
      {"lint.location-style = \"with_state\"", true, "\"WithState\""},
      {"lint.location-style = \"WithoutState\"", true, "\"WithoutState\""},
      {"lint.location-style = \"without-state\"", true, "\"WithoutState\""},
      {"lint.location-style = \"without_state\"", true, "\"WithoutState\""},
      {"lint.location-style = \"withstate\"", false, ""},
      {"format.keyword-case = \"UPPER\"", true, "\"Upper\""},
      {"format.keyword-case = \"Upper\"", true, "\"Upper\""},
      {"format.keyword-case = \"upper\"", true, "\"Upper\""},
      {"format.keyword-case = \"LOWER\"", true, "\"Lower\""},
      {"format.keyword-case = \"lower\"", true, "\"Lower\""},
      {"format.keyword-case = \"uPPER\"", false, ""},
      {"sync.sources = [\"CrossRef\", \"crossref\", \"DBLP\", \"Dblp\", \"dblp\"]", true,
       R"(["Crossref", "Crossref", "Dblp", "Dblp", "Dblp"])"},
      {"sync.sources = [\"OpenAlex\", \"openalex\", \"PubMed\", \"Pubmed\", \"pubmed\"]", true,
       R"(["OpenAlex", "OpenAlex", "Pubmed", "Pubmed", "Pubmed"])"},
      {"sync.sources = [\"Doi\", \"doi\"]", true, R"(["Doi", "Doi"])"},
      {"sync.sources = []", true, "[]"},
      {"sync.sources = [\"DOI\"]", false, ""},
      {"sync.sources = [\"Openalex\"]", false, ""},
      {"sync.sources = \"doi\"", false, ""},
      {"lint.ignore = [\"BIB05\", \"bib05\", \"bib01\", \"BIB40\"]", true,
       R"(["BIB05", "BIB05", "BIB01", "BIB40"])"},
      {"lint.ignore = [\"Bib05\"]", false, ""},
      {"lint.ignore = [\"bib03\"]", false, ""},
      {"lint.ignore = [\"BIB11\"]", false, ""},
      {"lint.ignore = [\"BIB5\"]", false, ""},
      {"lint.ignore = [5]", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Result<CFConfig> config = resolve_text(std::string(c.line));
    ASSERT_EQ(config.has_value(), c.accepted) << error_of(config);
    if (!c.accepted) continue;
    // Takes the key between the dot and the first blank. For `lint.ignore = ...`, find('.') is 4
    // and find(' ') is 11, so substr(5, 6) gives `ignore`.
    const std::string key(
        c.line.substr(c.line.find('.') + 1, c.line.find(' ') - c.line.find('.') - 1));
    // Newlines on both sides make the match a whole line, so a key cannot match the tail of a
    // longer key.
    const std::string written = fmt::format("\n{} = {}\n", key, c.written);
    EXPECT_NE(config_to_toml(*config).find(written), std::string::npos) << config_to_toml(*config);
  }
}

// Booleans: TOML booleans, the usual words in any case, and numbers.
TEST(ConfigValues, BooleanSpellings) {
  struct Case {
    std::string_view value;
    std::optional<bool> result;  // nothing: rejected
  };
  // Strings accept 1/0, true/false, on/off and yes/no in any case. Numbers are true when they are
  // non-zero, negatives and fractions included. Empty strings, strings with a leading blank and
  // arrays are rejected.
  const Case cases[] = {
      {"true", true},
      {"false", false},
      {"\"1\"", true},
      {"\"0\"", false},
      {"\"TRUE\"", true},
      {"\"False\"", false},
      {"\"on\"", true},
      {"\"OFF\"", false},
      {"\"Yes\"", true},
      {"\"no\"", false},
      {"1", true},
      {"0", false},
      {"-3", true},
      {"0.0", false},
      {"0.5", true},
      {"\"maybe\"", std::nullopt},
      {"\"\"", std::nullopt},
      {"\" yes\"", std::nullopt},
      {"[true]", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // A dotted key at the top level sets format.align-values without a table header.
    const Result<CFConfig> config = resolve_text(fmt::format("format.align-values = {}", c.value));
    ASSERT_EQ(config.has_value(), c.result.has_value()) << error_of(config);
    if (c.result) {
      EXPECT_EQ(config->format.align_values, *c.result);
    }
  }
}

// Numbers: scores take integers too; counts and durations must be whole and not negative.
TEST(ConfigValues, Numbers) {
  // The integer score 2 is read as 2.0, and zero concurrent requests is accepted as it stands.
  const Result<CFConfig> config = resolve_text(
      "[sync]\nminimum-score = 2\nnum-concurrent-requests = 0\ncache-ttl-s = 60\ntimeout-s = 5\n");
  ASSERT_TRUE(config) << error_of(config);
  EXPECT_EQ(config->sync.minimum_score, 2.0);
  EXPECT_EQ(config->sync.num_concurrent_requests, 0u);
  EXPECT_EQ(config->sync.cache_ttl_s, 60u);
  EXPECT_EQ(config->sync.timeout_s, 5u);
  // Negative or fractional durations, strings where numbers belong and a number where a string
  // belongs each fail.
  for (const char* text :
       {"sync.timeout-s = -1", "sync.timeout-s = 1.5", "sync.cache-ttl-s = \"60\"",
        "sync.minimum-score = \"high\"", "lint.page-range-separator = 1"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(resolve_text(text));
  }
}

// Messages name the place, the key, what was found and what was expected.
TEST(ConfigErrors, MessagesNameTheProblem) {
  struct Case {
    std::string text;
    std::string message;
  };
  // An unknown key lists its section's keys in written order, and an unknown section lists the
  // three tables. Enumeration errors list every accepted spelling, matching the accepted cases
  // above. Type errors quote the value found and name the full dotted key. A negative count is
  // reported as an invalid value rather than an invalid type.
  const Case cases[] = {
      {"[lint]\njournal = \"Full\"\n",
       "citeforge.toml: unknown field `journal`, expected one of `journal-abbreviation`, "
       "`given-name-style`, `page-range-separator`, `location-style`, `ignore`"},
      {"[format]\nalign = true\n",
       "citeforge.toml: unknown field `align`, expected one of `keyword-case`, `align-values`, "
       "`field-order`, `indentation`"},
      {"[sync]\nsource = []\n",
       "citeforge.toml: unknown field `source`, expected one of `sources`, `minimum-score`, "
       "`num-concurrent-requests`, `cache-ttl-s`, `timeout-s`"},
      {"[output]\nx = 1\n",
       "citeforge.toml: unknown field `output`, expected one of `lint`, `format`, `sync`"},
      {"lint = 1\n", "citeforge.toml: invalid type: integer `1`, expected a table for key `lint`"},
      {"[lint]\njournal-abbreviation = \"short\"\n",
       "citeforge.toml: unknown variant `short`, expected one of `Abbreviated`, `abbrev`, "
       "`abbreviated`, `Full`, `full` for key `lint.journal-abbreviation`"},
      {"[format]\nfield-order = \"unchanged\"\n",
       "citeforge.toml: unknown variant `unchanged`, expected one of `Alphabetical`, `alpha`, "
       "`alphabetical`, `Standard`, `standard`, `Unchanged` for key `format.field-order`"},
      {"[sync]\nsources = [\"Scholar\"]\n",
       "citeforge.toml: unknown variant `Scholar`, expected one of `CrossRef`, `Crossref`, "
       "`crossref`, `DBLP`, `Dblp`, `dblp`, `OpenAlex`, `openalex`, `PubMed`, `Pubmed`, "
       "`pubmed`, `Doi`, `doi` for key `sync.sources`"},
      {"[format]\nalign-values = \"maybe\"\n",
       "citeforge.toml: invalid type: string \"maybe\", expected a boolean for key "
       "`format.align-values`"},
      {"[sync]\nminimum-score = \"x\"\n",
       "citeforge.toml: invalid type: string \"x\", expected a floating point for key "
       "`sync.minimum-score`"},
      {"[format]\nindentation = 4\n",
       "citeforge.toml: invalid type: integer `4`, expected a string for key `format.indentation`"},
      {"[sync]\ntimeout-s = 1.5\n",
       "citeforge.toml: invalid type: floating point `1.5`, expected an unsigned integer for key "
       "`sync.timeout-s`"},
      {"[sync]\ntimeout-s = -1\n",
       "citeforge.toml: invalid value: integer `-1`, expected an unsigned integer for key "
       "`sync.timeout-s`"},
      {"[lint]\nignore = \"BIB05\"\n",
       "citeforge.toml: invalid type: string \"BIB05\", expected a sequence for key `lint.ignore`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(error_of(resolve_text(c.text)), c.message);
  }
  // Unknown rule codes list every code in both spellings.
  const std::string codes = error_of(resolve_text("lint.ignore = [\"bib03\"]"));
  EXPECT_TRUE(
      codes.starts_with("citeforge.toml: unknown variant `bib03`, expected one of `BIB01`, "
                        "`bib01`, `BIB02`, `bib02`, `BIB04`, "))
      << codes;
  EXPECT_NE(codes.find("`BIB40`, `bib40` for key `lint.ignore`"), std::string::npos) << codes;
}

// Errors point at the layer that holds the offending text.
TEST(ConfigErrors, NameTheLayerAndPosition) {
  // The file layer is valid and the directive's keyword-case is not, so the message names the
  // directive block.
  const std::string directive_error = error_of(resolve_config(
      layers_with("[format]\nindentation = \"\\t\"\n", "[format]\nkeyword-case = \"Title\"\n")));
  EXPECT_TRUE(directive_error.starts_with("directive block: unknown variant `Title`"))
      << directive_error;

  // An array left open before the next table header is a TOML syntax error, reported with its
  // position.
  const std::string syntax = error_of(resolve_text("[lint]\nignore = [\n[format]\n"));
  EXPECT_TRUE(syntax.starts_with("citeforge.toml: TOML parse error at line ")) << syntax;
  const std::string unclosed = error_of(resolve_text("[format\n"));
  EXPECT_TRUE(unclosed.starts_with("citeforge.toml: TOML parse error at line 1, column "))
      << unclosed;
  // The duplicate is on the third line of the directive's own text, so positions count from the
  // start of each layer's text.
  const std::string duplicate = error_of(
      resolve_config(layers_with("", "[format]\nindentation = \"\"\nindentation = \"\"\n")));
  EXPECT_TRUE(duplicate.starts_with("directive block: TOML parse error at line 3, column "))
      << duplicate;
  // A table header that does not start with a key is a syntax error (the
  // parser's own assertions would stop the program on it, found by fuzzing).
  for (const char* header : {"[\x01]\n", "[/ lint]\n", "[]\n", "[format]\n[ ]\n"}) {
    SCOPED_TRACE(header);
    const std::string bad_header = error_of(resolve_text(header));
    EXPECT_TRUE(bad_header.starts_with("citeforge.toml: TOML parse error at line ")) << bad_header;
  }
  // Bytes that are not UTF-8 are refused before the parser sees them (on
  // some it reaches a point it takes for unreachable, found by fuzzing).
  EXPECT_EQ(error_of(resolve_text("[lint]\xcc\xac{\t\x7f\n\xff\xff = 1\n")),
            "citeforge.toml: stream did not contain valid UTF-8");
  // So are characters outside ASCII where TOML allows none: the parser tests
  // them for white space and reaches the same point on many (found by
  // fuzzing). In strings and comments they are text like any other.
  const struct {
    // Each case puts bytes outside ASCII at one spot in the text. An empty expected position means
    // the text must resolve.
    const char* toml;
    const char* error;  // "" when the text is read
  } placed[] = {
      {"[lint]\xcc\xac{\n", "line 1, column 7"},
      {"[lint]\n  \xc2\xa0page-range-separator = \"-\"\n", "line 2, column 3"},
      {"[format]\nindentation = \"\"\"\\\n  \xcc\xac\"\"\"\n", "line 3, column 3"},
      {"# \xcc\xac caf\xc3\xa9\n[lint]\npage-range-separator = \"\xe2\x80\x93\" # \xe2\x80\x93\n", ""},
      {"[format]\nindentation = \"\"\"\xcc\xac\n\"\"\"\n", ""},
      {"[format]\nindentation = '''\\\n\xcc\xac'''\n", ""},
  };
  for (const auto& c : placed) {
    SCOPED_TRACE(c.toml);
    const Result<CFConfig> read = resolve_text(c.toml);
    if (*c.error == '\0') {
      EXPECT_TRUE(read.has_value()) << read.error().message;
    } else {
      // Otherwise the message must give the position and say where a character outside ASCII may
      // stand.
      EXPECT_EQ(error_of(read), fmt::format("citeforge.toml: TOML parse error at {}: a character "
                                            "outside ASCII may only stand in a string or a comment",
                                            c.error));
    }
  }
}

// The nearest citeforge.toml wins and hides every one further up.
TEST(ConfigFile, NearestFileFromTheDirectoryUpward) {
  TempDir root;
  const std::filesystem::path top = root.path() / "project";
  const std::filesystem::path deep = top / "papers" / "2024";
  std::filesystem::create_directories(deep);

  // find_config_file walks upward from the directory. With no file anywhere on that path it
  // returns nothing.
  EXPECT_EQ(find_config_file(deep), std::nullopt);

  write_text(top / "citeforge.toml", "[format]\nkeyword-case = \"Upper\"\n");
  EXPECT_EQ(find_config_file(deep), top / "citeforge.toml");
  // A trailing separator on the start path gives the same result.
  EXPECT_EQ(find_config_file(deep / ""), top / "citeforge.toml");
  // A directory that holds the file is its own nearest match.
  EXPECT_EQ(find_config_file(top), top / "citeforge.toml");

  // The nearer file now hides the one in top.
  write_text(deep / "citeforge.toml", "[format]\nalign-values = false\n");
  EXPECT_EQ(find_config_file(deep), deep / "citeforge.toml");

  // From the working directory: the nearer file alone decides.
  {
    // base_layers starts from the working directory and gives defaults plus the nearest file, two
    // layers in all. The nearer file sets only align-values, so keyword-case stays at the default
    // Lower and top's Upper is never applied.
    CurrentDir cwd(deep);
    const ConfigLayers base = base_layers();
    ASSERT_EQ(base.layers.size(), 2u);
    EXPECT_EQ(base.layers[1].path, deep / "citeforge.toml");
    const Result<CFConfig> config = resolve_config(base);
    ASSERT_TRUE(config) << error_of(config);
    EXPECT_FALSE(config->format.align_values);
    EXPECT_EQ(config->format.keyword_case, LetterCase::Lower);
  }
  {
    // From papers the deeper file is out of reach, so top's file decides: Upper, with align-values
    // at its default.
    CurrentDir cwd(top / "papers");
    const Result<CFConfig> config = resolve_config(base_layers());
    ASSERT_TRUE(config) << error_of(config);
    EXPECT_TRUE(config->format.align_values);
    EXPECT_EQ(config->format.keyword_case, LetterCase::Upper);
  }
}

// A file that vanished or cannot be read is an error with the system's description.
TEST(ConfigFile, UnreadableFileIsAnError) {
  TempDir root;
  const std::filesystem::path file = root.path() / "citeforge.toml";
  // A layer with a path and no text is read from that path when it is resolved, and this file was
  // never created.
  ConfigLayers layers{{ConfigLayer{file.string(), file, {}}}};
  // The message is the path followed by the system's description of the failure.
  EXPECT_EQ(error_of(resolve_config(layers)), file.string() + ": No such file or directory");

  // A directory of that name is still the nearest entry; reading it fails.
  std::filesystem::create_directory(file);
  // find_config_file does not require a regular file, so a directory of that name is returned, and
  // reading it then fails.
  EXPECT_EQ(find_config_file(root.path()), file);
  EXPECT_EQ(error_of(resolve_config(layers)), file.string() + ": Is a directory");
}

}  // namespace
}  // namespace citeforge

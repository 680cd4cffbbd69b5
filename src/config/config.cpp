/*
 * Reads the configuration from a stack of TOML layers: built-in defaults written as TOML, the
 * nearest citeforge.toml found upward from the working directory, and optionally a directive
 * block. resolve_config parses each layer after checking its UTF-8 and any stray non-ASCII
 * characters, merges the layers in order so that later ones override key by key, then maps each
 * section and key through constant spec tables onto a CFConfig. Errors name the layer that last
 * set the offending section or key. config_to_toml writes a CFConfig back in accepted spellings,
 * which is how the defaults layer is made.
 */
#include "config/config.hpp"

#include <fcntl.h>
#include <fmt/format.h>
// Built with assertions, toml++ asserts that a table header's first character
// starts a key, which input such as "[/" or "[]" breaks; without them it
// reports that as the syntax error it is. Its assertions are therefore off,
// so that such a file is an error and not a crash.
#ifndef TOML_ASSERT
#define TOML_ASSERT(expr) static_assert(true)
#endif
#include <toml++/toml.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <map>
#include <span>
#include <cstdint>
#include <optional>
#include <utility>

#include "base/utils.hpp"

namespace citeforge {
namespace {

// The name find_config_file looks for in each directory it climbs through.
constexpr std::string_view kConfigFileName = "citeforge.toml";

// An accepted spelling and its enum value; read_enum compares spellings exactly, so each case
// variant that should be accepted has to be listed.
template <class E>
struct Spelling {
  std::string_view text;
  E value;
};

// Accepted spellings in the order they are listed in messages.
constexpr Spelling<NameStyle> kNameStyleSpellings[] = {
    {"Abbreviated", NameStyle::Abbreviated},
    {"abbrev", NameStyle::Abbreviated},
    {"abbreviated", NameStyle::Abbreviated},
    {"Full", NameStyle::Full},
    {"full", NameStyle::Full},
};
// `Unchanged` has a single spelling on purpose: "unchanged" is rejected.
constexpr Spelling<FieldOrder> kFieldOrderSpellings[] = {
    {"Alphabetical", FieldOrder::Alphabetical}, {"alpha", FieldOrder::Alphabetical},
    {"alphabetical", FieldOrder::Alphabetical}, {"Standard", FieldOrder::Standard},
    {"standard", FieldOrder::Standard},         {"Unchanged", FieldOrder::Unchanged},
};
// Both hyphen and underscore forms are accepted, besides the written CamelCase spelling.
constexpr Spelling<LocationStyle> kLocationStyleSpellings[] = {
    {"WithState", LocationStyle::WithState},        {"with-state", LocationStyle::WithState},
    {"with_state", LocationStyle::WithState},       {"WithoutState", LocationStyle::WithoutState},
    {"without-state", LocationStyle::WithoutState}, {"without_state", LocationStyle::WithoutState},
};
constexpr Spelling<LetterCase> kLetterCaseSpellings[] = {
    {"UPPER", LetterCase::Upper}, {"Upper", LetterCase::Upper}, {"upper", LetterCase::Upper},
    {"LOWER", LetterCase::Lower}, {"Lower", LetterCase::Lower}, {"lower", LetterCase::Lower},
};
// Only the listed spellings match: "CROSSREF" or "OPENALEX", for example, are rejected.
constexpr Spelling<SyncSource> kSyncSourceSpellings[] = {
    {"CrossRef", SyncSource::Crossref}, {"Crossref", SyncSource::Crossref},
    {"crossref", SyncSource::Crossref}, {"DBLP", SyncSource::Dblp},
    {"Dblp", SyncSource::Dblp},         {"dblp", SyncSource::Dblp},
    {"OpenAlex", SyncSource::OpenAlex}, {"openalex", SyncSource::OpenAlex},
    {"PubMed", SyncSource::Pubmed},     {"Pubmed", SyncSource::Pubmed},
    {"pubmed", SyncSource::Pubmed},     {"Doi", SyncSource::Doi},
    {"doi", SyncSource::Doi},
};

template <class E>
std::string expected_spellings(std::span<const Spelling<E>> spellings) {
  std::string list;
  for (const Spelling<E>& s : spellings) {
    if (!list.empty()) list += ", ";
    list += fmt::format("`{}`", s.text);
  }
  return list;
}

// Every rule code in upper and then lower case, rule by rule.
const std::string& lint_rule_spellings() {
  // Built once on first use, since it walks every rule in kLintRules; the language initialises a
  // function-local static once even with several threads.
  static const std::string list = [] {
    std::string text;
    for (const LintRuleInfo& info : kLintRules) {
      if (!text.empty()) text += ", ";
      text += fmt::format("`{}`, `{}`", info.code, ascii_lowercase(info.code));
    }
    return text;
  }();
  return list;
}

// Where a value came from, for messages: the layer's origin and the key.
struct Where {
  std::string_view origin;
  std::string_view section;
  std::string_view key;

  // Gives, for example, "defaults: invalid type: ... for key `sync.timeout-s`".
  [[nodiscard]] Error error(std::string_view detail) const {
    return make_error(fmt::format("{}: {} for key `{}.{}`", origin, detail, section, key));
  }
};

}  // namespace

// A TOML basic string. Everything that would break the line is escaped, so
// a written key stays on one line (a directive block holds one TOML line per
// comment line); messages quote found strings the same way.
std::string toml_string(std::string_view text) {
  static constexpr std::pair<char, std::string_view> kShortEscapes[] = {
      {'"', "\\\""}, {'\\', "\\\\"}, {'\b', "\\b"}, {'\t', "\\t"},
      {'\n', "\\n"}, {'\f', "\\f"},  {'\r', "\\r"},
  };
  std::string out = "\"";
  for (const char c : text) {
    const auto escape =
        std::ranges::find(kShortEscapes, c, &std::pair<char, std::string_view>::first);
    if (escape != std::end(kShortEscapes)) {
      out += escape->second;
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      out += fmt::format("\\u{:04X}", static_cast<unsigned char>(c));
    } else {
      out += c;
    }
  }
  return out + "\"";
}

namespace {

// What was found instead of the expected kind.
std::string describe(const toml::node& node) {
  // Strings are quoted through toml_string so a found value with control characters stays on one
  // message line.
  switch (node.type()) {
    case toml::node_type::string:
      return "string " + toml_string(node.as_string()->get());
    case toml::node_type::integer:
      return fmt::format("integer `{}`", node.as_integer()->get());
    case toml::node_type::floating_point:
      return fmt::format("floating point `{}`", node.as_floating_point()->get());
    case toml::node_type::boolean:
      return fmt::format("boolean `{}`", node.as_boolean()->get());
    case toml::node_type::array:
      return "sequence";
    case toml::node_type::table:
      return "map";
    case toml::node_type::date:
      return "date";
    case toml::node_type::time:
      return "time";
    case toml::node_type::date_time:
      return "date-time";
    case toml::node_type::none:
      break;
  }
  // Reached only for node_type::none.
  return "nothing";
}

Error invalid_type(const toml::node& node, std::string_view expected, const Where& where) {
  return where.error(fmt::format("invalid type: {}, expected {}", describe(node), expected));
}

Result<bool> read_bool(const toml::node& node, const Where& where) {
  if (const auto* value = node.as_boolean()) return value->get();
  // Numbers and the usual words count as booleans too, as users write them
  // in hand-edited files.
  if (const auto* value = node.as_integer()) return value->get() != 0;
  if (const auto* value = node.as_floating_point()) return value->get() != 0.0;
  if (const auto* value = node.as_string()) {
    const std::string word = ascii_lowercase(value->get());
    // The word is lower-cased first, so "Yes" and "ON" count; any other word falls through to the
    // type error.
    if (word == "1" || word == "true" || word == "on" || word == "yes") return true;
    if (word == "0" || word == "false" || word == "off" || word == "no") return false;
  }
  return std::unexpected(invalid_type(node, "a boolean", where));
}

Result<std::string> read_string(const toml::node& node, const Where& where) {
  if (const auto* value = node.as_string()) return value->get();
  return std::unexpected(invalid_type(node, "a string", where));
}

Result<double> read_float(const toml::node& node, const Where& where) {
  if (const auto* value = node.as_floating_point()) return value->get();
  // Integers are widened so that "minimum-score = 1" is accepted as 1.0.
  if (const auto* value = node.as_integer()) return static_cast<double>(value->get());
  return std::unexpected(invalid_type(node, "a floating point", where));
}

Result<std::uint64_t> read_unsigned(const toml::node& node, const Where& where) {
  if (const auto* value = node.as_integer()) {
    // Negative integers are refused before the cast, which would otherwise wrap them to very large
    // unsigned values.
    if (value->get() < 0) {
      return std::unexpected(where.error(
          fmt::format("invalid value: integer `{}`, expected an unsigned integer", value->get())));
    }
    return static_cast<std::uint64_t>(value->get());
  }
  return std::unexpected(invalid_type(node, "an unsigned integer", where));
}

template <class E>
Result<E> read_enum(const toml::node& node, std::span<const Spelling<E>> spellings,
                    const Where& where) {
  const auto* value = node.as_string();
  if (value == nullptr) return std::unexpected(invalid_type(node, "a string", where));
  for (const Spelling<E>& s : spellings) {
    // An exact, case-sensitive comparison; the first listed spelling that matches decides.
    if (s.text == value->get()) return s.value;
  }
  return std::unexpected(where.error(fmt::format("unknown variant `{}`, expected one of {}",
                                                 value->get(), expected_spellings(spellings))));
}

Result<LintRule> read_lint_rule(const toml::node& node, const Where& where) {
  const auto* value = node.as_string();
  if (value == nullptr) return std::unexpected(invalid_type(node, "a string", where));
  if (const std::optional<LintRule> rule = lint_rule_from_code(value->get())) return *rule;
  // The message lists every rule code in both upper and lower case.
  return std::unexpected(where.error(fmt::format("unknown variant `{}`, expected one of {}",
                                                 value->get(), lint_rule_spellings())));
}

template <class T, class ReadItem>
Result<std::vector<T>> read_list(const toml::node& node, const Where& where, ReadItem read_item) {
  const auto* array = node.as_array();
  if (array == nullptr) return std::unexpected(invalid_type(node, "a sequence", where));
  std::vector<T> items;
  items.reserve(array->size());
  for (const toml::node& item : *array) {
    Result<T> value = read_item(item, where);
    if (!value) return std::unexpected(std::move(value.error()));
    items.push_back(std::move(*value));
  }
  return items;
}

// Stores `result` into `target` or passes its error on.
template <class T, class U>
Result<void> store(Result<T> result, U& target) {
  // The target is assigned only on success, so a failing key leaves it as it was.
  if (!result) return std::unexpected(std::move(result.error()));
  target = std::move(*result);
  return {};
}

using ApplyKey = Result<void> (*)(const toml::node&, const Where&, CFConfig&);

// One known key of a section and the function that reads its node into CFConfig.
struct KeySpec {
  std::string_view name;
  ApplyKey apply;
};

struct SectionSpec {
  std::string_view name;
  std::span<const KeySpec> keys;
};

// Keys of [lint]; read_config looks a key up here by exact name, and any name not listed is an
// error.
constexpr KeySpec kLintKeys[] = {
    {"journal-abbreviation",
     [](const toml::node& n, const Where& w, CFConfig& c) {
       return store(read_enum<NameStyle>(n, kNameStyleSpellings, w), c.lint.journal_abbreviation);
     }},
    {"given-name-style",
     [](const toml::node& n, const Where& w, CFConfig& c) {
       return store(read_enum<NameStyle>(n, kNameStyleSpellings, w), c.lint.given_name_style);
     }},
    {"page-range-separator",
     [](const toml::node& n, const Where& w, CFConfig& c) {
       return store(read_string(n, w), c.lint.page_range_separator);
     }},
    {"location-style",
     [](const toml::node& n, const Where& w, CFConfig& c) {
       return store(read_enum<LocationStyle>(n, kLocationStyleSpellings, w), c.lint.location_style);
     }},
    {"ignore",
     [](const toml::node& n, const Where& w, CFConfig& c) {
       // The list read replaces the earlier value whole; lists are not appended across layers.
       return store(read_list<LintRule>(n, w, read_lint_rule), c.lint.ignore);
     }},
};

constexpr KeySpec kFormatKeys[] = {
    {"keyword-case",
     [](const toml::node& n, const Where& w, CFConfig& c) {
       return store(read_enum<LetterCase>(n, kLetterCaseSpellings, w), c.format.keyword_case);
     }},
    {"align-values", [](const toml::node& n, const Where& w,
                        CFConfig& c) { return store(read_bool(n, w), c.format.align_values); }},
    {"field-order",
     [](const toml::node& n, const Where& w, CFConfig& c) {
       return store(read_enum<FieldOrder>(n, kFieldOrderSpellings, w), c.format.field_order);
     }},
    {"indentation", [](const toml::node& n, const Where& w,
                       CFConfig& c) { return store(read_string(n, w), c.format.indentation); }},
};

constexpr KeySpec kSyncKeys[] = {
    {"sources",
     [](const toml::node& n, const Where& w, CFConfig& c) {
       // Each source is read against its own spelling table; one bad item fails the whole key.
       return store(read_list<SyncSource>(n, w,
                                          [](const toml::node& item, const Where& where) {
                                            return read_enum<SyncSource>(item, kSyncSourceSpellings,
                                                                         where);
                                          }),
                    c.sync.sources);
     }},
    {"minimum-score", [](const toml::node& n, const Where& w,
                         CFConfig& c) { return store(read_float(n, w), c.sync.minimum_score); }},
    {"num-concurrent-requests",
     [](const toml::node& n, const Where& w, CFConfig& c) {
       return store(read_unsigned(n, w), c.sync.num_concurrent_requests);
     }},
    {"cache-ttl-s", [](const toml::node& n, const Where& w,
                       CFConfig& c) { return store(read_unsigned(n, w), c.sync.cache_ttl_s); }},
    {"timeout-s", [](const toml::node& n, const Where& w,
                     CFConfig& c) { return store(read_unsigned(n, w), c.sync.timeout_s); }},
};

// The known sections; any other top-level name fails in read_config.
constexpr SectionSpec kSections[] = {
    {"lint", kLintKeys},
    {"format", kFormatKeys},
    {"sync", kSyncKeys},
};

template <class Named>
std::string expected_names(std::span<const Named> items) {
  std::string list;
  for (const Named& item : items) {
    if (!list.empty()) list += ", ";
    list += fmt::format("`{}`", item.name);
  }
  return list;
}

// The layers merged into one table, remembering which layer last set each
// section and each key so that an error names the place to fix.
struct MergedLayers {
  toml::table root;
  // Maps (section, key) to the origin of the layer that last set it; an empty key stands for the
  // section itself.
  std::map<std::pair<std::string, std::string>, std::string, std::less<>> origins;

  // Falls back from the key to its section and then to "configuration"; a key only the defaults
  // layer set therefore reports "defaults".
  [[nodiscard]] std::string_view origin_of(const std::string& section,
                                           const std::string& key) const {
    if (auto it = origins.find(std::pair{section, key}); it != origins.end()) return it->second;
    if (auto it = origins.find(std::pair{section, std::string()}); it != origins.end()) {
      return it->second;
    }
    return "configuration";
  }

  // A table in `layer` overrides only the keys it names; anything else
  // replaces what was there.
  void merge(const toml::table& layer, const std::string& origin) {
    for (auto&& [name, node] : layer) {
      const std::string section(name.str());
      toml::node* existing = root.get(section);
      // The section's origin moves to every layer that names the section, even one that only adds
      // a single key to it.
      origins[{section, ""}] = origin;
      // Only a table over a table merges key by key; each value inside, even a nested table, is
      // replaced whole by insert_or_assign.
      if (existing != nullptr && existing->is_table() && node.is_table()) {
        toml::table& target = *existing->as_table();
        for (auto&& [key, value] : *node.as_table()) {
          target.insert_or_assign(key.str(), value);
          origins[{section, std::string(key.str())}] = origin;
        }
        continue;
      }
      // A new section, or a non-table on either side, replaces the old node, and every key of a
      // new table is attributed to this layer.
      root.insert_or_assign(section, node);
      if (const toml::table* table = node.as_table()) {
        for (auto&& [key, value] : *table) origins[{section, std::string(key.str())}] = origin;
      }
    }
  }
};

// The whole file; errors carry the system's description.
Result<std::string> read_file_text(const std::filesystem::path& path) {
  // O_CLOEXEC keeps the descriptor from passing into child processes.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(system_error(errno));
  std::string text;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      // A read interrupted by a signal is retried rather than reported.
      if (errno == EINTR) continue;
      // errno is saved before close, which may change it.
      const int saved = errno;
      ::close(fd);
      return std::unexpected(system_error(saved));
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

Error syntax_error(const ConfigLayer& layer, const toml::parse_error& error) {
  // The position reported is the start of the error's source region, as toml++ counts lines and
  // columns.
  const toml::source_position& at = error.source().begin;
  return make_error(fmt::format("{}: TOML parse error at line {}, column {}: {}", layer.origin,
                                at.line, at.column, error.description()));
}

// Where TOML holds a character that is not ASCII outside a string or a
// comment (1-based line and column), which TOML does not allow; nothing
// when there is none. toml++ tests such characters for white space through
// a table that reaches a point it marks unreachable for many of them
// (U+00A1 to U+0499), so they are refused before it sees them. The text
// after a line-ending backslash in a multi-line basic string is skipped as
// white space too, and is checked the same way.
std::optional<std::pair<std::size_t, std::size_t>> stray_non_ascii(std::string_view text) {
  // The lexical contexts of TOML that matter here: plain code, comments, the four string kinds,
  // and Trim, the white space skipped after a line-ending backslash in a multi-line basic string.
  enum class In : std::uint8_t { Code, Comment, Basic, Literal, MultiBasic, MultiLiteral, Trim };
  In in = In::Code;
  std::size_t line = 1;
  std::size_t column = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto unsigned_c = static_cast<unsigned char>(c);
    // UTF-8 continuation bytes (10xxxxxx) do not start a character, so a multi-byte character adds
    // one column; a newline is counted and then resets the column to 0.
    if ((unsigned_c & 0xC0) != 0x80) ++column;  // a character starts here
    if (c == '\n') {
      ++line;
      column = 0;
    }
    const auto starts = [&](std::string_view token) { return text.substr(i, token.size()) == token; };
    switch (in) {
      case In::Code:
        // Non-ASCII in code is reported at once, at the column of the character's first byte.
        if (unsigned_c >= 0x80) return std::pair{line, column};
        if (c == '#') {
          in = In::Comment;
        } else if (starts("\"\"\"")) {
          in = In::MultiBasic;
          // Skips the rest of the three-quote opener; the column advances with it since those
          // bytes are ASCII.
          i += 2;
          column += 2;
        } else if (starts("'''")) {
          in = In::MultiLiteral;
          i += 2;
          column += 2;
        } else if (c == '"') {
          in = In::Basic;
        } else if (c == '\'') {
          in = In::Literal;
        }
        break;
      case In::Comment:
        if (c == '\n') in = In::Code;
        break;
      case In::Basic:
        // An escape consumes the next byte, so \" does not end the string.
        if (c == '\\' && i + 1 < text.size()) {
          ++i;  // the escaped character (ASCII in any valid escape)
          ++column;
        } else if (c == '"' || c == '\n') {
          in = In::Code;
        }
        break;
      case In::Literal:
        if (c == '\'' || c == '\n') in = In::Code;
        break;
      case In::MultiBasic:
        if (c == '\\' && i + 1 < text.size()) {
          const std::size_t next = text.find_first_not_of(" \t\r", i + 1);
          if (next != std::string_view::npos && text[next] == '\n') {
            in = In::Trim;
          } else {
            ++i;
            ++column;
          }
        } else if (starts("\"\"\"")) {
          in = In::Code;
          i += 2;
          column += 2;
        }
        break;
      case In::Trim:
        if (unsigned_c >= 0x80) return std::pair{line, column};
        // The first byte that is not white space ends the trim; it is read again in MultiBasic,
        // and its column is taken back so it is not counted twice.
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
          in = In::MultiBasic;
          --i;  // read it again as string text
          --column;
        }
        break;
      case In::MultiLiteral:
        // Literal strings have no escapes, so only the closing quotes change the state.
        if (starts("'''")) {
          in = In::Code;
          i += 2;
          column += 2;
        }
        break;
    }
  }
  return std::nullopt;
}

// A layer's text comes from its file when it has a path, otherwise from its inline text; file
// errors are prefixed with the layer's origin.
Result<toml::table> parse_layer(const ConfigLayer& layer) {
  std::string text;
  if (layer.path) {
    Result<std::string> content = read_file_text(*layer.path);
    if (!content) {
      return std::unexpected(
          make_error(fmt::format("{}: {}", layer.origin, content.error().message)));
    }
    text = std::move(*content);
  } else {
    text = layer.text;
  }
  // toml++ reaches a point it marks unreachable on some bytes that are not
  // UTF-8; a .bib file's directive block is checked already, a
  // citeforge.toml is checked here.
  if (!is_valid_utf8(text)) {
    return fail(fmt::format("{}: stream did not contain valid UTF-8", layer.origin));
  }
  if (const auto at = stray_non_ascii(text)) {
    return fail(fmt::format(
        "{}: TOML parse error at line {}, column {}: a character outside ASCII may only stand "
        "in a string or a comment",
        layer.origin, at->first, at->second));
  }
  // The installed toml++ decides whether syntax errors arrive as exceptions
  // or in a parse_result; either way they become an Error here.
#if TOML_EXCEPTIONS
  try {
    return toml::parse(text, layer.origin);
  } catch (const toml::parse_error& error) {
    return std::unexpected(syntax_error(layer, error));
  }
#else
  toml::parse_result result = toml::parse(text, layer.origin);
  if (!result) return std::unexpected(syntax_error(layer, result.error()));
  return std::move(result).table();
#endif
}

// Walks the merged sections and keys in table order and fails on the first unknown section,
// non-table section, unknown key or bad value; keys no layer names keep the CFConfig defaults.
Result<CFConfig> read_config(const MergedLayers& merged) {
  CFConfig config;
  for (auto&& [name, node] : merged.root) {
    const std::string section(name.str());
    const auto known_section = std::ranges::find(kSections, name.str(), &SectionSpec::name);
    // Errors about the section itself name the layer that last named it.
    const std::string_view origin = merged.origin_of(section, "");
    if (known_section == std::end(kSections)) {
      return fail(fmt::format("{}: unknown field `{}`, expected one of {}", origin, section,
                              expected_names<SectionSpec>(kSections)));
    }
    const toml::table* table = node.as_table();
    if (table == nullptr) {
      return fail(fmt::format("{}: invalid type: {}, expected a table for key `{}`", origin,
                              describe(node), section));
    }
    for (auto&& [key_name, value] : *table) {
      const std::string key(key_name.str());
      // Key names are compared exactly, so "Field-Order" is unknown.
      const auto known_key = std::ranges::find(known_section->keys, key_name.str(), &KeySpec::name);
      if (known_key == known_section->keys.end()) {
        return fail(fmt::format("{}: unknown field `{}`, expected one of {}",
                                merged.origin_of(section, key), key,
                                expected_names<KeySpec>(known_section->keys)));
      }
      const Where where{merged.origin_of(section, key), section, key};
      // Each key's function reads the node and stores it into config, or returns the error to pass
      // on.
      Result<void> applied = known_key->apply(value, where, config);
      if (!applied) return std::unexpected(std::move(applied.error()));
    }
  }
  return config;
}

// A TOML float that reads back to the same value: the shortest exact
// decimal form, with ".0" added where it would otherwise read as an integer.
std::string toml_float(double value) {
  // fmt's default output for a double is its shortest form that reads back exactly, so 0.5 stays
  // "0.5" but 1.0 prints "1" and gets ".0" added so TOML reads a float; inf and nan get nothing
  // added.
  std::string text = fmt::format("{}", value);
  if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

template <class T, class Render>
std::string toml_list(const std::vector<T>& items, Render render) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    out += toml_string(render(items[i]));
  }
  return out + "]";
}

}  // namespace

bool LintConfig::is_ignored(LintRule rule) const {
  // A linear search; the ignore list may hold duplicates, which make no difference here.
  return std::ranges::find(ignore, rule) != ignore.end();
}

// The spellings config_to_toml writes; each one is listed in the matching spelling table, so the
// written text reads back to the same values.
std::string_view written_spelling(NameStyle value) {
  switch (value) {
    case NameStyle::Abbreviated:
      return "Abbreviated";
    case NameStyle::Full:
      return "Full";
  }
  // Reached only for a value outside the listed enumerators.
  internal_error("unknown NameStyle");
}

std::string_view written_spelling(FieldOrder value) {
  switch (value) {
    case FieldOrder::Alphabetical:
      return "Alphabetical";
    case FieldOrder::Standard:
      return "Standard";
    case FieldOrder::Unchanged:
      return "Unchanged";
  }
  internal_error("unknown FieldOrder");
}

std::string_view written_spelling(LocationStyle value) {
  switch (value) {
    case LocationStyle::WithState:
      return "WithState";
    case LocationStyle::WithoutState:
      return "WithoutState";
  }
  internal_error("unknown LocationStyle");
}

std::string_view written_spelling(LetterCase value) {
  switch (value) {
    case LetterCase::Upper:
      return "Upper";
    case LetterCase::Lower:
      return "Lower";
  }
  internal_error("unknown LetterCase");
}

std::string_view written_spelling(SyncSource value) {
  switch (value) {
    case SyncSource::Crossref:
      return "Crossref";
    case SyncSource::Dblp:
      return "Dblp";
    case SyncSource::OpenAlex:
      return "OpenAlex";
    case SyncSource::Pubmed:
      return "Pubmed";
    case SyncSource::Doi:
      return "Doi";
  }
  internal_error("unknown SyncSource");
}

// Climbs from `start` to the root and returns the first citeforge.toml entry found on the way,
// nearest first.
std::optional<std::filesystem::path> find_config_file(const std::filesystem::path& start) {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::absolute(start, ec);
  // A path that cannot be made absolute is used as given, so the climb ends at the top of that
  // relative path.
  if (ec) dir = start;
  dir = dir.lexically_normal();
  // For "/a/b/" the file name is empty and parent_path gives "/a/b" again, so the same directory
  // would be tried twice without this step.
  if (!dir.has_filename() && dir != dir.root_path()) dir = dir.parent_path();
  for (;;) {
    // Any entry of that name counts, even one that cannot be read: reading
    // it later reports why, instead of silently using a file further up.
    std::error_code status_error;
    const std::filesystem::path candidate = dir / kConfigFileName;
    // symlink_status does not follow links, so a dangling link counts too; a status that cannot be
    // read comes back as unknown, which counts as absent.
    if (std::filesystem::exists(std::filesystem::symlink_status(candidate, status_error))) {
      return candidate;
    }
    std::filesystem::path parent = dir.parent_path();
    // The root is its own parent; a relative path that has run out has an empty parent.
    if (parent.empty() || parent == dir) return std::nullopt;
    dir = std::move(parent);
  }
}

ConfigLayers base_layers() {
  ConfigLayers layers;
  // The defaults are a default CFConfig written as TOML, so they pass through the same parsing and
  // merging as the files.
  layers.layers.push_back(ConfigLayer{"defaults", std::nullopt, config_to_toml(CFConfig{})});
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  // When the working directory cannot be read, only the defaults layer is used.
  if (ec) return layers;
  if (std::optional<std::filesystem::path> file = find_config_file(cwd)) {
    layers.layers.push_back(ConfigLayer{file->string(), *file, {}});
  }
  return layers;
}

ConfigLayers with_directive(ConfigLayers layers, std::string toml_text) {
  // Pushed last, so a directive block overrides both the defaults and citeforge.toml.
  layers.layers.push_back(ConfigLayer{"directive block", std::nullopt, std::move(toml_text)});
  return layers;
}

Result<CFConfig> resolve_config(const ConfigLayers& layers) {
  MergedLayers merged;
  // Layers are parsed and merged in order; the first layer that fails stops the resolution with
  // its own error.
  for (const ConfigLayer& layer : layers.layers) {
    Result<toml::table> table = parse_layer(layer);
    if (!table) return std::unexpected(std::move(table.error()));
    merged.merge(*table, layer.origin);
  }
  return read_config(merged);
}

// Writes every key of the three sections, with enum values in their written spellings and strings
// escaped by toml_string.
std::string config_to_toml(const CFConfig& config) {
  const LintConfig& lint = config.lint;
  const FormatConfig& format = config.format;
  const SyncConfig& sync = config.sync;
  std::string out = "[lint]\n";
  out += fmt::format("journal-abbreviation = {}\n",
                     toml_string(written_spelling(lint.journal_abbreviation)));
  out +=
      fmt::format("given-name-style = {}\n", toml_string(written_spelling(lint.given_name_style)));
  out += fmt::format("page-range-separator = {}\n", toml_string(lint.page_range_separator));
  out += fmt::format("location-style = {}\n", toml_string(written_spelling(lint.location_style)));
  out += fmt::format("ignore = {}\n", toml_list(lint.ignore, rule_code));
  out += "\n[format]\n";
  out += fmt::format("keyword-case = {}\n", toml_string(written_spelling(format.keyword_case)));
  // fmt writes a bool as true or false, which TOML reads as a boolean.
  out += fmt::format("align-values = {}\n", format.align_values);
  out += fmt::format("field-order = {}\n", toml_string(written_spelling(format.field_order)));
  out += fmt::format("indentation = {}\n", toml_string(format.indentation));
  out += "\n[sync]\n";
  out += fmt::format("sources = {}\n",
                     toml_list(sync.sources, [](SyncSource s) { return written_spelling(s); }));
  out += fmt::format("minimum-score = {}\n", toml_float(sync.minimum_score));
  // Unsigned integers are written in plain decimal; values above the largest TOML integer would
  // not read back.
  out += fmt::format("num-concurrent-requests = {}\n", sync.num_concurrent_requests);
  out += fmt::format("cache-ttl-s = {}\n", sync.cache_ttl_s);
  out += fmt::format("timeout-s = {}\n", sync.timeout_s);
  return out;
}

}  // namespace citeforge

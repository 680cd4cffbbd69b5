// Configuration: every tunable setting in one record, `CFConfig`, resolved from
// layers that override each other key by key: built-in defaults, the nearest
// citeforge.toml, and the directive block at the top of a bibliography file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "config/lint_rule.hpp"

namespace citeforge {

enum class NameStyle : std::uint8_t { Abbreviated, Full };
enum class FieldOrder : std::uint8_t { Alphabetical, Standard, Unchanged };
enum class LocationStyle : std::uint8_t { WithState, WithoutState };
enum class LetterCase : std::uint8_t { Upper, Lower };
enum class SyncSource : std::uint8_t { Crossref, Dblp, OpenAlex, Pubmed, Doi };

struct LintConfig {
  NameStyle journal_abbreviation = NameStyle::Abbreviated;
  NameStyle given_name_style = NameStyle::Full;
  std::string page_range_separator = "--";
  LocationStyle location_style = LocationStyle::WithState;
  std::vector<LintRule> ignore;

  [[nodiscard]] bool is_ignored(LintRule rule) const;
};

struct FormatConfig {
  LetterCase keyword_case = LetterCase::Lower;
  bool align_values = true;
  FieldOrder field_order = FieldOrder::Standard;
  std::string indentation = "  ";
};

struct SyncConfig {
  std::vector<SyncSource> sources = {SyncSource::OpenAlex, SyncSource::Doi, SyncSource::Crossref,
                                     SyncSource::Dblp, SyncSource::Pubmed};
  double minimum_score = 0.0;
  std::uint64_t num_concurrent_requests = 5;
  std::uint64_t cache_ttl_s = 2592000;
  std::uint64_t timeout_s = 120;
};

struct CFConfig {
  LintConfig lint;
  FormatConfig format;
  SyncConfig sync;
};

// The spelling written when the program writes a configuration.
[[nodiscard]] std::string_view written_spelling(NameStyle value);
[[nodiscard]] std::string_view written_spelling(FieldOrder value);
[[nodiscard]] std::string_view written_spelling(LocationStyle value);
[[nodiscard]] std::string_view written_spelling(LetterCase value);
[[nodiscard]] std::string_view written_spelling(SyncSource value);

// One configuration layer: TOML text and where it came from (for messages).
struct ConfigLayer {
  std::string origin;                         // "defaults", a file path, or "directive block"
  std::optional<std::filesystem::path> path;  // a file read when resolving
  std::string text;                           // TOML text when `path` is empty
};

// The layers in order of increasing priority.
struct ConfigLayers {
  std::vector<ConfigLayer> layers;
};

// The nearest citeforge.toml from `start` upward, or nothing. Any directory
// entry of that name counts (even one that cannot be read), and files further
// up are never consulted once one is found.
[[nodiscard]] std::optional<std::filesystem::path> find_config_file(
    const std::filesystem::path& start);
// The defaults plus, if one is found from the working directory, the file layer.
// The file is only read when the configuration is resolved.
[[nodiscard]] ConfigLayers base_layers();

// `text` as a TOML basic string ("..."), with everything that would break
// the line escaped, so that a written setting stays on one line.
[[nodiscard]] std::string toml_string(std::string_view text);
// `layers` with the directive block's TOML text on top.
[[nodiscard]] ConfigLayers with_directive(ConfigLayers layers, std::string toml_text);
// Merges the layers key by key (a table in a higher layer overrides only the
// keys it names; lists are replaced whole) and reads the result strictly into
// a `CFConfig`. Only the winning value of a key is read. Errors begin with the
// origin of the layer that holds the offending text, then ": ", then one of:
// a TOML syntax error with line and column; "unknown field `x`, expected one
// of ..."; "unknown variant `x`, expected one of ..." (every accepted
// spelling); "invalid type: <found>, expected <kind>"; each value error ends
// with " for key `section.key`". A file layer that cannot be read gives the
// system's description.
[[nodiscard]] Result<CFConfig> resolve_config(const ConfigLayers& layers);

// The whole configuration as TOML: tables lint, format and sync with every key
// in declaration order and enumerations in their written spellings.
[[nodiscard]] std::string config_to_toml(const CFConfig& config);

}  // namespace citeforge

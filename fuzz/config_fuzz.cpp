// Fuzzes the configuration: the input as a .bib file's directive block and
// as a citeforge.toml. Either fails with an error or gives a configuration
// that, written as TOML and read again, is the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/utils.hpp"
#include "config/config.hpp"
#include "fuzz_support.hpp"
#include "io/bib_reader.hpp"

namespace {

citeforge::ConfigLayers config_fuzz_defaults() {
  citeforge::ConfigLayers layers;
  layers.layers.push_back(citeforge::ConfigLayer{"defaults", std::nullopt,
                                                 citeforge::config_to_toml(citeforge::CFConfig{})});
  return layers;
}

void require_round_trip(const citeforge::ConfigLayers& defaults,
                        const citeforge::CFConfig& config) {
  const std::string toml = citeforge::config_to_toml(config);
  auto again = citeforge::resolve_config(citeforge::with_directive(defaults, toml));
  citeforge::fuzz::require(again.has_value(), "written configuration does not read");
  citeforge::fuzz::require(citeforge::config_to_toml(*again) == toml,
                           "written configuration reads differently");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static const citeforge::ConfigLayers defaults = config_fuzz_defaults();
  if (auto config = citeforge::file_config(defaults, text)) require_round_trip(defaults, *config);
  citeforge::ConfigLayers file = defaults;
  file.layers.push_back(citeforge::ConfigLayer{"citeforge.toml", std::nullopt, std::string(text)});
  if (auto config = citeforge::resolve_config(file)) require_round_trip(defaults, *config);
  return 0;
}

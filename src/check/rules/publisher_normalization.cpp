// BIB27 publisher_normalization: a publisher known under several names
// ("Springer-Verlag", "Springer Nature") is written in one canonical spelling.
//
// BIB12 location_state: a place of publication names its state or country
// ("Berlin, Germany", "Boston, MA"), so that readers can tell the Cambridges
// apart.
#include <fmt/compile.h>
#include <fmt/format.h>

#include <optional>
#include <string>

#include "check/rules/rules.hpp"
#include "check/rules/utils.hpp"
#include "check/rules/venue_suggestion.hpp"
#include "tables/venue_tables.hpp"
#include "text/tex.hpp"

namespace citeforge::check {
void publisher_normalization(CheckContext& ctx, const RawEntry& entry) {
  for (const RawField& field : entry.fields) {
    if (!same_field_name(field.name, "publisher")) continue;
    const std::optional<FieldText> value = literal_text(field);
    if (!value) continue;
    const std::optional<std::string_view> canonical = lookup_publisher(value->text);
    if (!canonical) continue;
    std::string expected =
        fit_to_value(tex_field_text(*canonical, ctx.dialect), *value, ctx.source);
    if (value->text == expected) continue;
    ctx.report(LintRule::BIB27, value->content, "Non-canonical publisher name",
               fmt::format(FMT_COMPILE("Replace with `{}`"), expected),
               {replace_content_edit(*value, expected)});
  }
}

void location_state(CheckContext& ctx, const RawEntry& entry) {
  if (ctx.config.location_style != LocationStyle::WithState) return;
  for (const RawField& field : entry.fields) {
    if (!same_field_name(field.name, "location") && !same_field_name(field.name, "address")) continue;
    const std::optional<FieldText> value = literal_text(field);
    if (!value) continue;
    const LocationLookup place = lookup_location(value->text);
    switch (place.kind) {
      case LocationLookup::Kind::NotApplicable:
        break;
      case LocationLookup::Kind::Unknown:
        ctx.report(LintRule::BIB12, value->content, "Found location without state/country",
                   "Add state/country like `Berlin, Germany`");
        break;
      case LocationLookup::Kind::Known: {
        // A BibTeX file keeps to ASCII, so "Düsseldorf, Germany" goes in as TeX.
        std::string completed =
            ctx.dialect == Dialect::BibTeX ? unicode_to_tex(place.value) : std::string(place.value);
        ctx.report(LintRule::BIB12, value->content, "Found location without state/country",
                   fmt::format(FMT_COMPILE("Replace with `{}`"), completed),
                   {replace_content_edit(*value, completed)});
        break;
      }
    }
  }
}

}  // namespace citeforge::check

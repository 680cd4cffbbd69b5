// BIB13 month_format: a month is written as the bare three-letter macro
// (month = jun), which styles turn into the month name of the document's
// language. Braced or quoted text is reported, even when it holds the macro's name.
#include <fmt/compile.h>
#include <fmt/format.h>

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "check/rules/rules.hpp"
#include "check/rules/utils.hpp"

namespace citeforge::check {
namespace {

// Month spellings (lower case) and their macro.
constexpr std::array<std::pair<std::string_view, std::string_view>, 23> kMonthSpellings = {{
    {"january", "jan"}, {"jan", "jan"},      {"february", "feb"}, {"feb", "feb"},
    {"march", "mar"},   {"mar", "mar"},      {"april", "apr"},    {"apr", "apr"},
    {"may", "may"},     {"june", "jun"},     {"jun", "jun"},      {"july", "jul"},
    {"jul", "jul"},     {"august", "aug"},   {"aug", "aug"},      {"september", "sep"},
    {"sep", "sep"},     {"october", "oct"},  {"oct", "oct"},      {"november", "nov"},
    {"nov", "nov"},     {"december", "dec"}, {"dec", "dec"},
}};

}  // namespace

void month_format(CheckContext& ctx, const RawEntry& entry) {
  const std::optional<FieldText> month = field_text(entry, "month");
  if (!month) return;
  const Span value = month->field->value_span;
  const std::string text = ascii_lowercase(month->text);
  for (const auto& [spelling, macro] : kMonthSpellings) {
    if (text != spelling) continue;
    ctx.report(LintRule::BIB13, value, "Incorrect month format",
               fmt::format(FMT_COMPILE("Replace with {} (without quotes or braces)"), macro),
               {replace_edit(value, std::string(macro))});
    return;
  }
  ctx.report(LintRule::BIB13, value, "Incorrect month format",
             "Replace with one of [jan, feb, mar, ...] (without quotes or braces)");
}

}  // namespace citeforge::check

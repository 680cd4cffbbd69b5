// BIB32 implausible_date: years before printing or after next year, months and
// days that do not exist, and `year` and `date` that name different years.
#include <fmt/compile.h>
#include <fmt/format.h>
#include <re2/re2.h>

#include <chrono>
#include <limits>
#include <string>

#include "check/rules/rules.hpp"
#include "check/rules/utils.hpp"
#include "text/regex.hpp"

namespace citeforge::check {
namespace {

constexpr std::string_view kDateHelp = "Correct the date";

// An optional sign and decimal digits that fit in 32 bits.
std::optional<std::int32_t> parse_int32(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.front() == '+') return std::nullopt;
  const std::optional<std::uint64_t> magnitude = parse_unsigned(text);
  // The most negative value has one more unit of magnitude than the largest.
  const std::uint64_t limit =
      static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) + (negative ? 1 : 0);
  if (!magnitude || *magnitude > limit) return std::nullopt;
  const auto value = static_cast<std::int64_t>(*magnitude);
  return static_cast<std::int32_t>(negative ? -value : value);
}

bool is_leap_year(std::int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::int64_t days_in_month(std::int64_t year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && is_leap_year(year)) return 29;
  return kDays[static_cast<std::size_t>(month - 1)];
}

// Printed works start around 1450; nothing is published later than next year.
bool is_implausible_year(std::int64_t year, std::int64_t now) {
  return year < 1450 || year > now + 1;
}

// A part of a date: year, optional month, optional day, as digits.
struct DatePart {
  std::int64_t year;
  re2::StringPiece month;  // empty when absent
  re2::StringPiece day;    // empty when absent
};

std::optional<DatePart> parse_date_part(std::string_view part) {
  static const Regex kDatePart{R"(^(\d{4})(-(\d{2})(-(\d{2}))?)?$)"};
  re2::StringPiece year;
  DatePart parsed{};
  if (!RE2::PartialMatch(part, *kDatePart, &year, nullptr, &parsed.month, nullptr, &parsed.day)) {
    return std::nullopt;
  }
  parsed.year = static_cast<std::int64_t>(*parse_unsigned(year));
  return parsed;
}

void check_date_part(CheckContext& ctx, std::string_view part, Span span, std::int64_t now) {
  const std::optional<DatePart> date = parse_date_part(part);
  if (!date) return;
  if (is_implausible_year(date->year, now)) {
    ctx.report(LintRule::BIB32, span,
               fmt::format(FMT_COMPILE("`{}` has an implausible year ({})"), part, date->year),
               kDateHelp);
    return;
  }
  if (date->month.empty()) return;
  const auto month = static_cast<int>(*parse_unsigned(date->month));
  if (month < 1 || month > 12) {
    ctx.report(LintRule::BIB32, span,
               fmt::format(FMT_COMPILE("`{}` has an invalid month ({})"), part,
                           std::string_view(date->month)),
               kDateHelp);
    return;
  }
  if (date->day.empty()) return;
  const auto day = static_cast<std::int64_t>(*parse_unsigned(date->day));
  if (day == 0 || day > days_in_month(date->year, month)) {
    ctx.report(
        LintRule::BIB32, span,
        fmt::format(FMT_COMPILE("`{}` has an invalid day ({})"), part, std::string_view(date->day)),
        kDateHelp);
  }
}

}  // namespace

std::int64_t year_of_day(std::int64_t days_since_epoch) {
  // 3652425 / 10000 is the mean length of a Gregorian year in days.
  return 1970 + days_since_epoch * 10000 / 3652425;
}

std::int64_t current_year() {
  const auto days = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  return year_of_day(days.time_since_epoch().count());
}

void implausible_date(CheckContext& ctx, const RawEntry& entry) {
  // Read once per process: no run lasts long enough for the year to matter.
  static const std::int64_t now = current_year();
  const std::optional<FieldText> year = field_text(entry, "year");
  std::optional<std::int32_t> year_value;
  if (year) year_value = parse_int32(trim_unicode(year->text));
  if (year_value && is_implausible_year(*year_value, now)) {
    ctx.report(LintRule::BIB32, year->content,
               fmt::format(FMT_COMPILE("`year` has an implausible value ({})"), *year_value),
               "Correct the year");
  }

  const std::optional<FieldText> date = field_text(entry, "date");
  if (!date) return;
  const std::string_view text = date->text;
  std::size_t part_start = 0;
  while (part_start <= text.size()) {
    std::size_t part_end = text.find('/', part_start);
    if (part_end == std::string_view::npos) part_end = text.size();
    const std::string_view part = text.substr(part_start, part_end - part_start);
    if (!part.empty()) {
      check_date_part(ctx, part, sub_span(date->content, part_start, part.size()), now);
    }
    part_start = part_end + 1;
  }

  if (!year_value) return;
  const std::optional<DatePart> first = parse_date_part(text.substr(0, text.find('/')));
  if (first && first->year != *year_value) {
    ctx.report(
        LintRule::BIB32, date->content,
        fmt::format(FMT_COMPILE("`year` ({}) and `date` ({}) disagree"), *year_value, first->year),
        "Make `year` and `date` consistent");
  }
}

}  // namespace citeforge::check

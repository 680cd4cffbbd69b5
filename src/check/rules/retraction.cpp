// BIB28 retraction: whether OpenAlex marks the work of an entry's DOI as
// retracted. The answers are cached for a day; any failure, also an answer
// that is not what was asked for, means nothing to report.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "check/rules/online.hpp"
#include "check/rules/utils.hpp"

namespace citeforge::check {
namespace {

// `is_retracted` of the first work of an answer: false when there is no work,
// nothing when the answer does not have the expected shape.
std::optional<bool> first_work_retracted(const std::string& body) {
  const nlohmann::json answer = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!answer.is_object()) return std::nullopt;
  const auto results = answer.find("results");
  if (results == answer.end() || !results->is_array()) return std::nullopt;
  if (results->empty()) return false;
  const nlohmann::json& work = results->front();
  if (!work.is_object()) return std::nullopt;
  const auto retracted = work.find("is_retracted");
  if (retracted == work.end() || !retracted->is_boolean()) return std::nullopt;
  return retracted->get<bool>();
}

// Whole seconds, at least one, no shorter than `limit`.
std::uint64_t seconds_covering(std::chrono::milliseconds limit) {
  const auto ms = static_cast<std::uint64_t>(std::max<std::int64_t>(limit.count(), 1));
  return (ms + 999) / 1000;
}

}  // namespace

void retraction(CheckContext& ctx, const RawEntry& entry, const OnlineAccess& online) {
  const std::optional<FieldText> doi = field_text(entry, "doi");
  if (!doi) return;
  net::CachedRequest request;
  request.url = online.client.services.openalex + "works";
  // The DOI as written: OpenAlex matches it in any of its forms.
  request.query = {
      {"filter", "doi:" + std::string(doi->text)}, {"select", "is_retracted"}, {"per-page", "1"}};
  request.cache_ttl_s = kRetractionCacheTtlS;
  request.timeout_s = seconds_covering(online.timeout);
  const Result<std::string> body = net::cached_get(online.client, request);
  if (!body) return;
  const std::optional<bool> retracted = first_work_retracted(*body);
  if (!retracted) {
    // Served again for a day, an unusable answer would hide a retraction
    // that a later answer shows.
    net::cache_forget(online.client, request);
    return;
  }
  if (!*retracted) return;
  ctx.report(LintRule::BIB28, doi->content, "This work has been retracted according to OpenAlex",
             "Remove or replace this reference");
}

}  // namespace citeforge::check

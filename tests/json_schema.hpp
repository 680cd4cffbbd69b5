// A JSON Schema loaded from a file, for tests that check written documents
// against the published schema of their format (valijson).
#pragma once

#include <nlohmann/json.hpp>
#include <valijson/adapters/nlohmann_json_adapter.hpp>
#include <valijson/schema.hpp>
#include <valijson/schema_parser.hpp>
#include <valijson/validator.hpp>

#include <filesystem>
#include <string>

#include "test_support.hpp"

namespace citeforge::testing {

class JsonSchema {
 public:
  explicit JsonSchema(const std::filesystem::path& file,
                      valijson::SchemaParser::Version version = valijson::SchemaParser::kDraft7)
      : document_(nlohmann::json::parse(read_text(file))) {
    valijson::SchemaParser parser(version);
    valijson::adapters::NlohmannJsonAdapter adapter(document_);
    parser.populateSchema(adapter, schema_);
  }

  // The first problems found, or "" for a valid document.
  [[nodiscard]] std::string problems(const nlohmann::json& document) const {
    valijson::Validator validator;
    valijson::ValidationResults results;
    valijson::adapters::NlohmannJsonAdapter adapter(document);
    if (validator.validate(schema_, adapter, &results)) return "";
    std::string text;
    valijson::ValidationResults::Error error;
    for (int shown = 0; shown < 5 && results.popError(error); ++shown) {
      for (const std::string& part : error.context) text += part;
      text += ": " + error.description + "\n";
    }
    return text;
  }

 private:
  nlohmann::json document_;
  valijson::Schema schema_;
};

}  // namespace citeforge::testing

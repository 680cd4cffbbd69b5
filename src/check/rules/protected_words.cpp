/*
 * Tells whether a word is in the protected word table: a found key means protected.
 */
#include "check/rules/protected_words.hpp"

#include "check/rules/perfect_hash.hpp"
#include "check/rules/table_data.hpp"

namespace citeforge::check {

bool is_protected_word(std::string_view word) {
  return find_key(table_data::kProtectedWords, word).has_value();
}

}  // namespace citeforge::check

#include "tables/protected_words.hpp"

#include "tables/perfect_hash.hpp"
#include "tables/table_data.hpp"

namespace citeforge {

bool is_protected_word(std::string_view word) {
  // Every listed word starts with a capital, a TeX accent or a non-ASCII
  // letter, so the common lower-case word of a title needs no hashing.
  if (word.empty() || (word[0] >= 'a' && word[0] <= 'z')) return false;
  return find_key(table_data::kProtectedWords, word).has_value();
}

}  // namespace citeforge

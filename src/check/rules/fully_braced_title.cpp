// BIB35 fully_braced_title: a title wrapped whole in one more pair of braces
// keeps every letter's case, which is rarely meant; only the words that need
// it should be protected. A title that is a single such word ({BERT}) is fine.
#include <fmt/format.h>

#include "check/rules/protect_words.hpp"
#include "check/rules/rules.hpp"
#include "check/rules/utils.hpp"

namespace citeforge::check {
namespace {

// Whether the "{" at the start of `text` is closed by its last character.
bool outer_group_spans_all(std::string_view text) {
  int depth = 0;
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    if (text[pos] == '{') ++depth;
    if (text[pos] == '}' && --depth == 0) return pos + 1 == text.size();
  }
  return false;
}

// Whether a double quote of `text` stands outside all of its brace groups.
bool has_bare_quote(std::string_view text) {
  int depth = 0;
  for (char c : text) {
    if (c == '{') ++depth;
    if (c == '}') --depth;
    if (c == '"' && depth <= 0) return true;
  }
  return false;
}

}  // namespace

void fully_braced_title(CheckContext& ctx, const RawEntry& entry) {
  const std::optional<FieldText> title = field_text(entry, "title");
  if (!title) return;
  const std::string_view text = title->text;
  if (text.size() < 2 || text.front() != '{' || text.back() != '}') return;
  if (!outer_group_spans_all(text)) return;
  const std::string_view inner = text.substr(1, text.size() - 2);
  if (is_single_protect_word(inner)) return;
  // In a quoted title the outer braces may be what keeps a quote from ending
  // the value; then they stay.
  const bool quoted = title->content.start > 0 && ctx.source[title->content.start - 1] == '"';
  std::vector<TextEdit> edits;
  if (!(quoted && has_bare_quote(inner))) {
    edits.push_back(replace_content_edit(*title, std::string(inner)));
  }
  ctx.report(LintRule::BIB35, title->content,
             "`title` is wrapped in a redundant extra pair of braces",
             "Remove the outer braces (protect only the words that need it)", std::move(edits));
}

}  // namespace citeforge::check

// The clean-up that `sync` and `autosync` give the entries they write: the
// fixes of three character rules — BIB26 html_entities (references such as
// "&amp;" decoded), BIB24 unescaped_tex_char (TeX's special characters
// escaped) and BIB17 unicode_issues (characters in the form of the dialect) —
// applied to freshly rendered entry text. Nothing is reported or printed, and
// no configuration is read: these rules have no settings and the `ignore`
// list does not apply here.
#pragma once

#include <string>
#include <string_view>

#include "io/bib_reader.hpp"

namespace citeforge::check {

// `text` (one or more rendered entries in `dialect`) with the fixes of BIB26,
// BIB24 and BIB17 applied, rule after rule on each entry. Fixing may uncover
// more to fix (an entity that decodes to "é" in a BibTeX file, which BIB17
// then writes as {\'e}), so the rules run again over the result until it no
// longer changes, a few rounds at most. Text that does not parse is returned
// as it is.
[[nodiscard]] std::string clean_written_entries(std::string_view text, Dialect dialect);

}  // namespace citeforge::check

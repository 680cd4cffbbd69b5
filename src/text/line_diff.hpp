// Unified diffs of two texts, line by line, as `diff -u` writes them.
#pragma once

#include <string>
#include <string_view>

namespace citeforge {

// Appends the unified diff that turns `before` into `after` to `out`: a
// "--- name" and a "+++ name" line, then hunks with three lines of context
// under "@@ -start,count +start,count @@" headers (",count" left out when it
// is 1). A last line without a line feed is followed by "\ No newline at end
// of file". With `colour`, headers are bold, hunk headers cyan, removed lines
// red and added lines green. Appends nothing when the texts are equal.
void append_unified_diff(std::string& out, std::string_view name, std::string_view before,
                         std::string_view after, bool colour);

}  // namespace citeforge

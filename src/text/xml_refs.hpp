// Character references as XML writes them ("R&amp;D", "&#233;"), decoded the
// way an XML reader unescapes text: web metadata services send titles and
// publisher names with such references left in.
#pragma once

#include <string>
#include <string_view>

namespace citeforge {

// `text` with the five predefined references (&amp; &lt; &gt; &quot; &apos;)
// and the numeric ones ("&#" decimal ";", "&#x" hexadecimal ";") replaced by
// their characters. Decoding is all or nothing: when the text holds any other
// "&name;", a numeric reference that names no character XML allows, or an "&"
// without a ";" after it, the text is returned unchanged as a whole, so a
// bare "&" ("A & B") never loses anything.
[[nodiscard]] std::string decode_xml_references(std::string_view text);

}  // namespace citeforge

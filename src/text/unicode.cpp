/*
 * Implements the header's Unicode services, converting UTF-8 to an ICU UnicodeString only when the
 * text is not pure ASCII; `is_ascii` picks the path, and ASCII text goes to byte-wise helpers or
 * is returned as it is. `grapheme_boundaries` walks the bytes itself and hands the whole text to a
 * per-thread ICU break iterator at the first character that may join a neighbour. Both
 * normalisation forms share `normalize`, which takes the ICU instance getter. Transliteration uses
 * one lazily built transliterator shared under a mutex.
 */
#include "text/unicode.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <memory>
#include <mutex>

#include "base/error.hpp"
#include "base/utils.hpp"

namespace citeforge {
namespace {

// Empty text counts as ASCII. Every byte of a multi-byte UTF-8 character is 0x80 or above, so a
// true result means each character is one byte.
bool is_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::string to_utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

icu::UnicodeString from_utf8(std::string_view text) {
  return icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// `instance` is an ICU getter such as `getNFCInstance`, called only for non-ASCII text. ASCII text
// is its own NFC and NFD, so it is copied back unchanged. The status is checked after fetching the
// normaliser and again after normalising; either failure goes to `internal_error`.
std::string normalize(std::string_view text, const icu::Normalizer2* (*instance)(UErrorCode&)) {
  if (is_ascii(text)) return std::string(text);
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = instance(status);
  if (U_FAILURE(status)) internal_error("ICU normaliser unavailable");
  icu::UnicodeString result = normalizer->normalize(from_utf8(text), status);
  if (U_FAILURE(status)) internal_error("ICU normalisation failed");
  return to_utf8(result);
}

// Whether a character can belong to one grapheme cluster with a neighbour
// (a combining mark, a joiner, a Hangul jamo, a regional indicator, ...).
// Characters of the break classes Other and Control always stand alone.
bool may_join_neighbour(char32_t cp) {
  const auto gcb = static_cast<UGraphemeClusterBreak>(
      u_getIntPropertyValue(static_cast<UChar32>(cp), UCHAR_GRAPHEME_CLUSTER_BREAK));
  return gcb != U_GCB_OTHER && gcb != U_GCB_CONTROL;
}

// Break iterators carry the text they walk, so each thread keeps its own.
icu::BreakIterator& character_break_iterator() {
  // The lambda runs once per thread, on that thread's first call, so one thread's `setText` never
  // disturbs another's walk.
  thread_local const std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !it) internal_error("ICU break iterator unavailable");
    return it;
  }();
  return *iterator;
}

// The UText only wraps `text`, so it is closed once the boundaries are collected.
std::vector<std::size_t> icu_grapheme_boundaries(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  if (U_FAILURE(status)) internal_error("ICU text wrapper unavailable");
  icu::BreakIterator& iterator = character_break_iterator();
  iterator.setText(utext, status);
  if (U_FAILURE(status)) internal_error("ICU break iterator rejected its text");
  std::vector<std::size_t> boundaries;
  // Over UTF-8 text the iterator's indices are byte offsets.
  for (int32_t pos = iterator.first(); pos != icu::BreakIterator::DONE; pos = iterator.next()) {
    boundaries.push_back(static_cast<std::size_t>(pos));
  }
  utext_close(utext);
  return boundaries;
}

}  // namespace

// Example "a\r\nb": boundaries are pushed at 0 ('a') and 1 ('\r'), skipped at 2 ('\n' after '\r'),
// pushed at 3 ('b'), then 4 closes the list, giving {0, 1, 3, 4}. The reserve covers the largest
// possible count, one per byte plus the end.
std::vector<std::size_t> grapheme_boundaries(std::string_view text) {
  std::vector<std::size_t> boundaries;
  boundaries.reserve(text.size() + 1);
  for (std::size_t pos = 0; pos < text.size();) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      if (!(byte == '\n' && pos > 0 && text[pos - 1] == '\r')) boundaries.push_back(pos);
      ++pos;
      continue;
    }
    const DecodedChar d = decode_utf8(text, pos);
    // The boundaries gathered so far are dropped and ICU recomputes them over the whole text, so a
    // joining character found late still gets correct clusters.
    if (may_join_neighbour(d.cp)) return icu_grapheme_boundaries(text);
    boundaries.push_back(pos);
    pos += d.length;
  }
  boundaries.push_back(text.size());
  return boundaries;
}

// Full mapping can change the length. Under the root locale, upper-casing "ß" gives "SS".
std::string to_lower_full(std::string_view text) {
  if (is_ascii(text)) return ascii_lowercase(text);
  icu::UnicodeString s = from_utf8(text);
  s.toLower(icu::Locale::getRoot());
  return to_utf8(s);
}

std::string to_upper_full(std::string_view text) {
  if (is_ascii(text)) return ascii_uppercase(text);
  icu::UnicodeString s = from_utf8(text);
  s.toUpper(icu::Locale::getRoot());
  return to_utf8(s);
}

std::string to_nfc(std::string_view text) {
  return normalize(text, &icu::Normalizer2::getNFCInstance);
}
std::string to_nfd(std::string_view text) {
  return normalize(text, &icu::Normalizer2::getNFDInstance);
}

bool is_alphabetic(char32_t cp) {
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ALPHABETIC);
}
bool is_alphanumeric(char32_t cp) {
  return is_alphabetic(cp) || u_charType(static_cast<UChar32>(cp)) == U_DECIMAL_DIGIT_NUMBER;
}
bool is_lowercase(char32_t cp) {
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_LOWERCASE);
}
bool is_uppercase(char32_t cp) {
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_UPPERCASE);
}

// ASCII bytes are tested by range without ICU; other characters are decoded and tested for the
// Uppercase property. The scan stops at the first hit, and empty text gives false.
bool has_uppercase(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      if (b >= 'A' && b <= 'Z') return true;
      ++i;
      continue;
    }
    const DecodedChar d = decode_utf8(text, i);
    if (is_uppercase(d.cp)) return true;
    i += d.length;
  }
  return false;
}

// One mask test covers the categories Mn, Mc and Me at once.
bool is_combining_mark(char32_t cp) {
  return (U_GET_GC_MASK(static_cast<UChar32>(cp)) & U_GC_M_MASK) != 0;
}

std::u32string canonical_decomposition(char32_t cp) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  if (U_FAILURE(status)) internal_error("ICU normaliser unavailable");
  icu::UnicodeString mapping;
  // A false result means `cp` has no canonical decomposition. Example: U+00E9 decomposes to U+0065
  // U+0301.
  if (!nfd->getDecomposition(static_cast<UChar32>(cp), mapping)) return std::u32string(1, cp);
  std::u32string out;
  // `mapping` is UTF-16; stepping by `moveIndex32` yields whole code points, so a surrogate pair
  // becomes one char32_t.
  for (int32_t i = 0; i < mapping.length(); i = mapping.moveIndex32(i, 1)) {
    out += static_cast<char32_t>(mapping.char32At(i));
  }
  return out;
}

std::string transliterate_to_ascii(std::string_view text) {
  if (is_ascii(text)) return std::string(text);
  // ICU transliterators keep per-call state and may not be shared between
  // threads; one instance behind a lock is enough for the rare keyless entry.
  static std::mutex mutex;
  // Built once on first use. The lock below is held only while transliterating; the conversions
  // before and after it run unlocked.
  static const std::unique_ptr<icu::Transliterator> transliterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> t(
        icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
    if (U_FAILURE(status) || !t) internal_error("ICU transliterator unavailable");
    return t;
  }();
  icu::UnicodeString s = from_utf8(text);
  {
    const std::lock_guard<std::mutex> lock(mutex);
    transliterator->transliterate(s);
  }
  std::string out;
  // The walk goes by code point, so a leftover character outside the BMP becomes a single "[?]",
  // not one per UTF-16 unit.
  for (int32_t i = 0; i < s.length(); i = s.moveIndex32(i, 1)) {
    const UChar32 cp = s.char32At(i);
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else {
      out += "[?]";
    }
  }
  return out;
}

// Steps back from byte `pos - 1` to the start of the character that holds it, so `pos` may follow
// a multi-byte character.
bool alphanumeric_before(std::string_view text, std::size_t pos) {
  if (pos == 0) return false;
  std::size_t start = pos - 1;
  while (start > 0 && !is_char_boundary(text, start)) --start;
  return is_alphanumeric(decode_utf8(text, start).cp);
}

bool alphanumeric_at(std::string_view text, std::size_t pos) {
  return pos < text.size() && is_alphanumeric(decode_utf8(text, pos).cp);
}

}  // namespace citeforge

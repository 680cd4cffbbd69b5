// libFuzzer target: parses arbitrary UTF-8 text and resolves it, checking
// the span invariants that the formatter and the check rules rely on.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "base/utils.hpp"
#include "io/bib_parser.hpp"
#include "io/bib_reader.hpp"

namespace {

using citeforge::Span;

// Stops the run with a message naming the broken invariant.
void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    // Aborting, rather than returning, makes libFuzzer count the input as a crash and keep it for
    // reproduction.
    std::abort();
  }
}

// Holds when inner is not inverted, lies within outer, and both of its ends fall on UTF-8
// character boundaries, so cutting text at the span never splits a multi-byte character.
void check_span(std::string_view text, Span outer, Span inner, const char* what) {
  require(inner.start <= inner.end, what);
  require(inner.start >= outer.start && inner.end <= outer.end, what);
  require(citeforge::is_char_boundary(text, inner.start), what);
  require(citeforge::is_char_boundary(text, inner.end), what);
}

void check_value(std::string_view text, Span value, std::span<const citeforge::ValuePiece> pieces) {
  require(!pieces.empty(), "value without pieces");
  // Checked before indexing text[value.end - 1], which on an empty span would read before
  // value.start, or wrap below zero when it starts at 0.
  require(!value.empty(), "empty value span");
  require(!citeforge::is_ascii_space(text[value.start]) &&
              !citeforge::is_ascii_space(text[value.end - 1]),
          "value span with outer white space");
  // cursor is the end of the previous piece, starting at the value's start; each piece's span from
  // span_in must lie inside the value.
  std::uint32_t cursor = value.start;
  for (const citeforge::ValuePiece& piece : pieces) {
    const Span span = citeforge::span_in(text, piece.text());
    check_span(text, value, span, "piece outside its value");
    // Equality is allowed, so adjacent pieces pass but overlapping or reordered ones do not.
    require(span.start >= cursor, "pieces out of order");
    cursor = span.end;
  }
}

void check(std::string_view text, const citeforge::RawBibliography& raw) {
  // Entries are checked in order against the whole text, and previous_end makes them disjoint and
  // ascending.
  const Span all{0, static_cast<std::uint32_t>(text.size())};
  std::uint32_t previous_end = 0;
  for (const citeforge::RawEntry& e : raw.entries) {
    check_span(text, all, e.span, "entry outside the text");
    require(e.span.start >= previous_end, "entries overlap");
    // Two bytes at least keep the opening '@' and the closing delimiter apart, and keep e.span.end
    // - 1 inside the entry.
    require(e.span.size() >= 2, "entry too short");
    require(text[e.span.start] == '@', "entry does not start with @");
    const char last = text[e.span.end - 1];
    require(last == '}' || last == ')', "entry does not end with its delimiter");
    check_span(text, e.span, e.kind_span, "kind outside its entry");
    check_span(text, e.span, e.key_span, "key outside its entry");
    require(e.key_span.start >= e.kind_span.end, "key before kind");
    require(e.kind.data() == text.data() + e.kind_span.start && e.kind.size() == e.kind_span.size(),
            "kind view differs from its span");
    require(e.key.data() == text.data() + e.key_span.start && e.key.size() == e.key_span.size(),
            "key view differs from its span");
    // Fields must follow the key, and each field name must start at or after the end of the
    // previous field's value.
    std::uint32_t cursor = e.key_span.end;
    for (const citeforge::RawField& f : e.fields) {
      check_span(text, e.span, f.name_span(), "field name outside its entry");
      check_span(text, e.span, f.value_span, "value outside its entry");
      require(f.name_span().start >= cursor, "fields out of order");
      require(f.value_span.start >= f.name_span().end, "value before its name");
      require(!f.name.empty() && f.name.data() == text.data() + f.name_span().start &&
                  f.name.size() == f.name_span().size(),
              "name view differs from its span");
      check_value(text, f.value_span, f.pieces());
      cursor = f.value_span.end;
    }
    previous_end = e.span.end;
  }
  // String definitions are only bounded by the text and their own command; their order relative to
  // entries is not checked.
  for (const citeforge::RawStringDef& d : raw.strings) {
    check_span(text, all, d.span, "@string outside the text");
    check_span(text, d.span, d.name_span, "@string name outside its command");
    check_span(text, d.span, d.value_span, "@string value outside its command");
    check_value(text, d.value_span, d.pieces());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Inputs that are not valid UTF-8 are ignored, since every span check assumes character
  // boundaries.
  if (!citeforge::is_valid_utf8(text)) return 0;
  const auto raw = citeforge::parse_bibliography(text);
  // On a parse failure, the only requirement is that the error span lies within the text.
  if (!raw) {
    const Span error = raw.error().span;
    require(error.start <= error.end && error.end <= text.size(), "error range outside the text");
    return 0;
  }
  check(text, *raw);
  const auto resolved = citeforge::resolve_bibliography(text, *raw);
  if (resolved) {
    // Resolution maps raw entries one to one, so the counts must match.
    require(resolved->entries.size() == raw->entries.size(), "resolved entry count");
  } else {
    const Span error = resolved.error().span;
    require(error.start <= error.end && error.end <= text.size(), "error range outside the text");
  }
  // These results are discarded; the calls only run the code so that a crash or a sanitizer
  // finding shows up.
  for (const citeforge::RawEntry& e : raw->entries) (void)citeforge::is_skipped(e);
  (void)citeforge::read_directive_block(text);
  if (auto nodes = citeforge::brace_structure(text)) (void)nodes->size();
  return 0;
}

/*
 * Turns a metadata record into a keyless GenericEntry. Two lambdas append each present slot in a
 * fixed order, which becomes the write order. The name and date fields are only placeholders with
 * empty text; their values are copied into the entry's own members at the end.
 */
#include "sync/record.hpp"

namespace citeforge::sync {
namespace {

// For example, {"1234-5678", "8765-4321"} gives "1234-5678, 8765-4321".
std::string join_list(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) {
    if (!out.empty()) out += ", ";
    out += item;
  }
  return out;
}

}  // namespace

GenericEntry record_to_generic_entry(const MetadataRecord& record) {
  GenericEntry entry;
  auto& fields = entry.fields;
  // An absent optional adds no field at all, rather than a field with an empty value.
  const auto add = [&fields](FieldKind kind, const std::optional<std::string>& value) {
    if (value) fields.emplace_back(kind, *value);
  };
  const auto add_list = [&fields](FieldKind kind, const std::vector<std::string>& values) {
    if (!values.empty()) fields.emplace_back(kind, join_list(values));
  };
  // These three placeholders come first so that names and the date are written ahead of the title.
  if (!record.authors.empty()) fields.emplace_back(FieldKind::Authors, "");
  if (!record.editors.empty()) fields.emplace_back(FieldKind::Editors, "");
  if (record.date) fields.emplace_back(FieldKind::DatePublished, "");
  add(FieldKind::Title, record.title);
  add(FieldKind::Subtitle, record.subtitle);
  add(FieldKind::JournalTitle, record.journal_title);
  add(FieldKind::BookTitle, record.book_title);
  add(FieldKind::Series, record.series);
  add(FieldKind::Institution, record.institution);
  add(FieldKind::Volume, record.volume);
  add(FieldKind::Issue, record.issue);
  add(FieldKind::Chapter, record.chapter);
  add(FieldKind::Pages, record.pages);
  add(FieldKind::Eid, record.eid);
  add(FieldKind::Publisher, record.publisher);
  add_list(FieldKind::Issn, record.issn);
  add_list(FieldKind::Isbn, record.isbn);
  if (!record.urls.empty()) fields.emplace_back(FieldKind::Url, record.urls.front());
  add(FieldKind::Abstract, record.abstract_text);
  add_list(FieldKind::Keywords, record.keywords);
  add(FieldKind::Note, record.note);
  add(FieldKind::Doi, record.doi);
  add(FieldKind::Place, record.place);
  add(FieldKind::Source, record.source);
  add(FieldKind::ArchivePrefix, record.archive_prefix);
  add(FieldKind::ArchiveEprint, record.archive_eprint);
  add(FieldKind::ArchivePrimaryClass, record.archive_primary_class);
  // Without these copies, the placeholder fields added above would hold nothing.
  entry.authors = record.authors;
  entry.editors = record.editors;
  entry.date = record.date;
  entry.entry_type = record.entry_type;
  return entry;
}

}  // namespace citeforge::sync

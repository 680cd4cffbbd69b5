// The `convert` command: reads a bibliography in one format and writes it in
// another, both chosen by file-name extension (bib, json, ris).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>

#include "base/command_io.hpp"
#include "base/error.hpp"
#include "config/config.hpp"
#include "io/bib_reader.hpp"
#include "io/utils.hpp"
#include "model/generic_entry.hpp"
#include "text/edit.hpp"

namespace citeforge {

// Renders entries one by one in an output format and passes the text on to
// a sink in pieces of about 64 KiB, so that no output is ever held whole.
// Bib and RIS entries are separated by an empty line and each ends with a
// line feed; CSL-JSON entries form one pretty-printed array followed by a
// line feed.
class ConvertRenderer {
 public:
  // `layout` is used for bib output, in `dialect`. `sink` must outlive the
  // renderer.
  ConvertRenderer(FileFormat format, Dialect dialect, FormatConfig layout, ByteSink& sink);

  // Fails with "csl_json(): Failed to convert data to JSON" when a JSON text
  // cannot be written.
  [[nodiscard]] Result<void> add(GenericEntry entry);
  // Closes the output and passes on what is left. False when the sink failed
  // at any point (a sink that failed is given nothing more).
  [[nodiscard]] bool finish();

 private:
  void pass_on(bool all);

  FileFormat format_;
  Dialect dialect_;
  FormatConfig layout_;
  ByteSink& sink_;
  std::string pending_;
  std::unordered_set<std::string> ris_skipped_names_;  // warned once each
  bool first_ = true;
  bool sink_failed_ = false;
};

// `citeforge convert INPUT OUTPUT`: reads INPUT (UTF-8) by its extension (a
// .bib file through `BibEntryReader`, so that every entry stands on its own),
// writes every entry in input order to OUTPUT by its extension (a bib output
// is BibLaTeX when its name without extension ends in "-biblatex", BibTeX
// otherwise, laid out by the format section of `base`: the defaults and the
// nearest citeforge.toml). The text goes to a temporary file in OUTPUT's own
// directory, created before the input is parsed, which replaces OUTPUT only
// once the whole text is written; on any error OUTPUT is left as it was and
// the temporary file removed. Returns 0; nothing is printed on success. Reader warnings go
// through `emit_warning`. A bib input is read in the dialect its name gives.
[[nodiscard]] Result<int> run_convert_command(const std::filesystem::path& input,
                                              const std::filesystem::path& output,
                                              const ConfigLayers& base, CommandIo io);

// Where `convert` takes its input from when it is not a file read by its
// name: standard input's text, with its format and (for a .bib text) its
// dialect given instead of read from a name.
struct ConvertSource {
  const std::string* text = nullptr;
  std::optional<FileFormat> format;
  std::optional<Dialect> dialect;
};

// `run_convert_command` with the input's text, format or dialect given by
// `source` where it says so.
[[nodiscard]] Result<int> run_convert_command(const std::filesystem::path& input,
                                              const std::filesystem::path& output,
                                              const ConfigLayers& base, CommandIo io,
                                              const ConvertSource& source);

}  // namespace citeforge

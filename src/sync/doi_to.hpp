// The `doi-to` command: the bibliography entry of one DOI, printed as
// BibLaTeX, BibTeX, one CSL-JSON object or one RIS record.
#pragma once

#include <string_view>

#include "base/command_io.hpp"
#include "base/error.hpp"
#include "config/config.hpp"
#include "io/output_format.hpp"
#include "net/cached_get.hpp"

namespace citeforge::sync {

// Looks the DOI up (`fetch_doi_metadata`, with the sync settings of the base
// configuration), turns the record into an entry, normalises it for the .bib
// formats, and prints the rendered entry and a line feed on `io.out`.
// `online` says where the services and the cache are; the program passes
// the defaults.
[[nodiscard]] Result<int> run_doi_to_command(OutputFormat format, std::string_view doi,
                                             const ConfigLayers& base, CommandIo io,
                                             net::OnlineSettings online = {});

}  // namespace citeforge::sync

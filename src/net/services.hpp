// Where the online services live: the one place that names their base URLs.
// Every request URL is one of these followed by a path; tests point them at
// fake services on the loopback interface.
#pragma once

#include <string>

#include "model/doi.hpp"

namespace citeforge::net {

struct Services {
  // The public DOI proxy, whose host also names resolver URLs in DOIs.
  std::string doi_resolver = "https://" + std::string(kDoiResolverHost) + "/";
  std::string crossref = "https://api.crossref.org/";
  std::string dblp = "https://dblp.org/";
  std::string openalex = "https://api.openalex.org/";
  std::string pubmed = "https://eutils.ncbi.nlm.nih.gov/";
};

}  // namespace citeforge::net

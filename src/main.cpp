// citeforge: argv -> handler -> exit status.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/app.hpp"

int main(int argc, char** argv) {
  // A closed pipe (for example a pager that quit) must not kill the process;
  // the failed write is reported instead.
  std::signal(SIGPIPE, SIG_IGN);
  const int status = citeforge::run_app(argc, argv);
  // The review may leave a lookup running on a thread of its own when the
  // user stops it (a service that never answers). Running the static
  // destructors under that thread would pull the network library and the
  // tables from under it; everything the run owns is already written, so
  // the output is flushed and the process ends without them.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(status);
}

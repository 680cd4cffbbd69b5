// citeforge: argv -> handler -> exit status.
#include <csignal>

#include "app/app.hpp"

int main(int argc, char** argv) {
  // A closed pipe (for example a pager that quit) must not kill the process;
  // the failed write is reported instead.
  std::signal(SIGPIPE, SIG_IGN);
  return citeforge::run_app(argc, argv);
}

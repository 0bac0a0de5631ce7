#include <csignal>
#include <string>
#include <vector>

#include "lib.hpp"
#include "proxy.hpp"

int main(int argc, char** argv) {
  // A closed peer must not end the process: writes to it fail with EPIPE instead.
  std::signal(SIGPIPE, SIG_IGN);
  larkspan::ensure_loopback_no_proxy("NO_PROXY");
  larkspan::ensure_loopback_no_proxy("no_proxy");
  return larkspan::run(std::vector<std::string>(argv, argv + argc));
}

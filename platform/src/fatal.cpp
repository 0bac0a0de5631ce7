/*
 * Writes the message and a newline to stderr, then aborts the process.
 */
#include <cstdio>
#include <cstdlib>

#include "platform/result.hpp"

namespace platform {

void fatal(const std::string& message) {
  std::fputs(message.c_str(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::abort();
}

}  // namespace platform

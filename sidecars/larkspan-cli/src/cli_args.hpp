// Command line of the stand-in.
#pragma once

#include <string>
#include <vector>

namespace lk {

struct CliArgs {
  enum class Command { Serve, DebugConfig, Version, Help, Error } command = Command::Error;
  std::string hostname;  // empty: from the configuration or 127.0.0.1
  int port = -1;         // -1: from the configuration or 4096
  std::string error;
};

CliArgs parse_cli(const std::vector<std::string>& args);
std::string usage_text();

// The whole program: answers the exit status.
int run_cli(int argc, char** argv);

}  // namespace lk

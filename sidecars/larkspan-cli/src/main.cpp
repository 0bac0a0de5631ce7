// larkspan-cli: a stand-in for the real agent server, for development and tests.
#include "cli_args.hpp"

int main(int argc, char** argv) { return lk::run_cli(argc, argv); }

/*
 * Turns the command line into a CliArgs value and runs the chosen command. Parsing has no side
 * effects, so errors are reported in one place, run_cli. Serving applies the start faults, loads
 * the configuration, creates the App, binds the server, publishes the address and then runs the
 * event loop until a signal stops it.
 */
#include "cli_args.hpp"

#include "app.hpp"
#include "auth.hpp"
#include "config.hpp"
#include "faults.hpp"
#include "http_server.hpp"
#include "util.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <csignal>
#include <iostream>

namespace lk {

std::string usage_text() {
  return "Usage: larkspan-cli <command> [options]\n"
         "\n"
         "A stand-in for the real agent server, for development and tests.\n"
         "\n"
         "Commands:\n"
         "  serve [--hostname H] [--port P]   serve the agent interface over HTTP on H:P\n"
         "  debug config                      print the configuration as one JSON object\n"
         "\n"
         "Options:\n"
         "  --version, -v                     print the version\n"
         "  --help, -h                        print this help\n";
}

// Accepts digits only, from 0 to 65535, and leaves out untouched on failure.
static bool parse_port(const std::string& s, int& out) {
  // Five digits at most keep the value within 99999, so std::stoi cannot overflow before the range
  // check.
  if (s.empty() || s.size() > 5) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  int v = std::stoi(s);
  if (v > 65535) return false;
  out = v;
  return true;
}

// The command starts as Error, so a return that only sets the error text already means failure.
// Serve is set after the last option has passed.
CliArgs parse_cli(const std::vector<std::string>& args) {
  CliArgs a;
  if (args.empty()) {
    a.error = "missing command";
    return a;
  }
  const std::string& cmd = args[0];
  if (args.size() == 1 && (cmd == "--version" || cmd == "-v" || cmd == "version")) {
    a.command = CliArgs::Command::Version;
    return a;
  }
  if (args.size() == 1 && (cmd == "--help" || cmd == "-h" || cmd == "help")) {
    a.command = CliArgs::Command::Help;
    return a;
  }
  if (cmd == "debug") {
    if (args.size() == 2 && args[1] == "config") {
      a.command = CliArgs::Command::DebugConfig;
      return a;
    }
    a.error = args.size() < 2 ? "debug needs a subcommand (config)" : "unknown argument: " + args[1];
    return a;
  }
  if (cmd == "serve") {
    for (std::size_t i = 1; i < args.size(); ++i) {
      std::string arg = args[i], value;
      bool has_value = false;
      // "--port=80" becomes the option "--port" with the value "80". Without '=' the value is
      // taken from the next argument.
      if (auto eq = arg.find('='); eq != std::string::npos && starts_with(arg, "--")) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        has_value = true;
      }
      if (arg == "--help" || arg == "-h") {
        a.command = CliArgs::Command::Help;
        return a;
      }
      if (arg == "--hostname" || arg == "--port") {
        if (!has_value) {
          if (i + 1 >= args.size()) {
            a.error = arg + " needs a value";
            return a;
          }
          value = args[++i];
        }
        if (arg == "--hostname") {
          if (value.empty()) {
            a.error = "--hostname needs a value";
            return a;
          }
          a.hostname = value;
        } else if (!parse_port(value, a.port)) {
          a.error = "invalid port: " + value;
          return a;
        }
        continue;
      }
      // Quotes the argument as typed, since arg may have lost its "=value" part.
      a.error = "unknown argument: " + args[i];
      return a;
    }
    a.command = CliArgs::Command::Serve;
    return a;
  }
  a.error = "unknown argument: " + cmd;
  return a;
}

static int run_debug_config() {
  auto paths = resolve_paths();
  auto cfg = load_config(paths);
  if (!cfg.error.empty()) {
    std::cerr << "larkspan-cli: " << cfg.error << "\n";
    return 1;
  }
  std::cout << cfg.merged.dump(2) << std::endl;
  return 0;
}

// Unlike run_debug_config, goes on after a configuration error with whatever could be loaded, and
// only prints a warning.
static int run_serve(const CliArgs& a) {
  auto faults = Faults::from_env();
  // Comes first because an exit or hang fault does not return, and must strike before the server
  // is set up.
  apply_start_faults(faults);
  auto paths = resolve_paths();
  auto cfg = load_config(paths);
  if (!cfg.error.empty()) std::cerr << "larkspan-cli: warning: " << cfg.error << "\n";

  std::string host = a.hostname;
  int port = a.port;
  // The command line wins over the configuration, which wins over the built-in address.
  if (host.empty()) host = cfg.merged.value("/server/hostname"_json_pointer, std::string("127.0.0.1"));
  if (port < 0) {
    // Read as a 64-bit number so that 70000 is recognised as out of range and replaced by 4096,
    // not cut down to a port.
    auto p = cfg.merged.value("/server/port"_json_pointer, 4096LL);
    port = p >= 0 && p <= 65535 ? static_cast<int>(p) : 4096;
  }

  // Declared before the objects that use it, so it is destroyed after them. The 1 tells Asio to
  // expect a single thread.
  boost::asio::io_context io(1);
  std::unique_ptr<App> app;
  try {
    app = std::make_unique<App>(io, paths, faults, AuthConfig::from_env());
  } catch (const std::exception& e) {
    std::cerr << "larkspan-cli: cannot start: " << e.what() << "\n";
    return 1;
  }
  HttpServer server(*app);
  try {
    server.listen(host, static_cast<unsigned short>(port));
  } catch (const std::exception& e) {
    std::cerr << "larkspan-cli: " << e.what() << "\n";
    return 1;
  }
  // Set after listen, when the server knows its port, and before start. A requested port of 0 need
  // not be the port in use.
  app->hostname = host;
  app->port = server.port();
  server.start();

  boost::asio::signal_set signals(io, SIGINT, SIGTERM);
  signals.async_wait([&](const boost::system::error_code& ec, int) {
    // An error means that the wait was cancelled, not that a signal arrived.
    if (ec) return;
    server.stop();
    app->shutdown();
    io.stop();
  });

  // An IPv6 address such as ::1 needs brackets in a URL to keep its colons apart from the port.
  std::string shown = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  // Printed once listening has succeeded, and flushed so that a parent process reading a pipe sees
  // it at once.
  std::cout << "larkspan-cli server listening on http://" << shown << ":" << server.port() << std::endl;
  if (app->auth.enabled) std::cout << "larkspan-cli: HTTP Basic authentication is required" << std::endl;
  io.run();
  app.reset();
  return 0;
}

int run_cli(int argc, char** argv) {
  // Writing to a closed connection then fails with an error instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  auto a = parse_cli(args);
  switch (a.command) {
    case CliArgs::Command::Version:
      std::cout << kVersion << std::endl;
      return 0;
    case CliArgs::Command::Help:
      std::cout << usage_text();
      return 0;
    case CliArgs::Command::DebugConfig:
      return run_debug_config();
    case CliArgs::Command::Serve:
      return run_serve(a);
    case CliArgs::Command::Error:
      break;
  }
  std::cerr << "larkspan-cli: " << a.error << "\n\n" << usage_text();
  return 2;
}

}  // namespace lk

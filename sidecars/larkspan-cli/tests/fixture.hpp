// A running stand-in with a fresh home and a git project.
#pragma once

#include "testkit.hpp"

#include <gtest/gtest.h>
#include <iostream>
#include <thread>

namespace testkit {

// Gives each test its own server and a client whose requests name the project directory. A test
// that needs other environment variables can call start() again with them, which replaces both.
class StandinTest : public ::testing::Test {
 protected:
  void start(std::map<std::string, std::string> env = {}) {
    project = home.path / "project";
    make_git_project(project);
    server = std::make_unique<Server>(home.path, project, env);
    std::map<std::string, std::string> h;
    // The client signs in only when the test sets a password.
    if (env.count("FERNCAST_SERVER_PASSWORD"))
      h["Authorization"] = basic_auth("ferncast", env["FERNCAST_SERVER_PASSWORD"]);
    h["x-ferncast-directory"] = project.string();
    http = std::make_unique<HttpClient>(server->port(), h);
  }
  void SetUp() override { start(); }
  void TearDown() override {
    if (HasFailure() && server) std::cerr << "--- stand-in output ---\n" << server->output() << "---\n";
  }

  json create_session(const json& body = json::object()) {
    auto r = http->post("/session", body);
    EXPECT_EQ(r.status, 200) << r.body;
    return r.json_body();
  }
  // Sends a prompt on its own connection and thread (the answer comes when the turn ends).
  std::thread prompt_async(const std::string& sid, const std::string& text, json* out = nullptr) {
    auto port = server->port();
    auto dir = project.string();
    // Captures copies, so the thread does not touch the fixture. The caller must join it, and out
    // must live until then.
    return std::thread([port, dir, sid, text, out] {
      try {
        HttpClient c(port, {{"x-ferncast-directory", dir}});
        auto r = c.post("/session/" + sid + "/message", {{"parts", json::array({{{"type", "text"}, {"text", text}}})}});
        if (out) *out = r.json_body();
      } catch (const std::exception& e) {
        // An exception leaving a thread would end the whole test process, so it is handed over as
        // JSON.
        if (out) *out = {{"exception", e.what()}};
      }
    });
  }

  // Declared first and so destroyed last, after the server that uses it.
  TempDir home;
  fs::path project;
  std::unique_ptr<Server> server;
  std::unique_ptr<HttpClient> http;
};

}  // namespace testkit

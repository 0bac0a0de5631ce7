/*
 * Answers fixed JSON descriptions of providers, models, sign-in methods, agents and commands. The
 * model and provider builders feed all_providers, which is rebuilt on each call, so no state is
 * kept and most release dates follow the clock. The public provider functions derive from that one
 * list: providers adds the connected ids and default models, and config_providers filters its
 * result. The caller owns the set of extra connected ids and passes it in each time.
 */
#include "catalog.hpp"

#include "util.hpp"

#include <ctime>

namespace lk::catalog {

using nlohmann::json;

// A date a number of days before today, as YYYY-MM-DD, so that the newest
// models stay "recent" whatever the day the stand-in runs.
static std::string days_ago(int days) {
  // Whole seconds minus 86400 for each day. Because the result is formatted in UTC, which has no
  // daylight saving shifts, the date moves back by exactly that many days.
  std::time_t t = static_cast<std::time_t>(now_ms() / 1000) - static_cast<std::time_t>(days) * 86400;
  std::tm tm{};
  gmtime_r(&t, &tm);
  // Ten characters and the terminating zero fit in 16 bytes.
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

// Builds one model entry from the few values that differ between models; the rest is constant. The
// image flag also switches attachments and PDF input, and the reasoning flag decides whether there
// are "high" and "low" variants or an empty object. The cache prices derive from the input price:
// an input cost of 5.0 gives 0.5 for reading and 5.0 for writing.
static json model(const std::string& provider, const std::string& id, const std::string& name,
                  const std::string& family, const std::string& release, double in_cost, double out_cost,
                  long long context, long long output, bool reasoning, bool image) {
  return {
      {"id", id},
      {"providerID", provider},
      {"name", name},
      {"family", family},
      {"api", {{"id", id}, {"url", "http://127.0.0.1/stand-in/" + provider}, {"npm", "@larkspan/stand-in"}}},
      {"status", "active"},
      {"headers", json::object()},
      {"options", json::object()},
      {"cost", {{"input", in_cost}, {"output", out_cost}, {"cache", {{"read", in_cost / 10}, {"write", in_cost}}}}},
      {"limit", {{"context", context}, {"output", output}}},
      {"capabilities",
       {{"temperature", true},
        {"reasoning", reasoning},
        {"attachment", image},
        {"toolcall", true},
        {"input", {{"text", true}, {"audio", false}, {"image", image}, {"video", false}, {"pdf", image}}},
        {"output", {{"text", true}, {"audio", false}, {"image", false}, {"video", false}, {"pdf", false}}},
        {"interleaved", false}}},
      {"release_date", release},
      {"variants", reasoning ? json{{"high", {{"reasoningEffort", "high"}}}, {"low", {{"reasoningEffort", "low"}}}}
                             : json::object()},
  };
}

// Removes the key altogether, so a reader finds no release date instead of an empty string. The
// copy taken by value leaves the caller's model unchanged.
static json undated(json m) {
  m.erase("release_date");
  return m;
}

// Wraps models into a provider entry. The models end up in an object keyed by their id, not in an
// array, so ids must be unique within a provider: a second model with the same id would replace
// the first.
static json provider(const std::string& id, const std::string& name, const std::string& env_var,
                     std::initializer_list<json> models) {
  json p{{"id", id}, {"name", name}, {"source", "custom"}, {"env", json::array({env_var})},
         {"options", json::object()}, {"models", json::object()}};
  // Elements of an initializer list are const, so each model is copied into the object.
  for (auto& m : models) p["models"][m["id"].get<std::string>()] = m;
  return p;
}

// The single source of provider and model data. A provider added here also needs its own entry in
// provider_auth, and one in the default map of providers if it should have a default model;
// neither is derived from this list. The release date of mock-1 is fixed, so unlike the others it
// grows older as time passes.
static json all_providers() {
  return json::array({
      provider("quillmark", "Quillmark", "QUILLMARK_API_KEY",
               {model("quillmark", "quill-standard", "Quill Standard", "quill", days_ago(30), 1.0, 4.0, 200000,
                      32000, true, true),
                model("quillmark", "quill-fast", "Quill Fast", "quill-fast", days_ago(45), 0.1, 0.4, 128000, 16000,
                      false, false),
                model("quillmark", "quill-large", "Quill Large (latest)", "quill-large", days_ago(20), 5.0, 20.0,
                      1000000, 64000, true, true),
                // An older model of a family above (shown only when chosen), one released eight
                // months ago (hidden by default) and one without a release date (always offered).
                model("quillmark", "quill-standard-0", "Quill Standard 0", "quill", days_ago(120), 1.0, 4.0, 200000,
                      32000, false, true),
                model("quillmark", "quill-classic", "Quill Classic", "quill-classic", days_ago(240), 0.5, 2.0, 100000,
                      8000, false, false),
                undated(model("quillmark", "quill-mini", "Quill Mini", "quill-mini", "", 0.05, 0.2, 64000, 8000,
                              false, false))}),
      provider("mockingbird", "Mockingbird", "MOCKINGBIRD_API_KEY",
               {model("mockingbird", "mock-1", "Mock One", "mock", "2025-03-01", 0.5, 1.5, 64000, 8000, false,
                      false)}),
      provider("stubcloud", "Stub Cloud", "STUBCLOUD_API_KEY",
               {model("stubcloud", "stub-pro", "Stub Pro", "stub", days_ago(60), 2.0, 8.0, 256000, 32000, true,
                      true)}),
      // Signs in only through OAuth (one method).
      provider("lanternworks", "Lantern Works", "LANTERNWORKS_API_KEY",
               {model("lanternworks", "lantern-1", "Lantern One", "lantern", days_ago(90), 1.0, 3.0, 128000, 16000,
                      false, false)}),
  });
}

// Compares the exact id, including case, with the whole catalogue, whether or not the provider is
// connected.
bool known_provider(const std::string& id) {
  for (auto& p : all_providers())
    if (p["id"] == id) return true;
  return false;
}

// quillmark is connected from the start. The other ids come from the set in its sorted order and
// are not checked against the catalogue, so an unknown id would appear under "connected" without
// an entry in "all".
json providers(const std::set<std::string>& extra_connected) {
  json connected = json::array({"quillmark"});
  // Skipping quillmark keeps it from being listed twice when it also received credentials.
  for (auto& id : extra_connected)
    if (id != "quillmark") connected.push_back(id);
  return {{"all", all_providers()},
          {"connected", connected},
          {"default", {{"quillmark", "quill-standard"}, {"mockingbird", "mock-1"}, {"stubcloud", "stub-pro"}}}};
}

// Keeps only the connected providers, in catalogue order and not in the order of connection. An id
// unknown to the catalogue matches nothing and drops out. The default map is passed on unfiltered,
// so it can name a provider that is absent from the list.
json config_providers(const std::set<std::string>& extra_connected) {
  auto p = providers(extra_connected);
  json list = json::array();
  for (auto& prov : p["all"])
    for (auto& id : p["connected"])
      if (prov["id"] == id) list.push_back(prov);
  return {{"providers", list}, {"default", p["default"]}};
}

// Lists the sign-in methods by provider id. They are arrays, so a method's position carries
// information: index 0 is the API key for quillmark but OAuth for stubcloud.
json provider_auth() {
  return {{"quillmark", json::array({{{"type", "api"}, {"label", "API key"}},
                                     {{"type", "oauth"}, {"label", "Sign in with Quillmark"}},
                                     {{"type", "oauth"}, {"label", "Sign in on another device"}}})},
          {"mockingbird", json::array({{{"type", "api"}, {"label", "API key"}}})},
          {"stubcloud", json::array({{{"type", "oauth"}, {"label", "Sign in with Stub Cloud"}},
                                     {{"type", "api"}, {"label", "API key"}}})},
          {"lanternworks", json::array({{{"type", "oauth"}, {"label", "Sign in with Lantern Works"}}})}};
}

// The "plan" agent differs from the others in its rules: edits are denied, shell commands need
// asking, and the edit and write tools are switched off.
json agents() {
  // Shared by the agents other than "plan"; each entry receives its own copy. Here bash takes a
  // pattern map, where "plan" uses a plain string.
  auto perm = json{{"edit", "ask"}, {"bash", json{{"*", "allow"}}}, {"webfetch", "allow"}};
  return json::array({
      {{"name", "build"}, {"description", "The default agent: reads, edits and runs commands."}, {"mode", "primary"},
       {"native", true}, {"builtIn", true}, {"permission", perm}, {"tools", json::object()},
       {"options", json::object()}, {"color", "#3b82f6"}},
      {{"name", "plan"}, {"description", "Plans changes without editing files."}, {"mode", "primary"},
       {"native", true}, {"builtIn", true}, {"permission", {{"edit", "deny"}, {"bash", "ask"}}},
       {"tools", {{"edit", false}, {"write", false}}}, {"options", json::object()}, {"color", "#a855f7"}},
      {{"name", "general"}, {"description", "General-purpose sub-agent for multi-step tasks."},
       {"mode", "subagent"}, {"native", true}, {"builtIn", true}, {"permission", perm}, {"tools", json::object()},
       {"options", json::object()}},
      {{"name", "explore"}, {"description", "Fast sub-agent that explores a code base."}, {"mode", "subagent"},
       {"native", true}, {"builtIn", true}, {"permission", perm}, {"tools", json::object()},
       {"options", json::object()}},
      // Runs titles and summaries behind the scenes; never offered for a mention.
      {{"name", "summarize"}, {"description", "Writes session titles and summaries."}, {"mode", "subagent"},
       {"hidden", true}, {"native", true}, {"builtIn", true}, {"permission", perm}, {"tools", json::object()},
       {"options", json::object()}},
  });
}

// Each template contains $ARGUMENTS and repeats it under "hints", so the two must be changed
// together. The source field varies to cover plain commands, a skill and an MCP prompt.
json commands() {
  return json::array({
      {{"name", "init"}, {"description", "create or update the AGENTS.md file"}, {"source", "command"},
       {"template", "Create or update AGENTS.md for this project. $ARGUMENTS"}, {"hints", json::array({"$ARGUMENTS"})}},
      {{"name", "review"}, {"description", "review the current changes"}, {"source", "command"},
       {"template", "Review the uncommitted changes. $ARGUMENTS"}, {"hints", json::array({"$ARGUMENTS"})}},
      {{"name", "explain"}, {"description", "explain a file or a concept"}, {"source", "command"},
       {"template", "Explain $ARGUMENTS"}, {"hints", json::array({"$ARGUMENTS"})}},
      {{"name", "changelog"}, {"description", "draft a changelog entry"}, {"source", "skill"},
       {"template", "Draft a changelog entry for the recent changes. $ARGUMENTS"},
       {"hints", json::array({"$ARGUMENTS"})}},
      {{"name", "issues"}, {"description", "list the open issues of the tracker"}, {"source", "mcp"},
       {"template", "List the open issues. $ARGUMENTS"}, {"hints", json::array({"$ARGUMENTS"})}},
  });
}

}  // namespace lk::catalog

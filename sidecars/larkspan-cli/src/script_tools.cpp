// Script words that show every kind of tool call and every kind of request the agent makes:
// `alltools`, `questions`, `doomloop`, `askboth` and `toolcalls N` (see README.md).

#include "app.hpp"
#include "diff_util.hpp"
#include "file_watch.hpp"
#include "router.hpp"
#include "scripted_agent.hpp"
#include "scripted_agent_turn.hpp"
#include "store.hpp"
#include "util.hpp"

#include <algorithm>

namespace lk {

namespace asio = boost::asio;
using nlohmann::json;

// Throws a 400 unless answers holds one list of strings per question. An empty list passes and is
// later reported as "(no answer)". Labels are not compared with the offered options.
// settle_question relies on this check, because it reads each label as a string.
void check_question_answers(const json& request, const json& answers) {
  // A request without questions counts as having none, so only an empty answers array passes for
  // it.
  const auto& questions = request.contains("questions") ? request["questions"] : json::array();
  bool ok = answers.is_array() && answers.size() == questions.size();
  for (std::size_t i = 0; ok && i < answers.size(); ++i) {
    ok = answers[i].is_array() &&
         std::all_of(answers[i].begin(), answers[i].end(), [](const json& label) { return label.is_string(); });
  }
  if (!ok)
    throw_bad_request("answers must hold one list of labels per question (" + std::to_string(questions.size()) + ")");
}

namespace {

// Folder inside the project that holds the files all_tools writes.
constexpr const char* kToolsDir = "larkspan-tools";

const std::string kInitPy = "from .tools import greet, shout\n\n__all__ = [\"greet\", \"shout\"]\n";
const std::string kToolsPy =
    "def greet(name):\n"
    "    return f\"Hello, {name}!\"\n"
    "\n"
    "\n"
    "def shout(name):\n"
    "    return greet(name).upper()\n";

const std::string kFetchedPage = R"md(# Tool guide

The agent reads, searches, edits and runs commands. Each call shows as a row:

- **read** shows the file it read
- **grep** shows the matching lines

```sh
larkspan --help
```

See [the guide](https://example.com/guide#tools) for more.
)md";

// Line and character count from 0, and the range is one character wide: (1, 11) covers 11 up to 12
// on the second line, where the f-string starts. Severity 1 is an error; the docstring hint passes
// 2.
json diagnostic(int line, int character, const std::string& message, int severity = 1) {
  return {{"severity", severity},
          {"range", {{"start", {{"line", line}, {"character", character}}}, {"end", {{"line", line}, {"character", character + 1}}}}},
          {"message", message}};
}

json todo_list(int done, int total) {
  static const char* names[] = {"Read the project", "Search for tests", "Edit the helper", "Run the checks",
                                "Write the summary"};
  json todos = json::array();
  for (int i = 0; i < total; ++i)
    todos.push_back({{"id", std::to_string(i + 1)},
                     {"content", names[i % 5]},
                     {"status", i < done ? "completed" : (i == done ? "in_progress" : "pending")},
                     {"priority", "medium"}});
  return todos;
}

// Records a change the turn made to one of its own files, for the review and the session diff.
void record_change(App& app, ScriptedAgent::Turn& t, const std::string& rel, const std::optional<std::string>& before,
                   const std::string& after) {
  // Only the first change to a file in a turn sets its earlier state. When tools.py is written and
  // then edited twice, the pair still holds the text from before the write and, after each step,
  // the newest text. A file that did not exist has null as its earlier state.
  if (!t.turn_files.count(rel)) {
    t.turn_files[rel].first = before ? json(*before) : json();
    app.store->put_file_origin(t.sid, rel, before ? json(*before) : json());
  }
  t.turn_files[rel].second = after;
  // With a watcher on the folder the event is left to it, so that one change is not announced
  // twice.
  if (!app.file_watch->watching(t.dir))
    app.publish(t.dir, "file.watcher.updated",
                {{"file", (fs::path(t.dir) / rel).string()}, {"event", before ? "change" : "add"}});
}

// Files under the project whose names end with `suffix`, hidden folders and node_modules skipped.
std::vector<fs::path> files_ending(const std::string& dir, const std::string& suffix) {
  std::vector<fs::path> out;
  std::error_code ec;
  std::size_t seen = 0;
  // Errors go into ec instead of being thrown: a failed step ends the walk, and the files found so
  // far are still returned.
  for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Bounds the walk in a huge project: it stops after 20,000 entries of any kind, or once 100
    // files match.
    if (++seen > 20000) break;
    auto name = it->path().filename().string();
    if (it->is_directory(ec) && (name.empty() || name[0] == '.' || name == "node_modules" || name == "build")) {
      // Keeps the iterator from descending into this folder; the continue still steps on to the
      // next entry. A folder named build is skipped as well.
      it.disable_recursion_pending();
      continue;
    }
    // The length is tested first, since a name shorter than the suffix would make the subtraction
    // wrap and compare throw.
    if (it->is_regular_file(ec) && name.size() >= suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      out.push_back(it->path());
    if (out.size() >= 100) break;
  }
  // Directory order is unspecified, so sorting gives a stable listing. It comes after the limit:
  // which 100 files are kept still depends on the walk.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

// Opens a permission request for the call at t.parts[idx] and returns its id without waiting;
// await_permission takes that id. The part must already have been started, because the request
// names its callID. Opening and waiting are separate steps so that a turn can have several
// requests open at once, as ask_both does.
std::string ScriptedAgent::open_permission(Turn& t, std::size_t idx, const std::string& permission, const json& patterns,
                                           const json& metadata) {
  std::string pid = ids::ascending("per");
  json request{{"id", pid},
               {"sessionID", t.sid},
               {"permission", permission},
               {"patterns", patterns},
               {"always", json::array({"*"})},
               {"metadata", metadata},
               {"tool", {{"messageID", t.asst["id"]}, {"callID", t.parts[idx]["callID"]}}}};
  // Stored before the event goes out, so that a reply sent in response to the event finds its
  // entry.
  auto& pending = permissions_[pid];
  pending.request = request;
  pending.directory = t.dir;
  pending.run = run_of(t.run);
  app_.publish(t.dir, "permission.asked", request);
  return pid;
}

// The counterpart of open_permission for questions: it stores the pending entry, publishes the
// request, and returns the id for await_question.
std::string ScriptedAgent::open_question(Turn& t, std::size_t idx, const json& questions) {
  std::string qid = ids::ascending("que");
  json request{{"id", qid}, {"sessionID", t.sid}, {"questions", questions},
               {"tool", {{"messageID", t.asst["id"]}, {"callID", t.parts[idx]["callID"]}}}};
  auto& pending = questions_[qid];
  pending.request = request;
  pending.directory = t.dir;
  pending.run = run_of(t.run);
  app_.publish(t.dir, "question.asked", request);
  return qid;
}

asio::awaitable<ScriptedAgent::PendingPermission> ScriptedAgent::await_permission(Turn& t, const std::string& id) {
  // Captures the id by value, as the check is called again while the coroutine is suspended. The
  // lookup would create an empty, unanswered entry for an unknown id, so the id must come from
  // open_permission.
  std::function<bool()> answered = [this, id] { return permissions_[id].answered; };
  co_await wait_for(t.run, std::move(answered));
  // Copied out before the erase, because the caller needs the reply after the entry is gone. Each
  // request can therefore be awaited once.
  auto done = permissions_[id];
  permissions_.erase(id);
  co_return done;
}

// Waits until the question is answered or dismissed, then removes it and returns its final state.
// The caller looks at rejected before it uses answers.
asio::awaitable<ScriptedAgent::PendingQuestion> ScriptedAgent::await_question(Turn& t, const std::string& id) {
  std::function<bool()> answered = [this, id] { return questions_[id].answered; };
  co_await wait_for(t.run, std::move(answered));
  auto done = questions_[id];
  questions_.erase(id);
  co_return done;
}

// Completes a question call with every answer, or fails it when the user dismissed it.
static void settle_question(App& app, ScriptedAgent::Turn& t, std::size_t idx, const json& questions,
                            const json& answers, bool rejected) {
  // A dismissal fails the call, and the answers are not looked at.
  if (rejected) {
    fail_tool(t.parts[idx], "Error: The user dismissed this question");
    app.save_part(t.parts[idx]);
    t.answer_notes += "- You dismissed my questions.\n";
    return;
  }
  std::string output = "User has answered your questions:";
  for (std::size_t i = 0; i < questions.size(); ++i) {
    std::string chosen;
    // A question without an entry in answers keeps an empty choice, which the notes show as "(no
    // answer)".
    if (i < answers.size())
      for (auto& label : answers[i]) chosen += (chosen.empty() ? "" : ", ") + label.get<std::string>();
    output += std::string(i ? "," : "") + " \"" + questions[i].value("question", std::string()) + "\"=\"" + chosen + "\"";
    t.answer_notes += "- " + questions[i].value("header", std::string()) + ": " +
                      (chosen.empty() ? std::string("(no answer)") : chosen) + "\n";
  }
  // The metadata keeps the answers as nested lists, so labels that contain commas stay distinct
  // there, unlike in the joined output.
  complete_tool(t.parts[idx], output, "Asked " + std::to_string(questions.size()) + " questions", {{"answers", answers}});
  app.save_part(t.parts[idx]);
}

// Asks two questions in one request, the first with a single choice and the second with several,
// so both forms of answer come back together.
asio::awaitable<void> ScriptedAgent::ask_questions(Turn& t) {
  json questions = json::array(
      {{{"header", "Scope"},
        {"question", "Which part should the stand-in look at?"},
        {"options", json::array({{{"label", "Front end"}, {"description", "The web views"}},
                                 {{"label", "Shell"}, {"description", "The native window"}}})},
        {"multiple", false}},
       {{"header", "Checks"},
        {"question", "Which checks should run?"},
        {"options", json::array({{{"label", "Types"}, {"description", "The type checker"}},
                                 {{"label", "Units"}, {"description", "Fast tests"}},
                                 {{"label", "End to end"}, {"description", "The real window"}}})},
        {"multiple", true}}});
  auto idx = start_tool(app_, t, "question", {{"questions", questions}}, "Asking 2 questions");
  // The id is a temporary that lives until the whole co_await expression ends, which keeps the
  // reference held by await_question valid. Storing the awaitable and awaiting it in a later
  // statement would leave that reference dangling.
  auto done = co_await await_question(t, open_question(t, idx, questions));
  settle_question(app_, t, idx, questions, done.answers, done.rejected);
}

// Runs the same command twice for real, then starts an identical third call that only asks for
// permission. The third call never reaches the shell: when it is allowed, it completes with a
// fixed text.
asio::awaitable<void> ScriptedAgent::doom_loop(Turn& t) {
  const std::string command = "ls -1A | head -n 3";
  co_await bash_tool(t, command, "Lists the project folder");
  co_await bash_tool(t, command, "Lists the project folder");
  json input{{"command", command}, {"description", "Lists the project folder"}};
  auto idx = start_tool(app_, t, "bash", input, "Lists the project folder");
  // Built outside the co_await: braced lists of literals inside one trip up the compiler.
  json patterns = json::array({"bash"});
  json metadata{{"tool", "bash"}, {"input", input}};
  auto pid = open_permission(t, idx, "doom_loop", patterns, metadata);
  auto done = co_await await_permission(t, pid);
  // Only "reject" refuses; every other reply counts as permission.
  if (done.reply == "reject") {
    fail_tool(t.parts[idx], "Error: The user rejected permission to use this specific tool call.");
    t.answer_notes += "- You stopped me repeating the same call.\n";
  } else {
    complete_tool(t.parts[idx], "(the same listing as before)", "Lists the project folder",
                  {{"output", "(the same listing as before)"}, {"description", "Lists the project folder"}});
    t.answer_notes += "- You let me repeat the same call.\n";
  }
  app_.save_part(t.parts[idx]);
}

// Leaves a question and a permission open at the same time, on two separate calls. Both are opened
// before either is awaited, and they can be answered in any order.
asio::awaitable<void> ScriptedAgent::ask_both(Turn& t) {
  json questions = json::array({{{"header", "Branch"},
                                 {"question", "Which branch should the change go to?"},
                                 {"options", json::array({{{"label", "main"}, {"description", "The default branch"}},
                                                          {{"label", "A new branch"}, {"description", "Kept apart"}}})},
                                 {"multiple", false}}});
  auto qidx = start_tool(app_, t, "question", {{"questions", questions}}, "Asking 1 question");
  auto qid = open_question(t, qidx, questions);
  const std::string command = "git status --short";
  auto bidx = start_tool(app_, t, "bash", {{"command", command}, {"description", "Shows the changed files"}},
                         "Shows the changed files");
  auto pid = open_permission(t, bidx, "bash", json::array({command}), {{"command", command}});
  // The question is settled first. A permission answered earlier stays in permissions_ with its
  // answered flag set, so the wait below finds it, but its row completes only after the question
  // has been dealt with.
  auto question = co_await await_question(t, qid);
  settle_question(app_, t, qidx, questions, question.answers, question.rejected);
  auto permission = co_await await_permission(t, pid);
  if (permission.reply == "reject") {
    fail_tool(t.parts[bidx], "Error: The user rejected permission to use this specific tool call.");
  } else {
    const std::string out = "(allowed; the stand-in does not run this command)";
    complete_tool(t.parts[bidx], out, "Shows the changed files", {{"output", out}});
  }
  app_.save_part(t.parts[bidx]);
}

// Shows one call after another, each started, paused and then completed or failed. The order
// matters for tools.py: write sets a known text, the first edit changes the greeting, the second
// breaks the last line, and the patch repairs it. Because write resets the file, the steps find
// their strings again on the next run.
asio::awaitable<void> ScriptedAgent::all_tools(Turn& t) {
  const fs::path root = fs::path(t.dir) / kToolsDir;
  const std::string init_rel = std::string(kToolsDir) + "/pkg/__init__.py";
  const std::string tools_rel = std::string(kToolsDir) + "/pkg/tools.py";
  const fs::path init_file = fs::path(t.dir) / init_rel;
  const fs::path tools_file = fs::path(t.dir) / tools_rel;
  // Gives a new awaitable on each call, two chunk lengths long. It has to be co_awaited, or no
  // time passes.
  auto pause = [&] { return sleep(t.run, t.chunk_ms * 2); };

  // write: a new file with four errors (the row shows the first three).
  {
    // Empty when the file does not exist yet, which makes record_change announce an "add" instead
    // of a "change".
    auto before = read_file(tools_file);
    json input{{"filePath", tools_file.string()}, {"content", kToolsPy}};
    auto idx = start_tool(app_, t, "write", input, tools_rel);
    co_await pause();
    // An existing __init__.py is left as it is and not recorded; tools.py below is always written
    // anew.
    if (!read_file(init_file)) {
      write_file(init_file, kInitPy);
      record_change(app_, t, init_rel, std::nullopt, kInitPy);
    }
    write_file(tools_file, kToolsPy);
    record_change(app_, t, tools_rel, before, kToolsPy);
    // Diagnostics are keyed by the absolute path, while titles and recorded changes use the path
    // relative to the project.
    json diags{{tools_file.string(),
                json::array({diagnostic(0, 4, "Missing type annotation for \"name\""),
                             diagnostic(1, 11, "f-string is not supported by the configured target"),
                             diagnostic(4, 4, "Missing type annotation for \"name\""),
                             diagnostic(5, 11, "Return type is unknown"),
                             diagnostic(5, 0, "Consider a docstring", 2)})}};
    complete_tool(t.parts[idx], "Wrote file successfully.", tools_rel, {{"diagnostics", diags}});
    app_.save_part(t.parts[idx]);
  }

  // read: a window of lines, with two more files loaded along.
  {
    json input{{"filePath", tools_file.string()}, {"offset", 2}, {"limit", 40}};
    auto idx = start_tool(app_, t, "read", input, tools_rel);
    co_await pause();
    complete_tool(t.parts[idx], "<file>\n00003| \n00004| \n00005| def shout(name):\n</file>", tools_rel,
                  {{"loaded", json::array({init_file.string(), (root / "README.md").string(), 7})}});
    app_.save_part(t.parts[idx]);
  }

  // glob and grep: real matches, "__init__.py" among them.
  {
    json input{{"path", t.dir}, {"pattern", "**/*.py"}};
    auto idx = start_tool(app_, t, "glob", input, "");
    co_await pause();
    std::string out;
    for (auto& file : files_ending(t.dir, ".py")) out += file.string() + "\n";
    complete_tool(t.parts[idx], out.empty() ? "No files found" : out, "", {{"count", 0}});
    app_.save_part(t.parts[idx]);
  }
  {
    json input{{"path", t.dir}, {"pattern", "def |import"}, {"include", "*.py"}};
    auto idx = start_tool(app_, t, "grep", input, "def |import");
    co_await pause();
    std::string out;
    int matches = 0;
    for (auto& file : files_ending(t.dir, ".py")) {
      auto text = read_file(file, 1024 * 1024);
      // A file that gives no text is left out, and the search goes on.
      if (!text) continue;
      std::string lines;
      int n = 0;
      std::size_t pos = 0;
      // Uses <= so that a last line without a newline is still looked at. A text that ends in a
      // newline yields one more, empty line, which cannot match.
      while (pos <= text->size()) {
        auto nl = text->find('\n', pos);
        std::string line = text->substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        ++n;
        // Stands in for the pattern "def |import" with two plain searches; a line that holds both
        // counts once.
        if (line.find("def ") != std::string::npos || line.find("import") != std::string::npos) {
          lines += "  Line " + std::to_string(n) + ": " + line + "\n";
          ++matches;
        }
        if (nl == std::string::npos) break;
        pos = nl + 1;
      }
      if (!lines.empty()) out += file.string() + ":\n" + lines;
    }
    // Put in front at the end, when the total is known. The two files in pkg, as first written,
    // give 3 matches: one import line and two definitions.
    out = "Found " + std::to_string(matches) + " matches\n" + out;
    complete_tool(t.parts[idx], out, "def |import", {{"matches", matches}});
    app_.save_part(t.parts[idx]);
  }

  // webfetch: a canned page (the stand-in never goes online).
  {
    json input{{"url", "https://example.com/guide"}, {"format", "markdown"}};
    auto idx = start_tool(app_, t, "webfetch", input, "https://example.com/guide (text/markdown)");
    co_await pause();
    // The text is a constant, so the call gives the same result without a network.
    complete_tool(t.parts[idx], kFetchedPage, "https://example.com/guide (text/markdown)", json::object());
    app_.save_part(t.parts[idx]);
  }

  // bash: colours and a line of three backticks in the output.
  co_await bash_tool(t,
                     "printf '\\033[32mPASS\\033[0m 3 checks\\n```\\nafter the fence: __init__.py and *.ts stay "
                     "literal\\n\\033[1;31mFAIL\\033[0m none\\n'",
                     "Prints coloured check results");

  // edit without a file diff: the row draws the input's strings.
  {
    auto before = read_file(tools_file).value_or(kToolsPy);
    std::string after = before;
    // Replaces the 7 characters of the first "Hello, ", so the greeting becomes "Hello there,
    // {name}!". If the text is not there, after equals before and the call still completes.
    if (auto at = after.find("Hello, "); at != std::string::npos) after.replace(at, 7, "Hello there, ");
    json input{{"filePath", tools_file.string()}, {"oldString", "Hello, "}, {"newString", "Hello there, "}};
    auto idx = start_tool(app_, t, "edit", input, tools_rel);
    co_await pause();
    write_file(tools_file, after);
    record_change(app_, t, tools_rel, before, after);
    complete_tool(t.parts[idx], "Edit applied successfully.", tools_rel, {{"diagnostics", json::object()}});
    app_.save_part(t.parts[idx]);
  }
  // edit with a diagnostic.
  {
    auto before = read_file(tools_file).value_or(kToolsPy);
    std::string after = before;
    // Swaps 8 characters for 7, dropping the closing bracket. The file stays broken on disk until
    // the apply_patch step below.
    if (auto at = after.find(".upper()"); at != std::string::npos) after.replace(at, 8, ".upper(");
    json input{{"filePath", tools_file.string()}, {"oldString", ".upper()"}, {"newString", ".upper("}};
    auto idx = start_tool(app_, t, "edit", input, tools_rel);
    co_await pause();
    write_file(tools_file, after);
    record_change(app_, t, tools_rel, before, after);
    auto [adds, dels] = line_changes(before, after);
    // Unlike the first edit, this one sends the whole text before and after along with the line
    // counts, so the row can show a real file diff.
    json filediff{{"file", tools_rel}, {"path", tools_file.string()}, {"before", before}, {"after", after},
                  {"additions", adds}, {"deletions", dels}};
    json diags{{tools_file.string(), json::array({diagnostic(5, 23, "\"(\" was not closed")})}};
    complete_tool(t.parts[idx], "Edit applied successfully.", tools_rel, {{"filediff", filediff}, {"diagnostics", diags}});
    app_.save_part(t.parts[idx]);
  }

  // apply_patch: add, update, move and delete, each on the stand-in's own files.
  {
    const std::string notes = std::string(kToolsDir) + "/notes/";
    const std::string added_rel = notes + "added.md", draft_rel = notes + "draft.md", moved_rel = notes + "moved.md",
                      obsolete_rel = notes + "obsolete.md";
    const fs::path dir(t.dir);
    const std::string draft = "# Draft\n\nTo be moved.\n", obsolete = "# Obsolete\n\nOld note.\nRemove me.\n";
    // The patch needs a file to move and one to delete, so missing ones are created before the
    // call starts. They are removed again below, which means each run prepares them anew.
    if (!read_file(dir / draft_rel)) write_file(dir / draft_rel, draft);
    if (!read_file(dir / obsolete_rel)) write_file(dir / obsolete_rel, obsolete);
    auto tools_before = read_file(tools_file).value_or("");
    std::string tools_after = tools_before;
    // Closes the bracket the second edit dropped. The second test is needed because ".upper(" is
    // also the start of an intact ".upper()", which would otherwise turn into ".upper())".
    if (auto at = tools_after.find(".upper("); at != std::string::npos && tools_after.find(".upper()") == std::string::npos)
      tools_after.replace(at, 7, ".upper()");
    tools_after += "\n\ndef whisper(name):\n    return greet(name).lower()\n";
    const std::string added = "# Added\n\nA note the patch created.\n";
    // Read back from disk, so the patch shows what the files really hold when they were already
    // there with another text.
    auto draft_now = read_file(dir / draft_rel).value_or(draft);
    auto obsolete_now = read_file(dir / obsolete_rel).value_or(obsolete);

    // The moved file is listed under its old path here, while its entry in the result carries the
    // new one.
    json paths = json::array({(dir / added_rel).string(), tools_file.string(), (dir / draft_rel).string(),
                              (dir / obsolete_rel).string()});
    auto idx = start_tool(app_, t, "apply_patch", {{"files", paths}}, "4 files");
    co_await pause();
    // Makes one entry of the result, with counts taken from the same two texts it sends. An empty
    // before means added, and an empty after means deleted.
    auto entry = [&](const std::string& type, const std::string& rel, const std::string& before, const std::string& after) {
      auto [adds, dels] = line_changes(before, after);
      return json{{"type", type}, {"relativePath", rel}, {"filePath", (dir / rel).string()}, {"before", before},
                  {"after", after}, {"additions", adds}, {"deletions", dels}};
    };
    write_file(dir / added_rel, added);
    record_change(app_, t, added_rel, std::nullopt, added);
    write_file(tools_file, tools_after);
    record_change(app_, t, tools_rel, tools_before, tools_after);
    // The new file is written before the old one is removed, so the text is on disk at every
    // moment of the move.
    write_file(dir / moved_rel, draft_now);
    std::error_code ec;
    // The error code keeps a failed removal from throwing and ending the turn.
    fs::remove(dir / draft_rel, ec);
    fs::remove(dir / obsolete_rel, ec);
    // The move passes the same text twice, so its entry has no changed lines.
    json files = json::array({entry("add", added_rel, "", added), entry("update", tools_rel, tools_before, tools_after),
                              entry("move", moved_rel, draft_now, draft_now), entry("delete", obsolete_rel, obsolete_now, "")});
    complete_tool(t.parts[idx], "Success. Updated the following files:\nA " + added_rel + "\nM " + tools_rel + "\nR " +
                                    moved_rel + "\nD " + obsolete_rel,
                  "4 files", {{"files", files}});
    app_.save_part(t.parts[idx]);
  }

  // todowrite: two of five done.
  {
    auto todos = todo_list(2, 5);
    auto idx = start_tool(app_, t, "todowrite", {{"todos", todos}}, "3 todos");
    // Stored before the event is published, so a client that reloads the list on the event can
    // find the new one. Both happen while the call is still running.
    app_.store->put_todos(t.sid, todos);
    app_.publish(t.dir, "todo.updated", {{"sessionID", t.sid}, {"todos", todos}});
    co_await pause();
    complete_tool(t.parts[idx], todos.dump(2), "3 todos", {{"todos", todos}});
    app_.save_part(t.parts[idx]);
  }

  // A tool of an external tool server: drawn as the generic row.
  {
    // Uses a name that belongs to none of the built-in tools shown above.
    auto idx = start_tool(app_, t, "docs_lookup", {{"query", "tool renderers"}}, "tool renderers");
    co_await pause();
    complete_tool(t.parts[idx], "3 results", "tool renderers", json::object());
    app_.save_part(t.parts[idx]);
  }

  // Errors: a reason shorter than 30 characters becomes the card's title; a longer one stays whole.
  {
    auto missing = (root / "missing.txt").string();
    auto idx = start_tool(app_, t, "read", {{"filePath", missing}}, "missing.txt");
    co_await pause();
    // The failure is staged: the file is not looked up, and in the next block "make check" is not
    // run either.
    fail_tool(t.parts[idx], "Error: File not found: " + missing);
    app_.save_part(t.parts[idx]);
  }
  {
    auto idx = start_tool(app_, t, "bash", {{"command", "make check"}, {"description", "Runs the checks"}}, "Runs the checks");
    co_await pause();
    fail_tool(t.parts[idx], "Error: The command could not be started by the sandbox runner: permission denied");
    app_.save_part(t.parts[idx]);
  }
  t.answer_notes += "- I showed one call of every kind, in `" + std::string(kToolsDir) + "/`.\n";
}

// `toolcalls N`: N finished calls that cycle through every renderer and the generic row, without touching any file.
asio::awaitable<void> ScriptedAgent::canned_tool_calls(Turn& t, long long count) {
  // A count of 0 or less becomes 1, and 5000 becomes 1000.
  count = std::clamp<long long>(count, 1, 1000);
  const fs::path dir(t.dir);
  for (long long i = 0; i < count; ++i) {
    // Numbers start at 1, so the first call uses module-1 and no two calls of a run share a
    // number.
    const std::string n = std::to_string(i + 1);
    const std::string file = (dir / ("src/module-" + n + ".ts")).string();
    std::string tool, title, output;
    json input, metadata = json::object();
    // Thirteen kinds in turn: call 1 is a read and call 14 is a read again. The default branch
    // takes remainder 12, so at least 13 calls are needed to see every kind.
    switch (i % 13) {
      case 0: tool = "read"; input = {{"filePath", file}}; title = "src/module-" + n + ".ts"; output = "<file>\n00001| export {}\n</file>"; break;
      case 1: tool = "list"; input = {{"path", (dir / "src").string()}}; output = "src/\n  module-" + n + ".ts\n  __init__.py\n"; break;
      case 2: tool = "glob"; input = {{"path", t.dir}, {"pattern", "**/*.ts"}}; output = file + "\n"; break;
      case 3: tool = "grep"; input = {{"path", t.dir}, {"pattern", "export"}, {"include", "*.ts"}}; output = "Found 1 matches\n" + file + ":\n  Line 1: export {}\n"; break;
      case 4: tool = "webfetch"; input = {{"url", "https://example.com/page-" + n}, {"format", "markdown"}}; output = "## Page " + n + "\n\nSome *fetched* text."; break;
      // output has to be set before metadata, which copies it.
      case 5: tool = "bash"; input = {{"command", "echo " + n}, {"description", "Echoes " + n}}; output = n + "\n"; metadata = {{"output", output}}; break;
      // The braces are required: without them the later case labels would jump past the
      // initialised local strings, which does not compile.
      case 6: {
        tool = "edit";
        std::string before = "export const value = " + n + "\n", after = "export const value = " + n + " + 1\n";
        input = {{"filePath", file}, {"oldString", before}, {"newString", after}};
        // The counts are written by hand: one line is replaced by one line.
        metadata = {{"filediff", {{"file", "src/module-" + n + ".ts"}, {"path", file}, {"before", before}, {"after", after}, {"additions", 1}, {"deletions", 1}}}};
        output = "Edit applied successfully.";
        break;
      }
      case 7: tool = "write"; input = {{"filePath", file}, {"content", "export const value = " + n + "\n"}}; output = "Wrote file successfully."; break;
      case 8:
        tool = "apply_patch";
        input = {{"files", json::array({file})}};
        metadata = {{"files", json::array({{{"type", "update"}, {"relativePath", "src/module-" + n + ".ts"}, {"filePath", file},
                                            {"before", "a\n"}, {"after", "b\n"}, {"additions", 1}, {"deletions", 1}}})}};
        output = "Success.";
        break;
      // The metadata is read back from input, so input must be assigned first.
      case 9: tool = "todowrite"; input = {{"todos", todo_list(2, 5)}}; metadata = {{"todos", input["todos"]}}; output = "[]"; break;
      // This question comes already answered. No request is opened for it, so nothing waits for
      // the user.
      case 10: {
        tool = "question";
        json questions = json::array({{{"header", "Pick"}, {"question", "Which one, " + n + "?"},
                                       {"options", json::array({{{"label", "This"}, {"description", ""}}, {{"label", "That"}, {"description", ""}}})}}});
        input = {{"questions", questions}};
        metadata = {{"answers", json::array({json::array({"This"})})}};
        output = "User has answered your questions.";
        break;
      }
      case 11:
        tool = "task";
        input = {{"description", "Explore part " + n}, {"prompt", "Look around."}, {"subagent_type", "explore"}};
        output = "Sub-agent report.";
        break;
      default: tool = "docs_lookup"; input = {{"query", "item " + n}}; output = "1 result"; break;
    }
    // Each call is started and completed without a pause in between, so it is never shown running
    // for long. Kinds that set no title pass an empty one.
    auto idx = start_tool(app_, t, tool, input, title);
    complete_tool(t.parts[idx], output, title, metadata);
    app_.save_part(t.parts[idx]);
    // Spreads the calls out and lets other work run in between; a full run of 1000 calls takes at
    // least 1000 times chunk_ms.
    co_await sleep(t.run, t.chunk_ms);
  }
  t.answer_notes += "- I made " + std::to_string(count) + " tool calls.\n";
}

}  // namespace lk

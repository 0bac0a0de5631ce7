// Files inside the project only; version control through git.
#include "fixture.hpp"

#include <fstream>

using namespace testkit;

TEST_F(StandinTest, ListsAndReadsProjectFiles) {
  auto list = http->get("/file?path=").json_body();
  // Entries are looked up by name, so the test doesn't depend on the order of the listing.
  std::map<std::string, json> by;
  for (auto& e : list) by[e["name"]] = e;
  // Indexing a map adds a missing key with a null value, so presence is asserted before the fields
  // are read.
  ASSERT_TRUE(by.count("README.md"));
  EXPECT_EQ(by["README.md"]["type"], "file");
  EXPECT_EQ(by["README.md"]["path"], "README.md");
  EXPECT_EQ(by["README.md"]["absolute"], (project / "README.md").string());
  EXPECT_EQ(by["src"]["type"], "directory");
  // An ignored folder is still listed, only flagged, while .git is left out altogether.
  EXPECT_EQ(by["build"]["ignored"], true);
  EXPECT_EQ(by["src"]["ignored"], false);
  EXPECT_FALSE(by.count(".git"));
  auto sub = http->get("/file?path=src").json_body();
  ASSERT_EQ(sub.size(), 1u);
  EXPECT_EQ(sub[0]["path"], "src/main.c");

  auto read = http->get("/file/content?path=README.md").json_body();
  EXPECT_EQ(read["type"], "text");
  EXPECT_NE(read["content"].get<std::string>().find("Demo project"), std::string::npos);
  EXPECT_EQ(http->get("/file/content?path=missing.txt").status, 404);
}

TEST_F(StandinTest, PathsOutsideTheProjectAreRefused) {
  // The file lies one level above the project. Two links inside the project lead out to it, one
  // straight to the file and one to its folder.
  std::ofstream(home.path / "secret.txt") << "top secret";
  fs::create_symlink(home.path / "secret.txt", project / "link-out.txt");
  fs::create_directory_symlink(home.path, project / "dir-out");
  // The five reads try a parent step, a parent step behind a real folder, an absolute path, a
  // linked file and a path through a linked folder. In the second, "src/.." is the project itself
  // and the next ".." leaves it. The link cases contain no "..", so looking at the text of the
  // path isn't enough and the links have to be resolved.
  EXPECT_EQ(http->get("/file/content?path=../secret.txt").status, 403);
  EXPECT_EQ(http->get("/file/content?path=src/../../secret.txt").status, 403);
  EXPECT_EQ(http->get("/file/content?path=" + (home.path / "secret.txt").string()).status, 403);
  EXPECT_EQ(http->get("/file/content?path=link-out.txt").status, 403);
  EXPECT_EQ(http->get("/file/content?path=dir-out/secret.txt").status, 403);
  EXPECT_EQ(http->get("/file?path=..").status, 403);
  EXPECT_EQ(http->get("/file?path=dir-out").status, 403);
  // This is ".." percent-encoded, so the check has to come after decoding.
  EXPECT_EQ(http->get("/file?path=%2E%2E").status, 403);
  // The refusal's body must not carry the content either.
  auto body = http->get("/file/content?path=link-out.txt").body;
  EXPECT_EQ(body.find("top secret"), std::string::npos);
  // A link that stays inside is fine.
  fs::create_symlink(project / "README.md", project / "link-in.md");
  EXPECT_EQ(http->get("/file/content?path=link-in.md").status, 200);
}

TEST_F(StandinTest, FindsFiles) {
  auto r = http->get("/find/file?query=main&dirs=false").json_body();
  ASSERT_FALSE(r.empty());
  // Only the first place is checked, so the ranking counts and not just the match.
  EXPECT_EQ(r[0], "src/main.c");
  auto d = http->get("/find/file?query=sr&dirs=true&type=directory&limit=50").json_body();
  ASSERT_FALSE(d.empty());
  // Folders end in a slash, which is how a client tells them from files in a plain list of
  // strings.
  EXPECT_EQ(d[0], "src/");

  // The search keeps the project's list between queries: files added or removed since are seen
  // by the very next one.
  fs::create_directories(project / "src" / "fresh");
  // The new name also contains "main", so it should take the place of the file removed next.
  std::ofstream(project / "src" / "fresh" / "mainframe.c") << "x";
  fs::remove(project / "src" / "main.c");
  // There is no pause after the changes, so the query itself has to notice them and can't lean on
  // a later refresh.
  auto again = http->get("/find/file?query=main&dirs=false").json_body();
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(again[0], "src/fresh/mainframe.c");
  EXPECT_EQ(std::count(again.begin(), again.end(), "src/main.c"), 0);
}

TEST_F(StandinTest, VersionControlStatusAndBranch) {
  // One line is appended to a tracked file and a new file gets two lines, "a" and "b". The
  // expected counts of added lines are therefore 1 and 2.
  std::ofstream(project / "README.md", std::ios::app) << "one more line\n";
  std::ofstream(project / "new.txt") << "a\nb\n";
  auto st = http->get("/file/status").json_body();
  std::map<std::string, json> by;
  for (auto& e : st) by[e["path"]] = e;
  ASSERT_TRUE(by.count("README.md")) << st.dump();
  EXPECT_EQ(by["README.md"]["status"], "modified");
  EXPECT_EQ(by["README.md"]["added"], 1);
  EXPECT_EQ(by["new.txt"]["status"], "added");
  EXPECT_EQ(by["new.txt"]["added"], 2);
  auto vcs = http->get("/vcs").json_body();
  // Only the presence of a branch name is checked, not which name it is.
  EXPECT_FALSE(vcs.value("branch", std::string()).empty());
  auto read = http->get("/file/content?path=README.md").json_body();
  // The leading plus is the unified diff's mark for an added line, so this checks the diff and not
  // just the content.
  EXPECT_NE(read.value("diff", std::string()).find("+one more line"), std::string::npos);
}

TEST_F(StandinTest, ProjectsAndPaths) {
  auto cur = http->get("/project/current").json_body();
  EXPECT_EQ(cur["worktree"], project.string());
  EXPECT_EQ(cur["vcs"], "git");
  auto sub = http->request("GET", "/project/current?directory=" + (project / "src").string(), "",
                           {{"x-ferncast-directory", ""}}).json_body();
  EXPECT_EQ(sub["id"], cur["id"]) << "a folder inside a work tree belongs to its project";
  auto plain = home.path / "plain";
  fs::create_directories(plain);
  // A folder outside any work tree becomes a project of its own, and the vcs field is absent
  // rather than empty.
  auto p2 = http->request("GET", "/project/current", "", {{"x-ferncast-directory", plain.string()}}).json_body();
  EXPECT_NE(p2["id"], cur["id"]);
  EXPECT_FALSE(p2.contains("vcs"));
  auto all = http->get("/project").json_body();
  // The repository and the plain folder make two. The request for "src" added none, since it
  // resolved to the repository.
  EXPECT_EQ(all.size(), 2u);
  auto path = http->get("/path").json_body();
  EXPECT_EQ(path["directory"], project.string());
  EXPECT_EQ(path["worktree"], project.string());
  // State is kept below the temporary home, so the run leaves the user's own state folder alone.
  EXPECT_EQ(path["state"], (home.path / "state" / "larkspan-cli").string());
  auto upd = http->patch("/project/" + cur["id"].get<std::string>(), {{"icon", {{"color", "pink"}}}}).json_body();
  EXPECT_EQ(upd["icon"]["color"], "pink");
  // A percent-encoded non-ASCII directory in the header.
  auto uni = home.path / "caf\xC3\xA9";
  fs::create_directories(uni);
  // The two escapes are the UTF-8 bytes of the accented letter. The answer must hold the decoded
  // bytes, matching the folder made above.
  auto p3 = http->request("GET", "/path", "", {{"x-ferncast-directory", (home.path / "caf%C3%A9").string()}}).json_body();
  EXPECT_EQ(p3["directory"], uni.string());
}

TEST_F(StandinTest, WorktreeCreateAndRemove) {
  // Opened before the request, so the ready event can't slip by while the worktree is being made.
  SseClient sse(server->port());
  auto r = http->post("/experimental/worktree", json::object());
  ASSERT_EQ(r.status, 200) << r.body;
  auto wt = r.json_body();
  // The checked-out file is there as soon as the answer arrives, before the ready event is waited
  // for.
  EXPECT_TRUE(fs::exists(fs::path(wt["directory"].get<std::string>()) / "README.md"));
  ASSERT_TRUE(sse.wait_for([&](const SseEvent& e) { return e.type() == "worktree.ready"; }));
  auto cur = http->get("/project/current").json_body();
  ASSERT_EQ(cur["sandboxes"].size(), 1u);
  EXPECT_EQ(cur["sandboxes"][0], wt["directory"]);
  // The general request call is used because this deletion names its worktree in a body.
  auto del = http->request("DELETE", "/experimental/worktree", json{{"directory", wt["directory"]}}.dump());
  EXPECT_EQ(del.status, 200) << del.body;
  EXPECT_EQ(http->get("/project/current").json_body()["sandboxes"].size(), 0u);
}

// Changes made outside the server (an editor, a shell) reach the event stream once the project
// is in use, with the absolute path and the kind of change.
TEST_F(StandinTest, WatcherReportsWritesRenamesAndRemovals) {
  SseClient sse(server->port());
  ASSERT_EQ(sse.status(), 200);
  ASSERT_EQ(http->get("/file?path=").status, 200);  // the project is now in use
  // Waits up to five seconds for an event that matches in file, kind and directory, and passes
  // over others. Each wait goes on from where the last one stopped, so the calls below have to
  // follow the order of the events.
  auto watched = [&](const fs::path& file, const std::string& kind) {
    return sse.wait_for([&](const SseEvent& e) {
      return e.type() == "file.watcher.updated" && e.props()["file"] == file.string() && e.props()["event"] == kind &&
             e.data["directory"] == project.string();
    }, 5000);
  };

  std::ofstream(project / "README.md", std::ios::app) << "edited outside\n";
  EXPECT_TRUE(watched(project / "README.md", "change"));

  // A rename is reported as two events: the old path goes, then the new one appears.
  fs::rename(project / "src" / "main.c", project / "src" / "app.c");
  EXPECT_TRUE(watched(project / "src" / "main.c", "unlink"));
  EXPECT_TRUE(watched(project / "src" / "app.c", "add"));

  // A folder made after the watch began is watched too.
  fs::create_directory(project / "lib");
  // Waiting for the folder's own event puts the next write after the watcher has noticed the
  // folder.
  EXPECT_TRUE(watched(project / "lib", "add"));
  std::ofstream(project / "lib" / "util.c") << "int x;\n";
  EXPECT_TRUE(watched(project / "lib" / "util.c", "add"));

  fs::remove(project / "src" / "app.c");
  EXPECT_TRUE(watched(project / "src" / "app.c", "unlink"));

  // Nothing inside .git is reported.
  std::ofstream(project / ".git" / "scratch") << "x";
  // This second file is a marker. Had the write inside .git been reported, it would come first and
  // the next event would name it, so its absence is shown without waiting for a timeout.
  std::ofstream(project / "after.txt") << "x";
  auto next = sse.wait_for([&](const SseEvent& e) { return e.type() == "file.watcher.updated"; }, 5000);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->props()["file"], (project / "after.txt").string());
}

TEST_F(StandinTest, TextAnswersNameTheirType) {
  // An SVG is text but needs its type to be shown as an image. The accented letter adds bytes
  // outside ASCII, which must not turn the answer into binary.
  std::ofstream(project / "logo.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\"><text>é</text></svg>";
  auto svg = http->get("/file/content?path=logo.svg").json_body();
  EXPECT_EQ(svg["type"], "text");
  EXPECT_EQ(svg["mimeType"], "image/svg+xml");
  auto plain = http->get("/file/content?path=src/main.c").json_body();
  // Plain source leaves the field out, so clients have to treat it as optional.
  EXPECT_FALSE(plain.contains("mimeType"));
}

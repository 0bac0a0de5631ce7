// The "updater" plug-in's commands, the release manifest and the atomic replacement of the binary.

#include <curl/curl.h>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/app.hpp"
#include "platform/plugins/updater.hpp"

namespace platform::scripts {
// Declared `extern` so that the const refers to a definition with external linkage.
extern const std::string_view updater;
}

namespace platform {

// Joins "linux-" and the machine name from uname, for example "linux-x86_64". The result is both
// the key looked up in a manifest's platforms and the text put into endpoint addresses.
std::string updater_target() {
  utsname info{};
  std::string arch = ::uname(&info) == 0 ? info.machine : "unknown";
  return "linux-" + arch;
}

// Compares three numeric parts and returns -1, 0 or 1. Parts are compared as numbers, so "1.10.0"
// is above "1.9.0", and missing parts count as zero, so "v1.2" equals "1.2.0".
int compare_versions(std::string_view a, std::string_view b) {
  // Takes one number off the front of the view, after skipping a single 'v' or '.'. It stops at
  // the first other character, so the suffix in "1.2.0-beta" is not reached and the version equals
  // "1.2.0".
  auto next = [](std::string_view& v) -> long {
    if (!v.empty() && (v.front() == 'v' || v.front() == '.')) v.remove_prefix(1);
    long n = 0;
    while (!v.empty() && v.front() >= '0' && v.front() <= '9') {
      n = n * 10 + (v.front() - '0');
      v.remove_prefix(1);
    }
    return n;
  };
  for (int part = 0; part < 3; ++part) {
    long x = next(a), y = next(b);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// Has three outcomes: an error for an unusable manifest, an empty optional when there is nothing
// newer, and an offer otherwise. The signature is carried along here, not verified.
Result<std::optional<UpdateOffer>> read_manifest(const Json& manifest, std::string_view target, std::string_view current) {
  if (!manifest.is_object() || !manifest.contains("version") || !manifest["version"].is_string())
    return fail("the update manifest has no version");
  UpdateOffer offer;
  offer.version = manifest["version"].get<std::string>();
  // An equal or older version ends here, before the package fields are looked at, so such a
  // manifest need not name a package for this target.
  if (compare_versions(offer.version, current) <= 0) return std::optional<UpdateOffer>{};
  const Json* platform = nullptr;
  // An entry for this target takes precedence; without one, a top-level "url" makes the manifest
  // itself the package description.
  if (manifest.contains("platforms") && manifest["platforms"].is_object() && manifest["platforms"].contains(target))
    platform = &manifest["platforms"][std::string(target)];
  else if (manifest.contains("url"))
    platform = &manifest;
  if (!platform || !(*platform)["url"].is_string() || !(*platform)["signature"].is_string())
    return fail("the update manifest has no package for " + std::string(target));
  offer.url = (*platform)["url"].get<std::string>();
  // rfind with position 0 can match just at the start, so this is a prefix test.
  if (offer.url.rfind("https://", 0) != 0) return fail("the update package must be fetched over https: " + offer.url);
  std::string signature = (*platform)["signature"].get<std::string>();
  if (signature.rfind("untrusted comment:", 0) != 0) {
    // The manifest carries the signature file itself as base64.
    std::string decoded(signature.size(), '\0');
    // Base64 decodes to at most three bytes for four characters, so a buffer of the encoded size
    // is large enough; `length` receives the real size for the resize below.
    std::size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(decoded.data()), decoded.size(), signature.data(),
                          signature.size(), nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
      return fail("the update signature is not valid");
    decoded.resize(length);
    signature = std::move(decoded);
  }
  offer.signature = std::move(signature);
  // Notes and date are optional, and values of another type are ignored.
  if (manifest.contains("notes") && manifest["notes"].is_string()) offer.notes = manifest["notes"].get<std::string>();
  if (manifest.contains("pub_date") && manifest["pub_date"].is_string()) offer.date = manifest["pub_date"].get<std::string>();
  return std::optional<UpdateOffer>(std::move(offer));
}

// Writes the bytes to a neighbour of the target and renames it into place. The neighbour is in the
// same folder because rename cannot move a file between file systems. Until the rename the old
// file stays intact.
Result<void> replace_file_atomically(const std::string& target, std::string_view bytes) {
  struct stat info{};
  // The new file takes over the old one's permission bits; 0755 is used when the target cannot be
  // examined.
  mode_t mode = ::stat(target.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0755;
  std::string temporary = target + ".update-" + std::to_string(::getpid());
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return fail("could not write the update beside " + target + ": " + std::strerror(errno));
  auto abandon = [&](const std::string& what) {
    // Saved first, because close and unlink may overwrite the errno that explains the failure.
    int error = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    return fail(what + ": " + std::strerror(error));
  };
  for (std::size_t at = 0; at < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as a failure too, so the loop cannot spin without progress.
    if (n <= 0) return abandon("could not write the update");
    at += static_cast<std::size_t>(n);
  }
  // open applies the umask, which could turn 0755 into 0700, so the mode is set again explicitly.
  // The sync comes before the rename so that the final name does not point at data still in
  // memory.
  if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) return abandon("could not flush the update");
  ::close(fd);
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    int error = errno;
    ::unlink(temporary.c_str());
    return fail("could not install the update: " + std::string(std::strerror(error)));
  }
  auto slash = target.find_last_of('/');
  // The slash is kept, so "/opt/app" gives "/opt/" and "/app" gives "/"; a bare name means the
  // current folder.
  std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  // Syncing the folder makes the rename durable. The update is already in place, so a failure here
  // is not reported.
  if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return ok();
}

namespace {

// `package` stays empty until download_into has checked the signature, and install_from refuses an
// entry without it.
struct PendingUpdate {
  UpdateOffer offer;
  std::optional<std::string> package;  // verified bytes, once downloaded
};

// The mutex guards `updates` and `next`. The endpoints and the key are filled in before the state
// is handed to the application and then just read, so they are used without the lock.
struct UpdaterState {
  std::mutex mutex;
  std::map<std::uint64_t, PendingUpdate> updates;
  std::uint64_t next = 1;
  std::vector<std::string> endpoints;
  std::string public_key;
};

// A blocking download (run on its own thread); `progress` sees each chunk's length.
Result<std::string> download(const std::string& url, const std::function<void(std::size_t)>& progress) {
  // The whole body is collected in memory; the write callback reaches it and the progress function
  // through this one pointer.
  struct Sink {
    std::string data;
    const std::function<void(std::size_t)>* progress;
  } sink{{}, &progress};
  CURL* easy = curl_easy_init();
  if (!easy) return fail("the HTTP client could not create a transfer");
  char error[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  // Transfers run on worker threads, where libcurl must not use signals for its timeouts.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
  // Redirects are followed, so the limit to https has to be set for them as well as for the first
  // address.
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  // Without this an HTTP error page, such as a 404, would be returned as if it were the requested
  // data.
  curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
  // The unary plus turns the lambda into a plain function pointer, which the variadic
  // curl_easy_setopt needs. Returning fewer bytes than were passed would make libcurl abort the
  // transfer.
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, +[](char* p, std::size_t s, std::size_t n, void* user) -> std::size_t {
    auto* sink = static_cast<Sink*>(user);
    sink->data.append(p, s * n);
    if (*sink->progress) (*sink->progress)(s * n);
    return s * n;
  });
  CURLcode code = curl_easy_perform(easy);
  curl_easy_cleanup(easy);
  // libcurl may leave the buffer empty, in which case the generic text for the code is used.
  if (code != CURLE_OK) return fail("error sending request for url (" + url + "): " + (error[0] ? error : curl_easy_strerror(code)));
  return std::move(sink.data);
}

// Fills in each occurrence of both placeholders: "{{target}}/{{current_version}}" becomes
// "linux-x86_64/1.2.0". The search resumes after the inserted value, so a value is not scanned for
// its own placeholder again.
std::string replace_target(std::string endpoint, const std::string& target, const std::string& version) {
  for (auto [key, value] : {std::pair<std::string, std::string>{"{{target}}", target}, {"{{current_version}}", version}})
    for (auto at = endpoint.find(key); at != std::string::npos; at = endpoint.find(key, at + value.size()))
      endpoint.replace(at, key.size(), value);
  return endpoint;
}

// Runs blocking work off the calling thread and settles the call with its result. Nothing joins
// the thread, so whatever `work` refers to must outlive it.
void run_detached(Invocation inv, std::function<Result<Json>()> work) {
  std::thread([inv = std::move(inv), work = std::move(work)] { inv.settle(work()); }).detach();
}

// Copies the offer under the lock, downloads without it, then looks the id up again to store the
// bytes. Other commands can therefore use the state during a long transfer.
Result<Json> download_into(App& app, UpdaterState& state, std::uint64_t rid, std::optional<Channel> events) {
  UpdateOffer offer;
  {
    std::lock_guard lock(state.mutex);
    auto it = state.updates.find(rid);
    if (it == state.updates.end()) return fail("the update " + std::to_string(rid) + " was not found");
    offer = it->second.offer;
  }
  (void)app;
  bool started = false;
  auto package = download(offer.url, [&](std::size_t n) {
    if (!events) return;
    // Sent with the first chunk, so an empty body produces no "Started" event. The length is null
    // because the progress function learns just the chunk sizes.
    if (!started) (void)events->send(Json{{"event", "Started"}, {"data", {{"contentLength", nullptr}}}});
    started = true;
    (void)events->send(Json{{"event", "Progress"}, {"data", {{"chunkLength", n}}}});
  });
  if (!package) return std::move(package).take_error();
  // Verification comes before both the "Finished" event and the storing, so a package with a bad
  // signature leaves the entry as it was.
  if (auto verified = verify_signature(*package, offer.signature, state.public_key); !verified)
    return std::move(verified).take_error();
  if (events) (void)events->send(Json{{"event", "Finished"}});
  std::lock_guard lock(state.mutex);
  auto it = state.updates.find(rid);
  if (it == state.updates.end()) return fail("the update " + std::to_string(rid) + " was not found");
  it->second.package = std::move(*package);
  return Json(nullptr);
}

Result<Json> install_from(App& app, UpdaterState& state, std::uint64_t rid) {
  // Local copies let the check and the disk write run without holding the mutex.
  std::string package, signature;
  {
    std::lock_guard lock(state.mutex);
    auto it = state.updates.find(rid);
    if (it == state.updates.end() || !it->second.package) return fail("the update was not downloaded");
    package = *it->second.package;
    signature = it->second.offer.signature;
  }
  // Checked again right before anything is replaced.
  if (auto verified = verify_signature(package, signature, state.public_key); !verified) return std::move(verified).take_error();
  // Replaces the file of the running program; the process itself goes on with the code it has
  // already loaded.
  if (auto r = replace_file_atomically(app.executable_path(), package); !r) return std::move(r).take_error();
  return Json(nullptr);
}

}  // namespace

Plugin updater_plugin() {
  Plugin plugin;
  plugin.name = "updater";
  plugin.page_script = std::string(scripts::updater);
  plugin.on_init = [](App& app, const Json& settings) -> Result<void> {
    auto state = std::make_shared<UpdaterState>();
    // Entries that are empty or not strings are skipped, but a remaining endpoint without https
    // makes the plug-in's start fail.
    if (settings.contains("endpoints") && settings["endpoints"].is_array())
      for (const auto& e : settings["endpoints"])
        if (e.is_string() && !e.get<std::string>().empty()) state->endpoints.push_back(e.get<std::string>());
    if (settings.contains("pubkey") && settings["pubkey"].is_string()) state->public_key = settings["pubkey"].get<std::string>();
    for (const auto& endpoint : state->endpoints)
      if (endpoint.rfind("https://", 0) != 0) return fail("the update endpoint must use https: " + endpoint);
    app.manage(state);
    return ok();
  };
  // Answers null when there is no update. Otherwise it files the offer under a new id, which the
  // download and install commands take as "rid".
  plugin.commands["check"] = [](Invocation inv) {
    auto& state = inv.app().state<UpdaterState>();
    run_detached(inv, [&state, &app = inv.app()]() -> Result<Json> {
      if (state.endpoints.empty()) return Json(nullptr);  // no update source configured: no update
      if (state.public_key.empty()) return fail("no public key is configured for update signatures");
      std::string last_error;
      // Endpoints are tried in order, and a failed download moves on to the next. The first one
      // that delivers a body decides the outcome, even if that body is invalid or offers nothing
      // newer.
      for (const auto& endpoint : state.endpoints) {
        auto body = download(replace_target(endpoint, updater_target(), app.context().version), nullptr);
        if (!body) {
          last_error = body.error();
          continue;
        }
        auto manifest = parse_json_strict(*body);
        if (!manifest) return fail("the update manifest is not valid JSON: " + manifest.error());
        auto offer = read_manifest(*manifest, updater_target(), app.context().version);
        if (!offer) return std::move(offer).take_error();
        if (!*offer) return Json(nullptr);
        std::lock_guard lock(state.mutex);
        std::uint64_t rid = state.next++;
        // Built before the offer is moved into the map on the next step, since it still reads the
        // version, date and notes from it.
        Json answer = {{"rid", rid},           {"currentVersion", app.context().version}, {"version", (*offer)->version},
                       {"date", (*offer)->date}, {"body", (*offer)->notes},               {"rawJson", *manifest}};
        state.updates[rid] = PendingUpdate{std::move(**offer), std::nullopt};
        return answer;
      }
      return fail("could not fetch a valid release manifest: " + last_error);
    });
  };
  // Builds both download commands; `install` decides whether installation follows in the same
  // background run. A failed download returns its error before anything is replaced.
  auto start = [](bool install) {
    return [install](Invocation inv) {
      auto rid = inv.arg<std::uint64_t>("rid");
      if (!rid) return inv.reject(rid.error());
      // Progress events are optional: without a usable "onEvent" channel the download runs
      // silently.
      std::optional<Channel> events;
      if (inv.payload().contains("onEvent"))
        if (auto channel = inv.channel_arg("onEvent"); channel) events = *channel;
      auto& state = inv.app().state<UpdaterState>();
      run_detached(inv, [&state, &app = inv.app(), id = *rid, events, install]() -> Result<Json> {
        if (auto r = download_into(app, state, id, events); !r) return r;
        return install ? install_from(app, state, id) : Json(nullptr);
      });
    };
  };
  plugin.commands["download"] = start(false);
  plugin.commands["download_and_install"] = start(true);
  // Needs an earlier successful download for the same id; otherwise install_from answers with an
  // error.
  plugin.commands["install"] = [](Invocation inv) {
    auto rid = inv.arg<std::uint64_t>("rid");
    if (!rid) return inv.reject(rid.error());
    auto& state = inv.app().state<UpdaterState>();
    run_detached(inv, [&state, &app = inv.app(), id = *rid]() { return install_from(app, state, id); });
  };
  return plugin;
}

}  // namespace platform

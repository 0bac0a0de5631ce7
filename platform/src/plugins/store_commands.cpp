// The page's side of the settings store: stores are opened by name and then addressed by a
// resource id.
#include <iostream>

#include "platform/app.hpp"
#include "platform/plugins/store.hpp"

namespace platform::scripts {
// `extern` is needed because a const at namespace scope would otherwise have internal linkage.
extern const std::string_view store;
}

namespace platform {

namespace {

// Turns the call's "rid" into the store it was given for. A missing or unusable argument and an
// unknown id both end as errors, so the command bodies start with a valid store.
Result<std::shared_ptr<Store>> store_arg(const Invocation& inv) {
  auto rid = inv.arg<std::uint64_t>("rid");
  if (!rid) return std::move(rid).take_error();
  auto store = inv.app().state<StoreCollection>().by_resource(*rid);
  if (!store) return fail("no open store with resource id " + std::to_string(*rid));
  return store;
}

using Body = std::function<Result<Json>(const Invocation&, Store&)>;

// Wraps a body so that it runs after store_arg has succeeded. The local shared_ptr keeps the Store
// alive while the body uses the plain reference.
CommandFn on_store(Body body) {
  return immediate([body = std::move(body)](const Invocation& inv) -> Result<Json> {
    auto store = store_arg(inv);
    if (!store) return std::move(store).take_error();
    return body(inv, **store);
  });
}

// The same wrapping for bodies that read or write files. The invocation is taken by value so that
// it lives in the coroutine's own frame.
CommandFn on_store_async(Body body) {
  return asynchronous([body = std::move(body)](Invocation inv) -> Task<Result<Json>> {
    auto store = store_arg(inv);
    if (!store) co_return std::move(store).take_error();
    co_return body(inv, **store);
  });
}

}  // namespace

Plugin store_plugin() {
  Plugin plugin;
  plugin.name = "store";
  plugin.page_script = std::string(scripts::store);
  plugin.on_init = [](App& app, const Json&) -> Result<void> {
    // Store files are placed directly in the data folder, and the other commands reach this
    // collection through the application's state.
    app.manage(std::make_shared<StoreCollection>(app.paths().data_dir));
    return ok();
  };
  // What the page set but did not save yet reaches the files when the application ends.
  plugin.on_exit = [](App& app) {
    if (auto saved = app.state<StoreCollection>().save_all(); !saved)
      std::cerr << "settings could not be saved on exit: " << saved.error() << std::endl;
  };
  auto& c = plugin.commands;
  // Loading a name that is already open returns the same id and does not read the file again, so
  // unsaved changes survive.
  c["load"] = asynchronous([](Invocation inv) -> Task<Result<Json>> {
    auto path = inv.arg<std::string>("path");
    if (!path) co_return std::move(path).take_error();
    auto& stores = inv.app().state<StoreCollection>();
    auto store = stores.open(*path);
    if (!store) co_return std::move(store).take_error();
    co_return Json(stores.resource_id(*store));
  });
  // Answers null for a store that has not been loaded, and does not open it.
  c["get_store"] = immediate([](const Invocation& inv) -> Result<Json> {
    auto path = inv.arg<std::string>("path");
    if (!path) return std::move(path).take_error();
    auto& stores = inv.app().state<StoreCollection>();
    auto store = stores.find(*path);
    return store ? Json(stores.resource_id(store)) : Json(nullptr);
  });
  c["get"] = on_store([](const Invocation& inv, Store& store) -> Result<Json> {
    auto key = inv.arg<std::string>("key");
    if (!key) return std::move(key).take_error();
    auto value = store.get(*key);
    // The second element tells a stored null from a missing key: [null, true] against [null,
    // false].
    return Json::array({value ? *value : Json(nullptr), value.has_value()});
  });
  c["set"] = on_store([](const Invocation& inv, Store& store) -> Result<Json> {
    auto key = inv.arg<std::string>("key");
    if (!key) return std::move(key).take_error();
    // A call without "value" stores null. The file stays unchanged until a save.
    store.set(*key, inv.payload().value("value", Json(nullptr)));
    return Json(nullptr);
  });
  c["delete"] = on_store([](const Invocation& inv, Store& store) -> Result<Json> {
    auto key = inv.arg<std::string>("key");
    if (!key) return std::move(key).take_error();
    // True if the key was there, false if there was nothing to remove.
    return Json(store.erase(*key));
  });
  c["has"] = on_store([](const Invocation& inv, Store& store) -> Result<Json> {
    auto key = inv.arg<std::string>("key");
    if (!key) return std::move(key).take_error();
    return Json(store.has(*key));
  });
  c["keys"] = on_store([](const Invocation&, Store& store) -> Result<Json> {
    Json keys = Json::array();
    // The copy is taken under the store's lock and walked without it. items() refers to the object
    // it is called on, so that object must outlive the loop.
    const Json contents = store.snapshot();  // iterate a named copy, not a temporary
    for (const auto& [key, value] : contents.items()) keys.push_back(key);
    return keys;
  });
  c["values"] = on_store([](const Invocation&, Store& store) -> Result<Json> {
    Json values = Json::array();
    const Json contents = store.snapshot();  // iterate a named copy, not a temporary
    for (const auto& [key, value] : contents.items()) values.push_back(value);
    return values;
  });
  c["entries"] = on_store([](const Invocation&, Store& store) -> Result<Json> {
    Json entries = Json::array();
    const Json contents = store.snapshot();  // iterate a named copy, not a temporary
    // Each entry is a two-element array: {"a": 1, "b": 2} becomes [["a", 1], ["b", 2]].
    for (const auto& [key, value] : contents.items()) entries.push_back(Json::array({key, value}));
    return entries;
  });
  // Counts the keys of a full copy, so the cost grows with the contents.
  c["length"] = on_store([](const Invocation&, Store& store) -> Result<Json> { return Json(store.snapshot().size()); });
  c["clear"] = on_store([](const Invocation&, Store& store) -> Result<Json> {
    store.clear();
    return Json(nullptr);
  });
  // No default values are kept here, so a reset leaves the store empty just as clear does.
  c["reset"] = c["clear"];
  // Replaces what is in memory with the file's contents; if reading fails, the page gets the error
  // and the store keeps its values.
  c["reload"] = on_store_async([](const Invocation&, Store& store) -> Result<Json> {
    if (auto r = store.reload(); !r) return std::move(r).take_error();
    return Json(nullptr);
  });
  // The page gets its answer after the file has been replaced, or the error that prevented it.
  c["save"] = on_store_async([](const Invocation&, Store& store) -> Result<Json> {
    if (auto r = store.save(); !r) return std::move(r).take_error();
    return Json(nullptr);
  });
  return plugin;
}

}  // namespace platform

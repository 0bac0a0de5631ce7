/*
 * Runs a piece of work on a thread with a chosen stack size and blocks the caller until it ends,
 * so the work may refer to the caller's locals. An error result means the work never ran.
 */
#include "context_thread.hpp"

#include <pthread.h>

#include <memory>

namespace larkspan {

platform::Result<void> run_on_thread_with_stack(std::size_t stack_size, std::function<void()> work) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return platform::fail("cannot prepare thread attributes");
  // From here on the attributes are destroyed on each return path, including the early failures.
  std::unique_ptr<pthread_attr_t, void (*)(pthread_attr_t*)> guard(&attributes,
                                                                   [](pthread_attr_t* a) { pthread_attr_destroy(a); });
  if (pthread_attr_setstacksize(&attributes, stack_size) != 0) return platform::fail("cannot set the stack size");
  // The thread gets a bare pointer to this function object; joining before return keeps it alive
  // long enough.
  auto body = std::make_unique<std::function<void()>>(std::move(work));
  pthread_t thread;
  int rc = pthread_create(
      &thread, &attributes,
      [](void* data) -> void* {
        (*static_cast<std::function<void()>*>(data))();
        return nullptr;
      },
      body.get());
  if (rc != 0) return platform::fail("cannot create the thread");
  pthread_join(thread, nullptr);
  return platform::ok();
}

}  // namespace larkspan

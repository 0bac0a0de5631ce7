/*
 * Makes the calling thread sleep for a time read from the environment, in builds with test seams
 * only.
 */
#include "test_seams.hpp"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "build_settings.hpp"

namespace larkspan::test_seams {

void pause_after_server_fork(int pid) {
  if constexpr (!build_settings::test_seams) return;
  const char* value = std::getenv("LARKSPAN_TEST_PAUSE_AFTER_FORK");
  if (!value || !*value) return;
  char* end = nullptr;
  long milliseconds = std::strtol(value, &end, 10);
  // Trailing text as in "500ms", zero and negative numbers all mean no pause.
  if (*end != '\0' || milliseconds <= 0) return;
  std::cout << "test seam: paused after fork of process " << pid << std::endl;
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace larkspan::test_seams

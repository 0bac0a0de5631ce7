#pragma once

#include <cstddef>
#include <functional>

#include "platform/result.hpp"

namespace larkspan {

inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

// Runs `work` on a new thread with a stack of `stack_size` bytes and joins it.
platform::Result<void> run_on_thread_with_stack(std::size_t stack_size, std::function<void()> work);

}  // namespace larkspan

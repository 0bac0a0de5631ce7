#pragma once
// The shared state of one started program: its process descriptor and the queue its readers
// and its waiter fill. Private to the command execution facility.

#include <atomic>
#include <string>

#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/strand.hpp>
#include <boost/system/error_code.hpp>

#include "platform/plugins/shell.hpp"

namespace platform::detail {

using EventQueue = boost::asio::experimental::concurrent_channel<void(boost::system::error_code, CommandEvent)>;

struct ProcessState {
  ProcessState(boost::asio::any_io_executor executor, int pid, int pidfd, bool split_lines);
  ~ProcessState();
  ProcessState(const ProcessState&) = delete;
  ProcessState& operator=(const ProcessState&) = delete;

  boost::asio::strand<boost::asio::any_io_executor> strand;
  const int pid;
  const int pidfd;  // owned; stays open until the last handle goes, so a kill never hits a reused id
  const bool split_lines;
  EventQueue queue;
  std::atomic<bool> reaped{false};
  // On the strand: readers still open, producers (readers and waiter) still running.
  int open_readers = 2;
  int producers = 3;
};

// Starts the two readers and the waiter; `stdout_fd` and `stderr_fd` are owned from here on.
void start_pumps(const std::shared_ptr<ProcessState>& state, int stdout_fd, int stderr_fd);

}  // namespace platform::detail

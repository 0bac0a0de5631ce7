#pragma once
// Ties the life of a started agent server to the application's: once assigned, the process (and
// on Linux its process group) ends when the application ends, however it ends: orderly exit,
// crash or a kill from outside.
//
// Windows: a job object with the kill-on-job-close limit, whose handle stays open until the
// process ends. Linux: a small reaper process, started from the application binary, that holds
// one end of a socket pair; each assigned process reaches it as a process descriptor, and when
// the application's end closes, the reaper kills every assigned process and exits.
//
// Threads: safe from any thread; assignments are serialised by the state's lock.

#include <cstdint>
#include <memory>
#include <mutex>

namespace larkspan {

class JobObjectState {
 public:
  // Creates and configures the job object. Never fails towards its caller: a failure is printed
  // ("Failed to create job object: ...") and the state then holds no job object.
  static std::shared_ptr<JobObjectState> create();

  // Puts the process into the job object, if there is one. Reports only by printed lines.
  void assign_pid(std::uint32_t pid);

  bool has_job() const;

  struct Handle;  // the platform's job: private to each system's source
  JobObjectState();  // without a job object
  explicit JobObjectState(std::unique_ptr<Handle> handle);
  ~JobObjectState();
  JobObjectState(const JobObjectState&) = delete;
  JobObjectState& operator=(const JobObjectState&) = delete;

 private:
  mutable std::mutex mutex_;
  std::unique_ptr<Handle> handle_;
};

}  // namespace larkspan

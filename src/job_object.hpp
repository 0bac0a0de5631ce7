#pragma once
// Ties the life of a started agent server to the application's: once assigned, the process (and
// on Linux its process group) ends when the application ends, however it ends: orderly exit,
// crash or a kill from outside.
//
// Windows: a job object with the kill-on-job-close limit, whose handle stays open until the
// process ends. Linux: the small `larkspan-reaper` program beside the application binary, which
// holds one end of a socket pair; each assigned process reaches it as a process descriptor, and
// when the application's end closes, the reaper kills every assigned process and exits.
//
// A process must belong to the job before it runs a line of its own, or an application killed
// in between leaves it behind: assign it while it is still held at its start (on Linux between
// fork and exec, see Command::before_run; on Windows created suspended, see create_process).
//
// Threads: safe from any thread; assignments are serialised by the state's lock.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#ifdef _WIN32
struct _STARTUPINFOW;
struct _PROCESS_INFORMATION;
#endif

namespace larkspan {

class JobObjectState {
 public:
  // Creates and configures the job object. Never fails towards its caller: a failure is printed
  // ("Failed to create job object: ...") and the state then holds no job object. On Linux,
  // `reaper_path` names the reaper program; empty means `larkspan-reaper` beside the running
  // executable.
  static std::shared_ptr<JobObjectState> create(std::string reaper_path = {});

  // Puts the process into the job object, if there is one. Reports only by printed lines.
  void assign_pid(std::uint32_t pid);

  bool has_job() const;

#ifdef _WIN32
  // CreateProcessW inside the job: the process is created suspended, assigned, and only then
  // resumed, so it runs no instruction of its own outside the job. The arguments are those of
  // CreateProcessW (the suspension is added to `creation_flags`); false, with GetLastError()
  // set, when the process cannot be created. An assignment that fails is printed, as by
  // assign_pid, and the process still runs. The caller closes the handles in `info`.
  bool create_process(wchar_t* command_line, bool inherit_handles, unsigned long creation_flags,
                      _STARTUPINFOW* startup, _PROCESS_INFORMATION* info);
#endif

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

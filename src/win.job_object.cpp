// The Windows job object: created once with the kill-on-job-close limit; its handle is never
// closed by the shell, so Windows closes it when the process ends, however it ends, and that
// ends every process in the job.
#include <windows.h>

#include <iostream>
#include <string>

#include "job_object.hpp"

namespace larkspan {

namespace {

constexpr DWORD kProcessSetQuotaAndTerminate = PROCESS_SET_QUOTA | PROCESS_TERMINATE;  // 0x0101
static_assert(kProcessSetQuotaAndTerminate == 0x0101);
static_assert(sizeof(JOBOBJECT_EXTENDED_LIMIT_INFORMATION) == 144, "64-bit limit record");
static_assert(JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE == 0x2000);

// "<system text> (os error <n>)".
std::string os_error(DWORD code) {
  wchar_t* text = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
  // through this argument, hence the cast; LocalFree below releases it. Placeholders such as %1
  // stay as they are, because no arguments are passed.
  DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message;
  if (length > 0 && text) {
    while (length > 0 && (text[length - 1] == L'\r' || text[length - 1] == L'\n' || text[length - 1] == L' ')) --length;
    // The first call only measures. With an explicit length neither call adds a terminating null,
    // so the string has exactly the measured size.
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    message.resize(static_cast<std::size_t>(bytes));
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), message.data(), bytes, nullptr, nullptr);
  } else {
    message = "Unknown error " + std::to_string(code);
  }
  if (text) LocalFree(text);
  return message + " (os error " + std::to_string(code) + ")";
}

// Win32 functions signal failure with either of these two values, depending on the function, so
// both are refused.
bool is_valid(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

}  // namespace

struct JobObjectState::Handle {
  HANDLE job = nullptr;  // deliberately never closed
};

// Never returns null: a failure is printed and gives a state without a job, on which assign_pid
// does nothing, so the caller can carry on without the automatic cleanup. The string argument is
// ignored.
std::shared_ptr<JobObjectState> JobObjectState::create(std::string) {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (!is_valid(job)) {
    std::cerr << "Failed to create job object: " << os_error(GetLastError()) << std::endl;
    return std::make_shared<JobObjectState>();
  }
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    std::cerr << "Failed to create job object: " << os_error(GetLastError()) << std::endl;
    // No process has been assigned yet, so closing the job at this point ends nothing.
    CloseHandle(job);
    return std::make_shared<JobObjectState>();
  }
  auto handle = std::make_unique<Handle>();
  handle->job = job;
  return std::make_shared<JobObjectState>(std::move(handle));
}

JobObjectState::JobObjectState() = default;
JobObjectState::JobObjectState(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
JobObjectState::~JobObjectState() = default;

bool JobObjectState::has_job() const {
  std::lock_guard lock(mutex_);
  return handle_ != nullptr;
}

// Failures are printed and not returned, so a caller cannot tell from this call whether the
// process joined the job.
void JobObjectState::assign_pid(std::uint32_t pid) {
  std::lock_guard lock(mutex_);
  if (!handle_) return;
  // These are the two access rights that AssignProcessToJobObject requires of the process handle.
  HANDLE process = OpenProcess(kProcessSetQuotaAndTerminate, FALSE, pid);
  if (!is_valid(process)) {
    std::cerr << "Failed to assign process " << pid << " to job object: " << os_error(GetLastError()) << std::endl;
    return;
  }
  BOOL assigned = AssignProcessToJobObject(handle_->job, process);
  // The error is read before CloseHandle, which could overwrite the thread's last error.
  DWORD error = assigned ? 0 : GetLastError();
  CloseHandle(process);
  if (!assigned) {
    std::cerr << "Failed to assign process " << pid << " to job object: " << os_error(error) << std::endl;
    return;
  }
  std::cout << "Assigned process " << pid << " to job object for automatic cleanup" << std::endl;
}

// Creates the process suspended, so that it is in the job before it runs any code and the
// processes it starts join the job by default. A failed assignment does not stop it from running.
// On success the caller must close both handles in info. The command line must be writable memory,
// because CreateProcessW may change it.
bool JobObjectState::create_process(wchar_t* command_line, bool inherit_handles, unsigned long creation_flags,
                                    STARTUPINFOW* startup, PROCESS_INFORMATION* info) {
  if (!CreateProcessW(nullptr, command_line, nullptr, nullptr, inherit_handles ? TRUE : FALSE,
                      creation_flags | CREATE_SUSPENDED, nullptr, nullptr, startup, info)) {
    return false;
  }
  assign_pid(info->dwProcessId);
  // A caller that asked for CREATE_SUSPENDED itself gets the process still suspended and has to
  // resume it.
  if (!(creation_flags & CREATE_SUSPENDED)) ResumeThread(info->hThread);
  return true;
}

}  // namespace larkspan

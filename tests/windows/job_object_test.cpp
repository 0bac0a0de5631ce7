// The Windows job object, as a small program: run without arguments it checks that
//  - a child created inside the job (suspended, assigned, resumed) runs;
//  - a process that owns the job and is ended from outside takes that child with it;
//  - assigning the id of a process that has already exited prints the failure line.
// Prints "ok ..." / "FAILED ..." lines; the exit code is the number of failures.
// Helper modes: "sleep <event>" (signals the named event, then waits forever) and
// "owner <event>" (creates the job, starts a sleeper inside it, prints the sleeper's id, then
// waits forever).
#include <windows.h>

#include <iostream>
#include <sstream>
#include <string>

#include "job_object.hpp"

namespace {

std::wstring self_path() {
  wchar_t buffer[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  return std::wstring(buffer, n);
}

// Starts this program in `mode`; standard output into `out` when given.
PROCESS_INFORMATION start(const std::wstring& mode, HANDLE out = nullptr) {
  std::wstring line = L"\"" + self_path() + L"\" " + mode;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (out) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  }
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, out != nullptr, 0, nullptr, nullptr, &startup, &info)) {
    std::cerr << "cannot start a helper: " << GetLastError() << std::endl;
    ExitProcess(100);
  }
  return info;
}

int failures = 0;

void check(bool condition, const std::string& what) {
  std::cout << (condition ? "ok      " : "FAILED  ") << what << std::endl;
  if (!condition) ++failures;
}

void owner_is_ended_from_outside() {
  // The sleeper signals this event once it runs: proof that it was resumed after assignment.
  std::wstring running = L"larkspan-job-test-running-" + std::to_wstring(GetCurrentProcessId());
  HANDLE started = CreateEventW(nullptr, TRUE, FALSE, running.c_str());
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  CreatePipe(&read_end, &write_end, &inherit, 0);
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  PROCESS_INFORMATION owner = start(L"owner " + running, write_end);
  CloseHandle(write_end);
  std::string text;
  char buffer[256];
  DWORD n = 0;
  while (text.find("child ") == std::string::npos || text.find('\n', text.find("child ")) == std::string::npos) {
    if (!ReadFile(read_end, buffer, sizeof buffer, &n, nullptr) || n == 0) break;
    text.append(buffer, n);
  }
  auto at = text.find("child ");
  check(at != std::string::npos, "the owner reported its assigned child");
  if (at == std::string::npos) return;
  check(text.find("Assigned process ") != std::string::npos, "the owner printed the assignment line");
  DWORD child_id = std::stoul(text.substr(at + 6));
  HANDLE child = OpenProcess(SYNCHRONIZE, FALSE, child_id);
  check(child != nullptr, "the child exists");
  check(WaitForSingleObject(started, 5000) == WAIT_OBJECT_0, "the child was resumed and runs");
  CloseHandle(started);
  TerminateProcess(owner.hProcess, 9);
  WaitForSingleObject(owner.hProcess, 5000);
  check(child && WaitForSingleObject(child, 1000) == WAIT_OBJECT_0, "the child ended with its owner within a second");
  if (child) CloseHandle(child);
  CloseHandle(owner.hProcess);
  CloseHandle(owner.hThread);
  CloseHandle(read_end);
}

void exited_process_fails() {
  PROCESS_INFORMATION done = start(L"exit");
  WaitForSingleObject(done.hProcess, 5000);
  DWORD id = done.dwProcessId;
  CloseHandle(done.hProcess);  // the last handle: the id is gone now
  CloseHandle(done.hThread);
  auto job = larkspan::JobObjectState::create();
  check(job->has_job(), "the job object was created");
  std::ostringstream err;
  auto* old = std::cerr.rdbuf(err.rdbuf());
  job->assign_pid(id);
  std::cerr.rdbuf(old);
  std::string expected = "Failed to assign process " + std::to_string(id) + " to job object: ";
  check(err.str().rfind(expected, 0) == 0 && err.str().find("(os error ") != std::string::npos,
        "an exited process prints the failure line: " + err.str().substr(0, err.str().size() - 1));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring mode = argc > 1 ? argv[1] : L"";
  std::wstring event = argc > 2 ? argv[2] : L"";
  if (mode == L"sleep") {
    if (HANDLE running = OpenEventW(EVENT_MODIFY_STATE, FALSE, event.c_str())) SetEvent(running);
    Sleep(INFINITE);
    return 0;
  }
  if (mode == L"exit") return 0;
  if (mode == L"owner") {
    auto job = larkspan::JobObjectState::create();
    std::wstring line = L"\"" + self_path() + L"\" sleep " + event;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!job->create_process(line.data(), false, 0, &startup, &child)) {
      std::cerr << "cannot start the sleeper: " << GetLastError() << std::endl;
      return 100;
    }
    std::cout << "child " << child.dwProcessId << std::endl;
    Sleep(INFINITE);
    return 0;
  }
  owner_is_ended_from_outside();
  exited_process_fails();
  return failures;
}

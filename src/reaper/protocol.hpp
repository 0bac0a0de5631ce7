#pragma once
// What the application and `larkspan-reaper` say to each other. The reaper is started with its
// end of a SOCK_SEQPACKET socket pair as descriptor 3 (and nothing else open but /dev/null on
// 0 to 2). Each message is one Assignment with the assigned process's descriptor attached
// (SCM_RIGHTS). The end of the stream, whatever way the application ended, is the order to end
// every assigned process.

#include <cstdint>

namespace larkspan::reaper {

inline constexpr int kSocketFd = 3;
inline constexpr const char* kProgramName = "larkspan-reaper";

struct Assignment {
  std::int32_t pid;
  std::int32_t leads_group;  // 1 when the process leads its own process group
};

}  // namespace larkspan::reaper

#pragma once
// A deterministic corpus of typical agent messages: prose with inline markup and links, fenced
// code, tables and lists, from a few hundred bytes to 1 MB.

#include <string>
#include <vector>

namespace bench {

inline std::string message_block(int i) {
  std::string n = std::to_string(i);
  return "## Step " + n + "\n\n"
         "I looked at `src/module_" + n + ".cpp` and found the **cause**: the handler reads the *old* "
         "value before the lock is taken. See [the docs](https://example.com/docs/" + n + " \"Docs\") "
         "and www.example.org/issue/" + n + " for details; ~~the earlier guess~~ was wrong.\n\n"
         "```cpp\nint value_" + n + " = read();\nif (value_" + n + " > limit) {\n  std::lock_guard lock(mutex);\n"
         "  update(value_" + n + ");\n}\n```\n\n"
         "| file | change | lines |\n|---|:---:|---:|\n| a" + n + ".ts | added | 12 |\n| b" + n + ".ts | removed | 3 |\n\n"
         "- [x] reproduce the fault\n- [ ] write the test\n- keep `main` green\n  1. build\n  2. run\n\n"
         "> Note: the <kbd>Ctrl</kbd>+<kbd>C</kbd> path is unchanged.\n\n";
}

inline std::string message_of_size(std::size_t bytes, int seed) {
  std::string text;
  for (int i = seed; text.size() < bytes; ++i) text += message_block(i);
  return text.substr(0, text.rfind("\n\n", bytes) == std::string::npos ? text.size() : text.rfind("\n\n", bytes) + 2);
}

// Many short messages, fewer long ones; about 4 MB in all.
inline std::vector<std::string> corpus() {
  std::vector<std::string> messages;
  int seed = 0;
  for (int i = 0; i < 400; ++i) messages.push_back(message_of_size(400, seed++));
  for (int i = 0; i < 200; ++i) messages.push_back(message_of_size(2000, seed++));
  for (int i = 0; i < 40; ++i) messages.push_back(message_of_size(20000, seed++));
  for (int i = 0; i < 4; ++i) messages.push_back(message_of_size(200000, seed++));
  messages.push_back(message_of_size(1 << 20, seed++));
  return messages;
}

}  // namespace bench

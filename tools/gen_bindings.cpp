// Prints the page's bindings module, generated from the shell's binding descriptions:
//   larkspan-gen-bindings > web/src/desktop/bindings.ts

#include <iostream>

#include "bindings_typescript.hpp"

int main() {
  std::cout << larkspan::render_typescript_bindings(larkspan::collect_commands());
  std::cout.flush();
  return std::cout ? 0 : 1;
}

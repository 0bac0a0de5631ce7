#pragma once
// Renders the page's bindings module (web/src/desktop/bindings.ts) from the binding
// descriptions. larkspan-gen-bindings prints it; a test keeps the checked-in copy in step.

#include <string>

#include "bindings.hpp"

namespace larkspan {

std::string render_typescript_bindings(const Bindings& bindings);

}  // namespace larkspan

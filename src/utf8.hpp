#pragma once

#include <string>
#include <string_view>

namespace larkspan {

bool is_valid_utf8(std::string_view text);

// Replaces every invalid sequence with U+FFFD, as a lossy decoder does.
std::string to_valid_utf8(std::string_view bytes);

}  // namespace larkspan

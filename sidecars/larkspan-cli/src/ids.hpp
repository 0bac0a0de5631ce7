// Identifier generation.
//
// Form: a three-letter kind prefix, "_", 12 lower-case hex digits and 14
// base62 characters. The hex digits hold the low 48 bits of
// (milliseconds * 4096 + counter). Ascending ids (messages, parts, ptys,
// requests) sort oldest first; descending ids (sessions) store the bitwise
// complement of that value so that the newest session sorts first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lk::ids {

std::string ascending(std::string_view prefix);
std::string descending(std::string_view prefix);

// True for text of the id form with the given prefix.
bool valid(std::string_view id, std::string_view prefix);

// The 48-bit time value of an ascending id, if it has the id form.
std::optional<std::uint64_t> value_of(std::string_view id);

// Notes an id made elsewhere (by a client); later ascending ids sort after it.
void observe(std::string_view id);

std::string random_base62(std::size_t n);

}  // namespace lk::ids

#pragma once
// The built front end, packed into the program at build time (see tools/pack_assets.cpp).

#include "platform/assets.hpp"

namespace larkspan {

const platform::AssetTable& packed_assets();

}  // namespace larkspan

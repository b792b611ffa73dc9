// ImagePlaygroundLibraryButton: the round button that opens the library,
// with the number of saved posts. Stands in for the image library's own
// button (stacked thumbnails and video progress badges), which replaces
// this header when it lands.
//
// Declarative node; main loop.
#pragma once

#include <cstdint>

#include "platform/ui/declarative/node.h"

namespace zorb::imagegen {

ui::Node ImagePlaygroundLibraryButton(std::int64_t savedPostsCount);

}  // namespace zorb::imagegen

// StreamingImageRepresentationView: the picture inside one generated-image
// tile. It loads the picture at the image's address with the user's
// credentials through the image pipeline, on appearing and on every new
// value of the image (another partial picture or the final one), shows it
// through the streaming display and hands each picture to the tile through
// `downloadedImage`. Loads may finish in any order: only the load of the
// newest image value is applied, so an older partial picture never
// replaces a newer or final one. A failed load with nothing shown yet shows
// "Could not load image"; every failure is logged and recorded.
//
// Declarative node; main loop. Needs ReplyServices in the environment.
//
//   Node picture = StreamingImageRepresentationView(image, binding);
#pragma once

#include <optional>
#include <string>

#include "app/models/generated_image.h"
#include "platform/ui/core/image.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/declarative/state.h"

namespace zorb::conversation::reply {

ui::Node StreamingImageRepresentationView(const models::GeneratedImage& generatedImage,
                                          ui::Binding<std::optional<ui::Image>> downloadedImage);

// "0.0", "0.35": the shortest form that reads back the same, with a point.
std::string shortestDecimal(double value);

inline constexpr const char* kCouldNotLoadImage = "Could not load image";

}  // namespace zorb::conversation::reply

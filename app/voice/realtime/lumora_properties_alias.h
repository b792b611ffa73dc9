// LumoraProperties: the generation settings that travel with an image-feed
// prompt, here as the "properties" object of a realtime content part. One
// type with the image-generation engine's, which sends the same object.
#pragma once

#include "app/models/imagegen/lumora_properties.h"

namespace zorb::voice {

using LumoraProperties = imagegen::LumoraProperties;

}  // namespace zorb::voice

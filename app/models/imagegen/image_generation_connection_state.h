// The state of the image-feed connection as the engine publishes it.
#pragma once

namespace zorb::imagegen {

enum class ImageGenerationConnectionState { disconnected, connecting, connected, reconnecting };

}  // namespace zorb::imagegen

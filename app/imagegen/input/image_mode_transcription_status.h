// ImageModeTranscriptionStatus: the listening mode of the image tab's input
// bar: hands-free (`transcriptionStartedLock`), while the speak button is
// held (`transcriptionStartedTemp`), or not listening (`dormant`). The bar
// owns it; the speak button changes it.
#pragma once

namespace zorb::imagegen {

enum class ImageModeTranscriptionStatus { transcriptionStartedLock, transcriptionStartedTemp, dormant };

}  // namespace zorb::imagegen

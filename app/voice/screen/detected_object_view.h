// DetectedObjectView: the box around an object the assistant points at in
// the camera picture: a white rounded frame (corner radius 30, line 4,
// stroked inside, over a 3 % white fill) with a white glow, placed by the
// unit rectangle the voice session publishes on `drawBoundingBox` within
// the whole layer (safe areas included). One box at a time: a new box jumps
// to its place at once and fades in; each box fades out 2 s after it
// arrived unless a different box came meanwhile. A box wider and higher
// than 0.99 of the picture is ignored; a box past the edges is drawn as it
// is, partly outside.
//
// Declarative node; main loop. It reads the voice session alone, which
// must outlive the node.
//
//   Node boxes = DetectedObjectView(voice);
#pragma once


#include "platform/ui/declarative/node.h"

namespace zorb::voice {

class VoiceManager;
struct UnitRect;

// Seconds a box stays after it arrives.
inline constexpr double kDetectedObjectDuration = 2;

// Whether a box covers practically the whole picture (both sides over 0.99).
bool coversWholePicture(const UnitRect& box);

ui::Node DetectedObjectView(VoiceManager& voice);

}  // namespace zorb::voice

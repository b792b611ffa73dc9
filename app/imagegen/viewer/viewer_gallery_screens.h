// The viewer's screens for the render review, over a sample picture in a
// media area (the lightbox forces the dark appearance): the video controls
// with track chips (one selected, one awaited) and with only the speaker
// (a video with its own sound), the upload overlay and the speech editor.
//
// Declarative nodes; built on the main loop (the program's one loop).
//
//   ui::Node screen = viewerVideoTracksGalleryScreen();
#pragma once

#include <vector>

#include "platform/ui/declarative/node.h"
#include "platform/ui/testing/sample_screen.h"

namespace zorb::imagegen {

ui::Node viewerVideoTracksGalleryScreen();
ui::Node viewerVideoSpeakerGalleryScreen();
ui::Node viewerUploadOverlayGalleryScreen();
ui::Node viewerSpeechEditorGalleryScreen();
// The unfavourite sheet at its 250-point detent over a dimmed screen.
ui::Node viewerUnfavoriteSheetGalleryScreen();
// Prompt headers: a short and a long prompt collapsed, one open in its editor.
ui::Node viewerPromptHeadersGalleryScreen();
// The share sheet of a video with a media post (Vane installed).
ui::Node viewerShareSheetGalleryScreen();

// This folder's review samples, in the order the review shows them.
std::vector<ui::SampleScreen> viewerSampleScreens();

}  // namespace zorb::imagegen

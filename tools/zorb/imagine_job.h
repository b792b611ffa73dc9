// The app program's image job (`zorb imagine PROMPT --out DIR`): starts the
// app (against a development backend with its image feed in-process on
// loopback, or --backend with the feed at --feed-url or, by default,
// "/ws/lumora/listen" on the backend's origin), signs in with a Google
// account as a person would (the image tab is a signed-in user's), taps
// the top bar's image tab (whose page connects the app's image engine to
// its feed), types PROMPT into the tab's input bar, taps generate and
// prints the feed's events as they come:
//   connection: connected
//   prompt: a lighthouse at dusk (request 6F1C...)
//   picture: row 1 order 0 50% (preview)
//   picture: row 1 order 0 100% http://127.0.0.1:.../lumora/pictures/....png
//   wrote: DIR/picture-1.png
// Each finished picture is written as a PNG file in DIR, as every file the
// job writes there: a new file, never through a symbolic link or over a
// file that is there (another run's among them), "picture-1-2.png" and so
// on when the name is taken. --more scrolls the feed past the prompt's
// tiles, which asks for more pictures of it; --video taps the make-video
// button of the first picture's viewer (with --speech TEXT, its modes
// menu's "Speech", TEXT typed into the input bar) and writes the video, its
// sound tracks and the video merged with them, as the viewer plays and
// shares them:
//   video: http://127.0.0.1:.../lumora/generated/.../generated_video.mp4
//   track: http://127.0.0.1:.../audio-1.flac
//   wrote: DIR/video.mp4, DIR/track-1.flac, DIR/video-merged.mp4
// --edit TEXT picks the first picture from the device's photo library
// through the camera popover (its upload opens in a viewer: "uploaded:
// <asset>") and types TEXT into the input bar ("edit: <URL>", then
// DIR/edit-1.png); --save taps the like button of the first picture's
// viewer, which saves it as a media post, and prints "saved: <post id>".
// --speak TEXT (in place of PROMPT) taps the input bar's speak button while
// the microphone hears espeak-ng say TEXT and the feed transcribes it:
//   transcript: a purple octopus
//   prompt: a purple octopus (spoken)
// A failure toast ("toast: <text>"), a rejected utterance or no result
// within the wait exits 1.
//
// Runs on the program's main loop; `done` receives the exit status.
#pragma once

#include "tools/zorb/app_run.h"

namespace zorb::tools {

void startImagineJob(JobStart start, const ImagineJobOptions& options);

}  // namespace zorb::tools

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
// on when the name is taken. --more asks for
// more pictures of the prompt once the first ones are in; --video makes a
// video of the first picture (saying TEXT with --speech TEXT) and writes the
// video, its sound tracks and the video merged with them:
//   video: http://127.0.0.1:.../lumora/generated/.../generated_video.mp4
//   track: http://127.0.0.1:.../audio-1.flac
//   wrote: DIR/video.mp4, DIR/track-1.flac, DIR/video-merged.mp4
// --edit TEXT uploads the first picture and edits it with TEXT ("edit:
// <URL>", then DIR/edit-1.png); --save saves the first picture as a media
// post and prints "saved: <post id>". --speak TEXT (in place of PROMPT)
// has the microphone hear espeak-ng say TEXT and the feed transcribe it:
//   transcript: a purple octopus
//   prompt: a purple octopus (spoken)
// A failure toast ("toast: <text>"), a rejected utterance or no result
// within the wait exits 1.
//
// Runs on the program's main loop; `done` receives the exit status.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/foundation/app_home.h"
#include "platform/foundation/user_defaults.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/result.h"
#include "tools/zorb/command_line.h"
#include "tools/zorb/imagine_options.h"

namespace zorb::tools {

void startImagineJob(runtime::MainLoop& loop, const foundation::AppHome& home, foundation::UserDefaults& defaults,
                     ImagineJobOptions options, std::function<void(int status)> done);

}  // namespace zorb::tools

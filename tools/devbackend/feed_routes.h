// The image-feed websocket of the development backend: a route on the
// development web server (by default "/ws/lumora/listen") that answers typed
// prompts and requests for more pictures the way the feed service does.
//
// The upgrade needs credentials the session lookup accepts; others get 401.
// An "input_text" or "input_scroll" frame gets, on one new feed row: the
// prompt announcement ("input_text" only), for each of `jobsPerPrompt` jobs a
// "start_stage" chunk, progress at 50, `imagesPerJob` image chunks with a
// PNG drawn with cairo (deterministic from the prompt: a gradient, shapes
// and its words, at the "aspect_ratio" flag, default 1) and a 100 progress
// chunk that ends the job; with `pictureURLs` each final picture also
// carries a "url" under "/lumora/pictures/" on the same web server, which
// serves it, drawn again from what it was drawn from (an unknown name gets
// a 404 page). "update_session" and "reset" are accepted
// silently; anything else gets an error chunk "bad_request".
//
// Binary frames are the microphone (16-bit little-endian mono at 24 kHz): an
// utterance is speech found by its level, ended by half a second of
// silence. Its transcript comes from the `transcribe` hook: the feed sends
// it ("asr_transcript"), then, accepted, the prompt announcement as a voice
// prompt and its pictures, or, rejected, the transcript with "asr_accepted"
// false. Without the hook an utterance is dropped.
//
// Faults, by a marker in the prompt text:
//   [fault:drop]          the connection dropped after the first job starts
//   [fault:close1000]     closed with 1000 instead of an answer
//   [fault:close1008]     closed with 1008 instead of an answer
//   [fault:moderated]     every picture withheld (a moderated json chunk)
//   [fault:error:CODE]    an error chunk with CODE instead of pictures
//   [fault:badjson]       a frame that is not JSON, then the normal answer
//   [fault:badbase64]     image chunks whose blob is not base64
// Upgrades: `refuseNextUpgrade` answers the next upgrade with that status.
//
// Threading: the peers run on the web server's I/O thread; the counters may
// be read from any thread. The feed must outlive the server's serving.
//
//   LumoraFeedPeer feed(lookup, {});
//   feed.serveOn(web);
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/devbackend/dev_web_server.h"

namespace zorb::devbackend {

class LumoraFeedPeer {
 public:
  // The user id of the credentials in the upgrade's headers (lower-case
  // names), none when they are missing or not valid.
  using SessionLookup = std::function<std::optional<std::string>(const std::map<std::string, std::string>& headers)>;

  struct Options {
    std::string path = "/ws/lumora/listen";
    int jobsPerPrompt = 1;
    int imagesPerJob = 4;
    // Edge of the drawn pictures' longer side, in pixels.
    int pictureSize = 96;
    // Final pictures carry a URL the web server serves.
    bool pictureURLs = true;
    // The transcript of an utterance (mono floats at 24 kHz), on the web
    // server's thread.
    struct Transcript {
      std::string text;
      bool accepted = true;
    };
    std::function<std::optional<Transcript>(const std::vector<float>& samples)> transcribe;
  };

  LumoraFeedPeer(SessionLookup lookup, Options options);
  ~LumoraFeedPeer();

  // Serves the socket, the final pictures, and the public posts' pictures
  // under "/lumora/public/<n>.png" (drawn from n, 2:3; 404 for other names).
  void serveOn(DevWebServer& web);
  // The address of public picture `n` on `web`.
  static std::string publicPictureURL(const DevWebServer& web, int n);

  // The next upgrade is answered with this HTTP status (429 or 503, say)
  // instead of being accepted.
  void refuseNextUpgrade(int status) { refuseNext_.store(status); }

  int upgradesAccepted() const { return accepted_.load(); }
  int promptsReceived() const { return prompts_.load(); }
  int utterancesHeard() const { return utterances_.load(); }

  // Finds the PNG of a final picture by its URL ("/lumora/pictures/..."
  // on any host); usable after the feed is gone (it then finds nothing).
  std::function<std::optional<std::string>(const std::string& url)> pictureLookup() const;

  // The PNG the feed draws for `prompt` (exposed for tests).
  static std::string drawPicture(const std::string& prompt, int index, double aspectRatio, int size);

  struct Pictures;

 private:
  SessionLookup lookup_;
  Options options_;
  std::atomic<int> refuseNext_{0};
  std::atomic<int> utterances_{0};
  std::atomic<int> accepted_{0};
  std::atomic<int> prompts_{0};
  std::shared_ptr<Pictures> pictures_;
};

}  // namespace zorb::devbackend

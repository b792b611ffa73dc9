// The development backend with everything the app program runs beside it on
// loopback, started in one call: the backend (its procedures), and one web
// server serving the sign-in screen's announcement pictures, the image
// feed and its media, the realtime voice peer, the companions' dialogue
// service and their generated pictures and music, the replies' media, the
// answer cards' pictures, the uploaded files and, when asked, the accounts
// site. Also the development flag values the app reads beside them.
//
// The servers run on their own threads; start and the members are used from
// one thread. The caller owns what start answers; the servers stop as it goes.
//
//   auto servers = startLocalServers({.backend = {.dataDirectory = home / "devbackend"}});
//   if (!servers) return servers.error();
//   app.backend = {"http://127.0.0.1", std::to_string(servers->backend->port())};
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/runtime/result.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/feed_routes.h"
#include "tools/devbackend/realtime_voice_peer.h"

namespace zorb::devbackend {

struct LocalServersOptions {
  DevBackend::Options backend;
  // What the image feed hears in a spoken prompt; none: it hears nothing.
  std::function<std::optional<LumoraFeedPeer::Options::Transcript>(const std::vector<float>& samples)> transcribe;
  // The accounts site (accounts_site.h) on the web server.
  bool accountsSite = false;
  // Public media posts of the image feed's initial pages, each one of the
  // feed's drawn public pictures.
  int publicMediaPosts = 0;
};

struct LocalServers {
  std::unique_ptr<DevBackend> backend;
  std::unique_ptr<LumoraFeedPeer> feed;
  std::unique_ptr<RealtimeVoicePeer> voice;
  std::unique_ptr<DevWebServer> web;

  // The app's addresses of what the web server serves.
  std::string imageFeedURL() const { return web->webSocketURL("/ws/lumora/listen"); }
  std::string voiceURL() const { return web->webSocketURL("/realtime"); }
};

// What the image feed hears in a spoken prompt of 24 kHz samples, as
// PocketSphinx transcribes it (transcribeSpeech): words heard are accepted,
// nothing heard is rejected. For LocalServersOptions::transcribe.
std::optional<LumoraFeedPeer::Options::Transcript> transcribeSpokenPrompt(const std::vector<float>& samples);

// Starts the backend and the web server with all of the above; an error
// naming the server that did not start.
Result<LocalServers> startLocalServers(LocalServersOptions options);

// Starts the web server alone, with the announcement pictures: what runs
// beside another backend.
Result<std::unique_ptr<DevWebServer>> startAnnouncementServer();

// The development flag values (flag_values.h) with the companions', the
// toolbar's, voice mode's (the realtime socket at `voiceURL`) and the app
// program's; the companions' generated media from `webBaseURL` when
// `companionMedia`.
nlohmann::json programFlagValues(const std::string& webBaseURL, const std::string& voiceURL, bool companionMedia);

// Writes `values`, with the JSON merge patch `patch` (its text; empty for
// none) over them, to the flag values' file `file` the app reads. The file
// is replaced whole: runs on one home share it, and one starting meanwhile
// reads the values before or after, never a torn file (which would start
// its flag client with no values at all). An error when the patch is not
// JSON or the file cannot be written.
Result<void> writeFlagValues(const std::filesystem::path& file, nlohmann::json values, const std::string& patch);

// Merges the JSON merge patch `patch` (text) over the values in `file`, as
// writeFlagValues writes them; an error when they are not JSON either.
Result<void> patchFlagValues(const std::filesystem::path& file, const std::string& patch);

}  // namespace zorb::devbackend

#include "tools/devbackend/local_servers.h"

#include <fstream>
#include <utility>

#include "platform/foundation/file_utils.h"
#include "platform/foundation/json_text.h"

#include "tools/devbackend/accounts_site.h"
#include "tools/devbackend/artifact_pages.h"
#include "tools/devbackend/card_pictures.h"
#include "tools/devbackend/companion_dialogue_routes.h"
#include "tools/devbackend/companion_flag_values.h"
#include "tools/devbackend/companion_media_routes.h"
#include "tools/devbackend/favicon_route.h"
#include "tools/devbackend/flag_values.h"
#include "tools/devbackend/speech_engines.h"
#include "tools/devbackend/toolbar_flag_values.h"
#include "tools/devbackend/voice_flag_values.h"

namespace zorb::devbackend {

Result<std::unique_ptr<DevWebServer>> startAnnouncementServer() {
  auto web = std::make_unique<DevWebServer>();
  serveAnnouncementPictures(*web);
  if (!web->start()) return Error("zorb", "the development web server did not start");
  return web;
}

Result<LocalServers> startLocalServers(LocalServersOptions options) {
  LocalServers servers;
  servers.web = std::make_unique<DevWebServer>();
  serveAnnouncementPictures(*servers.web);
  servers.backend = std::make_unique<DevBackend>(std::move(options.backend));
  if (!servers.backend->start()) return Error("zorb", "the development backend did not start");
  LumoraFeedPeer::Options feed;
  feed.transcribe = std::move(options.transcribe);
  // Pictures a person looks at: a tablet's feed shows a tile some 600
  // points wide, where the feed's small default pictures blur.
  feed.pictureSize = 512;
  servers.feed = servers.backend->makeLumoraFeedPeer(std::move(feed));
  servers.feed->serveOn(*servers.web);
  servers.voice = servers.backend->makeRealtimeVoicePeer({});
  servers.voice->serveOn(*servers.web);
  // The companions' dialogue service and their generated pictures and
  // music, for the signed-in accounts of the backend.
  serveCompanionDialogue(*servers.web, servers.backend->accounts());
  serveCompanionMedia(*servers.web, servers.backend->accounts());
  if (!servers.web->start()) return Error("zorb", "the development web server did not start");
  servers.backend->serveReplyMedia(*servers.web);
  // The pictures of the answer cards, and the logos and crests of the
  // asset paths the cards name.
  serveCardPictures(*servers.web);
  // The sources' site icons, which the app asks a favicon service for.
  serveFavicons(*servers.web);
  // The documents the code runner compiles (a LaTeX preview's PDF) are
  // downloaded from here; without it their addresses name no server.
  serveArtifactPages(*servers.web);
  servers.backend->serveFiles(*servers.web);
  if (options.accountsSite) serveAccountsSite(*servers.web, servers.backend->accounts());
  std::vector<SeededMediaPost> posts;
  for (int n = 1; n <= options.publicMediaPosts; ++n) {
    posts.push_back({.isVideo = false, .url = LumoraFeedPeer::publicPictureURL(*servers.web, n)});
  }
  if (!posts.empty()) servers.backend->seedPublicMediaPosts(posts);
  return servers;
}

nlohmann::json programFlagValues(const std::string& webBaseURL, const std::string& voiceURL, bool companionMedia) {
  nlohmann::json values = developmentFlagValues(webBaseURL);
  addCompanionFlagValues(values);
  addToolbarFlagValues(values);
  addVoiceFlagValues(values, voiceURL);
  addProgramFlagValues(values, companionMedia ? std::optional<std::string>(webBaseURL) : std::nullopt);
  return values;
}

std::optional<LumoraFeedPeer::Options::Transcript> transcribeSpokenPrompt(const std::vector<float>& samples) {
  auto heard = transcribeSpeech(samples, 24000);
  if (!heard || heard->empty()) return LumoraFeedPeer::Options::Transcript{"", false};
  return LumoraFeedPeer::Options::Transcript{*heard, true};
}

Result<void> writeFlagValues(const std::filesystem::path& file, nlohmann::json values, const std::string& patch) {
  if (!patch.empty()) {
    auto parsed = nlohmann::json::parse(patch, nullptr, false);
    if (parsed.is_discarded()) return Error("zorb", "the flag values to merge are not JSON");
    values.merge_patch(parsed);
  }
  if (auto written = foundation::writeFileAtomically(file, foundation::printedJson(values)); !written) {
    return Error("zorb", "the development flag values could not be written to " + file.string() + ": " +
                             written.error().message());
  }
  return {};
}

Result<void> patchFlagValues(const std::filesystem::path& file, const std::string& patch) {
  std::ifstream in(file);
  nlohmann::json values = nlohmann::json::parse(in, nullptr, false);
  if (values.is_discarded() || !values.is_object()) return Error("zorb", "the development flag values are not JSON");
  return writeFlagValues(file, std::move(values), patch);
}

}  // namespace zorb::devbackend

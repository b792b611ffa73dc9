#include "app/companions/screens/clip_share_destinations.h"

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "app/telemetry/zorb_analytics.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/url.h"
#include "platform/runtime/clock.h"
#include "platform/ui/views/system_recorder.h"
#include "screens_test_support.h"

namespace zorb::companions {
namespace {

struct DestinationsFixture : ::testing::Test {
  runtime::VirtualClock clock;
  featureflags::FeatureFlagClient flags{clock};
  telemetry::ZorbAnalytics analytics{{.featureFlags = &flags}, [] { return telemetry::AnalyticsBaseInfo{}; }, clock};
  ui::SystemRecorder system;
  RecordingShortVideoShareSdk shortVideo;
  testing::TempFolder folder;
  std::filesystem::path clip = folder.path() / "clip.mp4";
  std::optional<std::string> selected;
  std::optional<std::vector<AvatarCharacter>> characters;
  std::vector<std::pair<std::string, bool>> logged;

  void startFlags(bool tiktokGate, std::optional<std::string> shareText = std::nullopt) {
    nlohmann::json values = {{"feature_gates", {{"ios_tiktok_sharing_enabled", tiktokGate}}},
                             {"dynamic_configs", nlohmann::json::object()}};
    if (shareText) values["dynamic_configs"]["general"] = {{"zorb_voice_share_text", *shareText}};
    const auto file = folder.path() / "flags.json";
    std::ofstream(file) << values.dump();
    flags.start("client-key", std::nullopt, {.bootstrapPath = file.string()}, nullptr);
  }
  void installed(std::set<std::string> schemes) {
    system.canOpenURL = [schemes](const std::string& url) {
      return schemes.count(url.substr(0, url.find("://") + 3)) > 0;
    };
  }
  ClipShareDestinations row(std::optional<std::string> identifier) {
    std::ofstream(clip, std::ios::binary) << "clip-bytes";
    ClipShareEnvironment env;
    env.system = &system;
    env.featureFlags = &flags;
    env.analytics = &analytics;
    env.shortVideo = &shortVideo;
    env.selectedCompanionID = [this] { return selected; };
    env.characters = [this] { return characters; };
    env.log = [this](const std::string& line, bool error) { logged.emplace_back(line, error); };
    return ClipShareDestinations(env, clip, std::move(identifier));
  }
  std::vector<std::string> titles(const ClipShareDestinations& r) {
    std::vector<std::string> out;
    for (const auto& d : r.destinations()) out.push_back(d.title);
    return out;
  }
  std::vector<featureflags::FeatureFlagEvent> shareEvents() {
    std::vector<featureflags::FeatureFlagEvent> out;
    for (const auto& e : flags.queuedEvents()) {
      if (e.name == ClipShareDestinations::kEventName) out.push_back(e);
    }
    return out;
  }
};

TEST_F(DestinationsFixture, TheRowFollowsInstalledAppsTheGateAndTheSave) {
  static const struct {
    const char* name;
    std::set<std::string> schemes;
    bool gate;
    bool saved;
    std::vector<std::string> titles;
  } cases[] = {
      {"neither app", {}, true, true, {"Vane", "More"}},
      {"TikTok installed but gated off", {"tiktok://", "instagram://", "instagram-reels://"}, false, true,
       {"Vane", "Instagram", "More"}},
      {"everything", {"tiktok://", "instagram://", "instagram-reels://"}, true, false,
       {"Vane", "TikTok", "Instagram", "More"}},
      {"Instagram without its Reels composer", {"instagram://"}, true, true, {"Vane", "More"}},
  };
  for (const auto& c : cases) {
    startFlags(c.gate);
    installed(c.schemes);
    auto r = row(c.saved ? std::optional<std::string>("ph-1") : std::nullopt);
    EXPECT_EQ(titles(r), c.titles) << c.name;
    for (const auto& d : r.destinations()) {
      const bool needsSave = d.route == ClipShareRoute::vane || d.route == ClipShareRoute::tiktok;
      EXPECT_EQ(d.enabled, !needsSave || c.saved) << c.name << " " << d.title;
      EXPECT_EQ(d.opacity, d.enabled ? 1.0 : 0.5) << c.name << " " << d.title;
    }
  }
}

TEST_F(DestinationsFixture, ThePostLinkCarriesAnyShareTextAsOneValue) {
  static const struct {
    const char* text;
    const char* identifier;
  } cases[] = {
      {"Talk to me & you'll see", "ABC/L0/001"},
      {"a=b+c #tag?x", "id&asset_id=evil"},
      {"", "plain"},
      {"Привет 👋 100%", "X"},
  };
  for (const auto& c : cases) {
    const std::string link = ClipShareDestinations::vanePostLink(c.text, c.identifier);
    auto url = foundation::Url::parse(link);
    ASSERT_TRUE(url) << link;
    EXPECT_EQ(url->queryValue("text"), c.text) << link;
    EXPECT_EQ(url->queryValue("asset_id"), c.identifier) << link;
    EXPECT_EQ(url->queryItems()->size(), 2u) << link;
    EXPECT_EQ(link.find('#'), std::string::npos) << link;
  }
}

TEST_F(DestinationsFixture, EachHandOffIsRecordedWithItsEventAfterIt) {
  startFlags(true, "Meet my companion");
  installed({"tiktok://", "instagram://", "instagram-reels://", "quillet://"});
  selected = "mirel";
  characters = std::vector<AvatarCharacter>{};
  characters->push_back({});
  characters->back().id = "mirel";
  characters->back().name = "Mirel";
  characters->back().sharingText = "Chat with Mirel & friends";
  auto r = row("ph-7");

  r.tap(ClipShareRoute::vane);
  ASSERT_EQ(system.openedURLs.size(), 1u);
  EXPECT_EQ(system.openedURLs[0], ClipShareDestinations::vanePostLink("Chat with Mirel & friends", "ph-7"));

  r.tap(ClipShareRoute::tiktok);
  ASSERT_EQ(shortVideo.sent.size(), 1u);
  EXPECT_EQ(shortVideo.sent[0].request.localIdentifiers, std::vector<std::string>{"ph-7"});
  EXPECT_EQ(shortVideo.sent[0].request.mediaType, 1);
  EXPECT_EQ(shortVideo.sent[0].request.redirectURI, "qzkvtrmwplxbhdne://");
  shortVideo.sent[0].completion({.errorCode = -2, .shareState = 20003});
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged.back().first, "Share Failed! Error Code: -2 Share State: 20003");

  r.tap(ClipShareRoute::instagram);
  ASSERT_EQ(system.openedURLs.size(), 2u);
  EXPECT_EQ(system.openedURLs[1].rfind("instagram-reels://share?source_application=", 0), 0u);
  ASSERT_EQ(system.pasteboard.items().size(), 1u);
  EXPECT_EQ(system.pasteboard.items()[0].at("com.instagram.sharedSticker.backgroundVideo"), "clip-bytes");

  r.tap(ClipShareRoute::sheet);
  ASSERT_EQ(system.shares.size(), 1u);
  EXPECT_EQ(system.shares[0].items,
            (std::vector<std::string>{"Just had a blast chatting with Mirel on the Zorb app", clip.string()}));

  const auto events = shareEvents();
  ASSERT_EQ(events.size(), 4u);
  const std::vector<std::string> routes = {"vane", "tiktok", "instagram", "sheet"};
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].metadata.at("route"), routes[i]);
    EXPECT_EQ(events[i].metadata.at("avatar_id"), "mirel");
  }
}

TEST_F(DestinationsFixture, WithoutACompanionOrASaveTheFallbacksApply) {
  startFlags(true, "Try it & see");
  installed({"tiktok://", "quillet://"});
  auto r = row(std::nullopt);
  // Before saving: Vane and TikTok take no tap and record nothing.
  r.tap(ClipShareRoute::vane);
  r.tap(ClipShareRoute::tiktok);
  EXPECT_TRUE(system.openedURLs.empty());
  EXPECT_TRUE(shortVideo.sent.empty());
  EXPECT_TRUE(shareEvents().empty());
  // Instagram is not installed: no button, no event.
  r.tap(ClipShareRoute::instagram);
  EXPECT_TRUE(shareEvents().empty());

  r.tap(ClipShareRoute::sheet);
  ASSERT_EQ(system.shares.size(), 1u);
  EXPECT_EQ(system.shares[0].items[0], "Just had a blast chatting with a companion on the Zorb app");
  r.setLocalVideoIdentifier("ph-9");
  r.tap(ClipShareRoute::vane);
  ASSERT_EQ(system.openedURLs.size(), 1u);
  EXPECT_EQ(foundation::Url::parse(system.openedURLs[0])->queryValue("text"), "Try it & see");
  const auto events = shareEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].metadata.at("avatar_id"), "none");
}

}  // namespace
}  // namespace zorb::companions

#include "tools/devbackend/local_servers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tools/devbackend/companion_flag_values.h"
#include "tools/devbackend/flag_values.h"
#include "tests/tools/devbackend/loopback_get.h"

namespace zorb::devbackend {
namespace {

// The status line of one GET of `target` from the web server.
std::string statusOf(const DevWebServer& web, const std::string& target) {
  const std::string answer = testing::fetchTarget(web.port(), target);
  return answer.substr(0, answer.find("\r\n"));
}

TEST(LocalServersTest, OneCallServesTheAppsServersAndTheAccountsSiteOnlyWhenAsked) {
  auto plain = startLocalServers({});
  ASSERT_TRUE(plain) << plain.error().describe();
  auto withSite = startLocalServers({.accountsSite = true});
  ASSERT_TRUE(withSite) << withSite.error().describe();
  for (const LocalServers* servers : {&*plain, &*withSite}) {
    EXPECT_GT(servers->backend->port(), 0);
    EXPECT_EQ(statusOf(*servers->web, kAnnouncementPicturePath), "HTTP/1.1 200 OK");
    EXPECT_EQ(servers->imageFeedURL(), servers->web->webSocketURL("/ws/lumora/listen"));
  }
  EXPECT_EQ(statusOf(*withSite->web, "/sign-in"), "HTTP/1.1 200 OK");
  EXPECT_NE(statusOf(*plain->web, "/sign-in"), "HTTP/1.1 200 OK");
}

TEST(LocalServersTest, TheProgramsFlagValuesNameTheVoiceSocketAndTheCompanions) {
  const nlohmann::json values = programFlagValues("http://127.0.0.1:9", "ws://127.0.0.1:9/realtime", true);
  EXPECT_EQ(values["dynamic_configs"]["voice_mode_config"]["voiceUrl"], "ws://127.0.0.1:9/realtime");
  for (const auto& [name, config] : companionFlagValues()["dynamic_configs"].items()) {
    EXPECT_TRUE(values["dynamic_configs"].contains(name)) << name;
  }
}

TEST(LocalServersTest, TheFirstOpeningLinesPatchLeavesEachCompanionOneOpeningLine) {
  nlohmann::json values = companionFlagValues();
  const nlohmann::json before = values;
  values.merge_patch(firstOpeningLinesPatch());
  int cut = 0;
  for (const auto& [name, config] : values["dynamic_configs"].items()) {
    if (!config.is_object() || !config.contains("prompts")) continue;
    for (std::size_t i = 0; i < config["prompts"].size(); ++i) {
      const auto& prompt = config["prompts"][i];
      if (!prompt.is_object() || !prompt.contains("starters")) continue;
      const auto& was = before["dynamic_configs"][name]["prompts"][i]["starters"];
      EXPECT_EQ(prompt["starters"].size(), std::min<std::size_t>(was.size(), 1)) << name;
      if (!was.empty()) {
        EXPECT_EQ(prompt["starters"][0], was[0]) << name;
      }
      cut += was.size() > 1;
    }
  }
  EXPECT_GT(cut, 0);
}

}  // namespace
}  // namespace zorb::devbackend

/*
 * Starts the local servers as a bundle and checks what they serve, then checks the flag values
 * handed to the app. Flag values are JSON objects changed by merge patches, either in memory or in
 * a file on disk. The file tests run as one sequence, each step relying on the contents the
 * previous one left.
 */
#include "tools/devbackend/local_servers.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/devbackend/companion_flag_values.h"
#include "tools/devbackend/flag_values.h"
#include "tests/tools/devbackend/loopback_get.h"

namespace zorb::devbackend {
namespace {

// The status line of one GET of `target` from the web server.
std::string statusOf(const DevWebServer& web, const std::string& target) {
  const std::string answer = testing::fetchTarget(web.port(), target);
  // With no line break in the answer, find gives npos and the whole answer is returned.
  return answer.substr(0, answer.find("\r\n"));
}

TEST(LocalServersTest, OneCallServesTheAppsServersAndTheAccountsSiteOnlyWhenAsked) {
  auto plain = startLocalServers({});
  ASSERT_TRUE(plain) << plain.error().describe();
  auto withSite = startLocalServers({.accountsSite = true});
  ASSERT_TRUE(withSite) << withSite.error().describe();
  // Pointers let one loop check both bundles without copying them.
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

// The file the app reads its flag values from: written with a patch over
// the values, patched again in place, and left as it was when a patch or
// the file is not JSON.
TEST(LocalServersTest, FlagValuesAreWrittenWithAPatchAndPatchedInPlaceButNeverFromText) {
  // The process id gives each run its own directory.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zorb-flags-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "development-flags.json";
  auto read = [&] {
    // Opens the file afresh on each call, so checks see what is on disk. With exceptions off, bad
    // JSON gives a discarded value, which fails the comparison instead of throwing.
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
  };
  const nlohmann::json values = {{"feature_gates", {{"a", true}, {"b", true}}}};
  ASSERT_TRUE(writeFlagValues(file, values, R"({"feature_gates": {"b": false}})"));
  EXPECT_EQ(read(), nlohmann::json({{"feature_gates", {{"a", true}, {"b", false}}}}));
  // In a merge patch null removes a key, so a disappears while b keeps the false written earlier.
  ASSERT_TRUE(patchFlagValues(file, R"({"feature_gates": {"a": null}})"));
  EXPECT_EQ(read(), nlohmann::json({{"feature_gates", {{"b", false}}}}));

  EXPECT_FALSE(writeFlagValues(file, values, "{not json"));
  EXPECT_FALSE(patchFlagValues(file, "{not json"));
  // Still the patched contents: the failed write didn't put the unpatched values, with a and b
  // both true, in their place.
  EXPECT_EQ(read(), nlohmann::json({{"feature_gates", {{"b", false}}}}));
  std::ofstream(file) << "not json";
  // The patch itself is valid here, so the refusal comes from the file's contents.
  EXPECT_FALSE(patchFlagValues(file, "{}"));
  std::filesystem::remove_all(dir);
}

TEST(LocalServersTest, TheFirstOpeningLinesPatchLeavesEachCompanionOneOpeningLine) {
  nlohmann::json values = companionFlagValues();
  const nlohmann::json before = values;
  // A merge patch replaces arrays whole, so the loop below compares each prompt with the one at
  // the same index before the patch.
  values.merge_patch(firstOpeningLinesPatch());
  int cut = 0;
  for (const auto& [name, config] : values["dynamic_configs"].items()) {
    if (!config.is_object() || !config.contains("prompts")) continue;
    for (std::size_t i = 0; i < config["prompts"].size(); ++i) {
      const auto& prompt = config["prompts"][i];
      if (!prompt.is_object() || !prompt.contains("starters")) continue;
      const auto& was = before["dynamic_configs"][name]["prompts"][i]["starters"];
      // A companion with three opening lines keeps one, and one with none keeps none.
      EXPECT_EQ(prompt["starters"].size(), std::min<std::size_t>(was.size(), 1)) << name;
      if (!was.empty()) {
        EXPECT_EQ(prompt["starters"][0], was[0]) << name;
      }
      cut += was.size() > 1;
    }
  }
  // Makes sure some list really was shortened; without it the test would pass on values that had
  // nothing to cut.
  EXPECT_GT(cut, 0);
}

}  // namespace
}  // namespace zorb::devbackend

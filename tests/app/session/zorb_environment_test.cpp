#include "app/session/zorb_environment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/foundation/json_document.h"
#include "platform/foundation/temp_folder.h"
#include "platform/keychain/keychain.h"

namespace zorb::shell {
namespace {

using foundation::testing::TempFolder;
using Lines = std::vector<std::string>;

std::string readTextFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

constexpr const char* kCustom = R"({
  "main": {"host": "https://api.staging.example", "port": "8443", "accountsHost": "https://accounts.staging.example",
           "assetsServer": "https://assets.staging.example",
           "lumoraWebsocketURLNew": "wss://rt.staging.example/ws/lumora/listen",
           "liveKitURL": "wss://rooms.staging.example", "liveKitTokenURL": "https://rt.staging.example/rest/livekit/tokens"},
  "apiKeys": {},
  "voice": {}
})";

class ZorbEnvironmentTest : public ::testing::Test {
 protected:
  std::unique_ptr<ZorbEnvironment> make() {
    ZorbEnvironment::Options options;
    options.documents = folder_ / "Documents";
    options.keychain = keychain_;
    options.print = [this](std::string_view line) { printed_.emplace_back(line); };
    options.logError = [this](std::string_view line) { errors_.emplace_back(line); };
    options.remoteConfig = [this] { return remote_; };
    return std::make_unique<ZorbEnvironment>(options);
  }
  void writeOverride(const std::string& text) {
    std::filesystem::create_directories(folder_ / "Documents");
    std::ofstream(file(), std::ios::binary) << text;
  }
  std::filesystem::path file() const { return folder_ / "Documents" / "zorb_environment_new.txt"; }

  TempFolder folder_;
  std::shared_ptr<keychain::Keychain> keychain_ = *keychain::Keychain::open(folder_ / "keychain");
  foundation::Json remote_ = foundation::Json::object();
  Lines printed_;
  Lines errors_;
};

TEST_F(ZorbEnvironmentTest, TheOverrideFileDecidesTheValuesOnlyWhenItIsWhollyUsable) {
  std::string noTokenURL = kCustom;
  noTokenURL.replace(noTokenURL.find("\"liveKitTokenURL\""), std::string("\"liveKitTokenURL\"").size(), "\"other\"");
  std::string plainHost = kCustom;
  plainHost.replace(plainHost.find("https://api.staging.example"), 27, "http://evil.example");
  std::string oddPort = kCustom;
  oddPort.replace(oddPort.find("\"8443\""), 6, "\"99999\"");
  std::string loopback = kCustom;
  loopback.replace(loopback.find("https://api.staging.example"), 27, "http://127.0.0.1:8080");
  const struct {
    const char* name;
    std::optional<std::string> text;
    bool custom;
    const char* printed;
  } cases[] = {
      {"no file", std::nullopt, false, "[Zorb Environment] no custom environment, using default values."},
      {"valid", std::string(kCustom), true, "[Zorb Environment] loaded custom environment"},
      {"loopback over http", loopback, true, "[Zorb Environment] loaded custom environment"},
      {"missing field", noTokenURL, false, "[Zorb Environment] could not load: "},
      {"plain http elsewhere", plainHost, false, "[Zorb Environment] could not load: "},
      {"odd port", oddPort, false, "[Zorb Environment] could not load: "},
      {"bad UTF-8", std::string("{\"main\": \"\xff\xfe\"}"), false, "[Zorb Environment] could not load: "},
      {"not JSON", std::string("main=1"), false, "[Zorb Environment] could not load: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(file());
    if (c.text) writeOverride(*c.text);
    printed_.clear();
    auto environment = make();
    ASSERT_EQ(printed_.size(), 1u);
    EXPECT_TRUE(printed_[0].starts_with(c.printed)) << printed_[0];
    EXPECT_EQ(environment->values.value().main == ZorbEnvironmentValues::Main{}, !c.custom);
    EXPECT_EQ(environment->file.value().has_value(), c.text.has_value()) << "a bad file stays active";
    if (c.text) {
      EXPECT_EQ(readTextFile(file()), *c.text) << "reading never changes the file";
    }
  }
}

TEST_F(ZorbEnvironmentTest, ChangesAreWrittenBackAndEmptyObjectsStayEmpty) {
  writeOverride(kCustom);
  auto environment = make();
  environment->setVoiceToProd();
  auto written = foundation::parseJson(readTextFile(file()));
  ASSERT_TRUE(written);
  EXPECT_EQ(written->value["apiKeys"], foundation::Json::object());
  EXPECT_EQ(written->value["voice"], foundation::Json::object());
  EXPECT_EQ(written->value["main"]["port"], "8443");
  EXPECT_EQ(environment->values.value().main.parsePortNumber(), 8443);
}

TEST_F(ZorbEnvironmentTest, TheVoiceKeyLivesInTheKeychainNeverInTheFile) {
  std::string withKey = kCustom;
  withKey.replace(withKey.find("\"apiKeys\": {}"), 13, "\"apiKeys\": {\"voice\": \"sk-secret\"}");
  writeOverride(withKey);
  auto environment = make();
  EXPECT_EQ(environment->values.value().apiKeys.voice, "sk-secret");
  EXPECT_EQ(readTextFile(file()).find("sk-secret"), std::string::npos) << "moved out of the file at once";
  EXPECT_EQ(*keychain_->getString(ZorbEnvironment::kVoiceKeyItem), "sk-secret");
  environment->setMainToProd();
  EXPECT_EQ(readTextFile(file()).find("sk-secret"), std::string::npos);
  EXPECT_EQ(make()->values.value().apiKeys.voice, "sk-secret") << "the next start finds it in the keychain";
}

TEST_F(ZorbEnvironmentTest, PresetsAndModes) {
  remote_ = foundation::Json::parse(std::string(R"({"staging": )") + kCustom + "}");
  auto environment = make();
  environment->createStorageFile();
  EXPECT_TRUE(printed_.back().starts_with("[Zorb Environment] could not create storage file: ")) << printed_.back();
  EXPECT_EQ(readTextFile(file()), "") << "the new file stays empty until the first change";
  EXPECT_EQ(environment->mainMode(), ZorbEnvironmentMode::prod);
  environment->setMainToStaging();
  EXPECT_EQ(environment->mainMode(), ZorbEnvironmentMode::staging);
  EXPECT_NE(readTextFile(file()).find("api.staging.example"), std::string::npos);
  auto edited = environment->values.value();
  edited.main.host = "https://api.other.example";
  environment->setValues(edited);
  EXPECT_EQ(environment->mainMode(), ZorbEnvironmentMode::custom);
  environment->setMainToProd();
  EXPECT_EQ(environment->mainMode(), ZorbEnvironmentMode::prod);
  EXPECT_EQ(environment->voiceMode(), ZorbEnvironmentMode::prod);

  environment->removeStorageFile();
  EXPECT_FALSE(std::filesystem::exists(file()));
  EXPECT_EQ(printed_.back(), "[Zorb Environment] no storage file");
}

TEST_F(ZorbEnvironmentTest, AStagingPresetWithoutAUsableRemoteConfigChangesNothing) {
  remote_ = foundation::Json::array();
  writeOverride(kCustom);
  auto environment = make();
  const std::string before = readTextFile(file());
  environment->setMainToStaging();
  EXPECT_EQ(readTextFile(file()), before);
  ASSERT_FALSE(errors_.empty());
  EXPECT_TRUE(errors_[0].starts_with("Invalid ZorbEnvironmentRemoteValues JSON object: "));
}

TEST_F(ZorbEnvironmentTest, ARunsOwnOriginIsNeverWritten) {
  writeOverride(kCustom);
  auto environment = make();
  environment->useOriginForRun("http://127.0.0.1", "49152");
  EXPECT_EQ(environment->values.value().main.host, "http://127.0.0.1");
  environment->setVoiceToProd();
  EXPECT_EQ(readTextFile(file()).find("127.0.0.1"), std::string::npos);
  EXPECT_NE(readTextFile(file()).find("api.staging.example"), std::string::npos);
}

TEST_F(ZorbEnvironmentTest, ImportingAFileThatIsNotUtf8ChangesNothing) {
  auto environment = make();
  std::ofstream(folder_ / "import.txt", std::ios::binary) << "\xff\xfe\x00";
  auto loaded = environment->load(folder_ / "import.txt");
  EXPECT_FALSE(loaded);
  EXPECT_EQ(environment->values.value(), ZorbEnvironmentValues{});
}

TEST(ZorbEnvironmentValuesTest, PortNumbers) {
  const struct {
    const char* text;
    std::int64_t port;
  } cases[] = {{"", 443}, {"8443", 8443}, {"+8443", 8443}, {"80a", 443}, {"99999999999999999999", 443}, {"-1", -1},
               {"++1", 443}};
  for (const auto& c : cases) {
    ZorbEnvironmentValues::Main main;
    main.port = c.text;
    EXPECT_EQ(main.parsePortNumber(), c.port) << c.text;
  }
}

}  // namespace
}  // namespace zorb::shell

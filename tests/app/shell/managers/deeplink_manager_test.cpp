#include "app/shell/managers/deeplink_manager.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/base64.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/small_filesystem.h"
#include "platform/foundation/temp_folder.h"
#include "platform/runtime/clock.h"

namespace zorb::shell {
namespace {

using foundation::testing::TempFolder;

struct FakeImage : models::PlatformImage {};

// Every request the router sends, as one line each.
class Requests {
 public:
  explicit Requests(ViewModel& vm) {
    add(vm.authenticateAndLoadShareLinkConversation, "share:");
    add(vm.authenticateAndLoadLumoraPost, "post:");
    add(vm.authenticateAndLoadConversation, "conversation:");
    add(vm.authenticateAndLoadAvatar, "companion:");
    subs_.push_back(vm.authenticateAndLoadLumoraImageData.sink(
        [this](const LinkedImageData& d) { lines.push_back("image:" + std::to_string(d.data.size()) + ":" + d.source); }));
    subs_.push_back(vm.authenticateAndLoadShareContentRepresentations.sink(
        [this](const std::vector<models::ShareContentRepresentation>& items) {
          std::string line = "content:";
          for (const auto& item : items) {
            if (item.text()) line += "[text " + *item.text() + "]";
            if (item.url()) line += "[url]";
            if (item.image()) line += "[image]";
            if (item.isUnhandled()) line += "[unhandled]";
          }
          lines.push_back(line);
        }));
    addOptional(vm.authenticateAndLaunchVoiceMode, "voice");
    addOptional(vm.authenticateAndOpenLumora, "lumora");
    addOptional(vm.authenticateAndOpenLumoraUpload, "upload");
    subs_.push_back(vm.authenticateAndLaunchNewConversation.sink([this](auto) { lines.push_back("new"); }));
  }
  std::vector<std::string> lines;

 private:
  void add(runtime::PassthroughSubject<std::string>& subject, std::string prefix) {
    subs_.push_back(subject.sink([this, prefix](const std::string& v) { lines.push_back(prefix + v); }));
  }
  void addOptional(runtime::PassthroughSubject<std::optional<std::string>>& subject, std::string name) {
    subs_.push_back(subject.sink([this, name](const auto&) { lines.push_back(name); }));
  }
  std::vector<runtime::Cancellable> subs_;
};

class DeeplinkManagerTest : public ::testing::Test {
 protected:
  DeeplinkManagerTest() {
    std::filesystem::create_directories(transfer());
    config_.webHost = "zorb.example";
    config_.accountsHost = "accounts.zorb.example";
    config_.voltaraRedirectURL = "https://owner.voltara.example/authz_redirect";
    config_.transferFolder = transfer();
    config_.receivedFilesFolder = folder_ / "home" / "Shared";
    hooks_.loop = &loop_;
    hooks_.log = [this](std::string_view line, telemetry::LogLevel) { logs_.emplace_back(line); };
    hooks_.event = [this](const std::string& name, const foundation::Json& p) { events_.push_back({name, p}); };
    hooks_.dynamicConfig = [](const std::string& name) {
      return name == "short_id_to_model_id_map" ? foundation::Json{{"f", "zorb-4-fast"}} : foundation::Json::object();
    };
    hooks_.availableModelIDs = [] { return std::optional(std::vector<std::string>{"zorb-4-fast"}); };
    hooks_.selectModel = [this](const std::string& id) { selected_ = id; };
    hooks_.returnToMainScreen = [this] { ++returnedToMain_; };
    hooks_.finishSocialSignIn = [this](std::string code, std::string state) { signIns_.push_back(code + "/" + state); };
    hooks_.continueAccountLink = [this] { ++accountLinks_; };
    hooks_.imageFromBytes = [](const foundation::Data& bytes) -> std::shared_ptr<const models::PlatformImage> {
      return bytes.size() > 3 && bytes[0] == 0xFF ? std::make_shared<FakeImage>() : nullptr;
    };
    router_ = std::make_unique<DeeplinkManager>(config_, vm_, hooks_);
  }
  std::filesystem::path transfer() const { return folder_ / "group" / "shareExtensionTransfer"; }
  std::vector<std::string> route(const std::string& link, bool coldStart = false) {
    Requests requests(vm_);
    router_->handleURL(link, coldStart);
    return requests.lines;
  }

  TempFolder folder_;
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  ViewModel vm_{std::nullopt, nullptr};
  DeeplinkConfig config_;
  DeeplinkHooks hooks_;
  std::unique_ptr<DeeplinkManager> router_;
  std::vector<std::string> logs_;
  std::vector<std::pair<std::string, foundation::Json>> events_;
  std::optional<std::string> selected_;
  int returnedToMain_ = 0;
  int accountLinks_ = 0;
  std::vector<std::string> signIns_;
};

using Lines = std::vector<std::string>;

TEST_F(DeeplinkManagerTest, EachLinkSendsItsRequestOrNothing) {
  const std::string jpeg = foundation::base64Encode(std::string("\xFF\xD8\xFF\xE0 jpeg", 9));
  const struct {
    std::string link;
    Lines expected;
  } cases[] = {
      {"https://zorb.example/chat/abc", {"conversation:abc"}},
      {"https://zorb.example/c/abc/", {"conversation:abc"}},
      {"https://zorb.example/share/xyz", {"share:xyz"}},
      {"https://zorb.example/s/xyz", {"share:xyz"}},
      {"https://zorb.example/chat/abc?q=Hello%2Bworld", {"content:[text Hello world]"}},
      {"https://zorb.example/media/post/", {"post:"}},
      {"https://zorb.example/media/post/abc/", {"post:abc/"}},
      {"com.zorbapp://pelko", {"companion:tolbek"}},
      {"https://zorb.example/mirel", {"companion:mirel"}},
      {"https://zorb.example/companions", {"companion:tolbek"}},
      {"orda-zorb://companions", {"companion:tolbek"}},
      {"https://zorb.example/voice-mode", {"voice"}},
      {"orda-zorb://voice-mode", {"voice"}},
      {"orda-zorb://lumora/post/123", {"post:123"}},
      {"orda-zorb://lumora/post/", {"lumora"}},
      {"https://zorb.example/lumora?image=" + jpeg + "&source=camera", {"image:9:camera"}},
      {"https://zorb.example/lumora?image=!!notbase64", {"lumora"}},
      {"https://zorb.example/lumora?image=%%%", {}},
      {"orda-zorb://lumora/upload", {"upload"}},
      {"widget/voice-mode", {"voice"}},
      {"widget/compose", {"new"}},
      {"widget/lockscreen", {}},
      {"widget/logo", {}},
      {"com.zorbapp.share://content?unhandled=null", {"content:[unhandled]"}},
      {"com.zorbapp.share://content?web_url=https%3A%2F%2Fnews.example&text=Hi%2520there",
       {"content:[text https://news.example][text Hi there]"}},
      {"com.zorbapp.share://content?image=" + jpeg, {"content:[image]"}},
      {"com.zorbapp.share://content?image=AAAA&other=1", {}},
      {"https://elsewhere.example/chat/abc", {}},
      {"mailto:someone@example.com", {}},
      {"not a link at all \x01", {}},
      {std::string(200000, 'a'), {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    EXPECT_EQ(route(c.link), c.expected);
  }
}

TEST_F(DeeplinkManagerTest, AModelShortIdSelectsTheModelAndRoutingGoesOn) {
  EXPECT_EQ(route("https://zorb.example/chat/abc?m=f"), Lines{"conversation:abc"});
  EXPECT_EQ(selected_, "zorb-4-fast");
  selected_.reset();
  EXPECT_EQ(route("https://zorb.example/chat/abc?m=unknown"), Lines{"conversation:abc"});
  EXPECT_EQ(selected_, std::nullopt);
}

TEST_F(DeeplinkManagerTest, AnalyticsRecordOnlyTheKindOfLink) {
  route("https://zorb.example/chat/abc?q=my%20secret%20question");
  ASSERT_FALSE(events_.empty());
  EXPECT_EQ(events_[0].first, "deeplink_handled");
  EXPECT_EQ(events_[0].second, (foundation::Json{{"kind", "web"}}));
  EXPECT_EQ(events_[0].second.dump().find("secret"), std::string::npos);
}

TEST_F(DeeplinkManagerTest, WidgetLinksReturnToTheMainScreenBeforeTheirRequest) {
  route("widget/compose");
  EXPECT_EQ(returnedToMain_, 1);
  route("widget/lockscreen");
  EXPECT_EQ(returnedToMain_, 1);
  EXPECT_EQ(events_.back().first, "widget_lockscreen_launch");
}

TEST_F(DeeplinkManagerTest, AColdStartImageLinkOpensASecondLater) {
  Requests requests(vm_);
  router_->handleURL("orda-zorb://lumora", true);
  EXPECT_TRUE(requests.lines.empty());
  loop_.advance(std::chrono::milliseconds(999));
  EXPECT_TRUE(requests.lines.empty());
  loop_.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(requests.lines, Lines{"lumora"});
}

TEST_F(DeeplinkManagerTest, SharedFilesAreTakenOnlyFromTheTransferFolderAndKept) {
  std::ofstream(transfer() / "notes.txt") << "shared";
  std::filesystem::create_directories(folder_ / "secret");
  std::ofstream(folder_ / "secret" / "key.txt") << "private";
  const std::string inside = foundation::Url::fileUrl(transfer() / "notes.txt").absoluteString();
  const std::string outside = foundation::Url::fileUrl(folder_ / "secret" / "key.txt").absoluteString();
  const std::string escaping = "file://" + transfer().string() + "/../../secret/key.txt";

  std::vector<models::ShareContentRepresentation> got;
  auto sub = vm_.authenticateAndLoadShareContentRepresentations.sink([&](const auto& items) { got = items; });
  router_->handleURL("com.zorbapp.share://content?url=" + inside + "&url=" + outside + "&url=" + escaping, false);
  ASSERT_EQ(got.size(), 1u) << "only the file inside the transfer folder";
  ASSERT_TRUE(got[0].url());
  auto kept = foundation::Url::parse(*got[0].url());
  ASSERT_TRUE(kept);
  const std::filesystem::path copy = kept->components().path();
  EXPECT_EQ(copy.filename(), "notes.txt");
  EXPECT_NE(copy.string().find((folder_ / "home" / "Shared").string()), std::string::npos);
  std::filesystem::remove(transfer() / "notes.txt");  // the extension's next share empties it
  std::ifstream in(copy);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "shared");
}

// On a real file system too small for the file: the partial copy goes, the
// log says why, and the shared text still arrives.
TEST_F(DeeplinkManagerTest, ASharedFileThatDoesNotFitLeavesNothingBehindAndTheTextArrives) {
  foundation::testing::SmallFilesystem disk(64 * 1024);
  if (disk.path().empty()) GTEST_SKIP() << "no user namespace for a small file system here";
  config_.receivedFilesFolder = disk.path() / "Received";
  router_ = std::make_unique<DeeplinkManager>(config_, vm_, hooks_);
  std::ofstream(transfer() / "video.mov") << std::string(300 * 1024, 'v');
  const std::string file = foundation::Url::fileUrl(transfer() / "video.mov").absoluteString();

  EXPECT_EQ(route("com.zorbapp.share://content?url=" + file + "&text=look%2520at%2520this"),
            Lines{"content:[text look at this]"});
  EXPECT_NE(std::find(logs_.begin(), logs_.end(), "Could not keep a shared file: the disk is full"), logs_.end());
  std::error_code ec;
  EXPECT_TRUE(std::filesystem::is_empty(disk.path() / "Received", ec)) << "no partial copy is left";
  EXPECT_FALSE(ec) << ec.message();
  EXPECT_EQ(std::filesystem::file_size(transfer() / "video.mov"), 300u * 1024) << "the shared file is untouched";
}

TEST_F(DeeplinkManagerTest, SignInLinksFinishOrAreRefused) {
  EXPECT_EQ(route("orda-zorb://oauth?code=c1&state=s1"), Lines{});
  EXPECT_EQ(signIns_, std::vector<std::string>{"c1/s1"});
  route("orda-zorb://oauth?code=c1");
  EXPECT_EQ(logs_.back(), "Error signing in");

  route("https://accounts.zorb.example/sign-in?redirect=voltara&voltara_request_id=r9");
  EXPECT_EQ(vm_.voltaraEnvironment.value(), config_.voltaraRedirectURL);
  EXPECT_EQ(vm_.voltaraRedirectID.value(), "r9");
  EXPECT_EQ(accountLinks_, 1);

  vm_.voltaraEnvironment.send(std::nullopt);
  route("https://accounts.zorb.example/sign-in?redirect=evil&voltara_request_id=r10");
  EXPECT_EQ(vm_.voltaraEnvironment.value(), std::nullopt) << "an unknown redirect never receives the session";
  EXPECT_EQ(accountLinks_, 1);
  route("https://accounts.zorb.example/sign-in?redirect=voltara_development&voltara_request_id=r11");
  EXPECT_EQ(vm_.voltaraEnvironment.value(), std::nullopt) << "no development redirect is configured";

  EXPECT_EQ(route("https://accounts.zorb.example/sign-in?redirect=voltara"), Lines{})
      << "without a request id it is no account link";
  EXPECT_EQ(accountLinks_, 1);
}

TEST_F(DeeplinkManagerTest, HugeImageDataIsRefusedWithALogLine) {
  config_.maxImageBytes = 8;
  router_ = std::make_unique<DeeplinkManager>(config_, vm_, hooks_);
  const std::string big = foundation::base64Encode(std::string(64, '\xFF'));
  EXPECT_EQ(route("orda-zorb://lumora?image=" + big), Lines{"lumora"});
  EXPECT_NE(std::find(logs_.begin(), logs_.end(), "Ignoring link image data larger than the app takes"), logs_.end());
}

}  // namespace
}  // namespace zorb::shell

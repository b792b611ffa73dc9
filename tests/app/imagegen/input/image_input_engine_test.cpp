// The input bar on the real engine with a scripted feed socket: a typed
// prompt leaves as a feed frame, the connection state reaches the
// placeholder, spoken prompts and their acceptance reach the transcript,
// the engine's reset clears it, and the bar's toasts reach the engine.
#include "app/imagegen/input/image_input_engine.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/input/image_mode_input_model.h"
#include "platform/foundation/json_text.h"
#include "platform/websocket/scripted_web_socket.h"

namespace zorb::imagegen {
namespace {

using nlohmann::json;
using websocket::WebSocketEvent;
namespace fs = std::filesystem;

class ImageInputEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folders; within
    // a process, the tests reuse one path and rely on the clearing below.
    home_ = fs::temp_directory_path() / ("image-input-engine-" + std::to_string(::getpid()));
    fs::remove_all(home_);
    fs::create_directories(home_);
    settings_ = std::move(*foundation::UserDefaults::open(home_ / "settings.json"));
    // Both log outputs are replaced with functions that do nothing, so the manager's lines stay
    // out of the test output.
    FeedLog quiet{.log = [](std::string_view, telemetry::LogLevel) {}, .print = [](std::string_view) {}};
    // The real manager runs here, with its outside contacts replaced: sockets come from the
    // scripted factory, the user counts as signed out, and pop-ups and analytics go nowhere. The
    // settings and the home folder are real and belong to this test.
    manager_ = std::make_unique<ImageGenerationManager>(
        loop_, ImageGenerationManager::Dependencies{
                   .sockets = sockets_.factory(),
                   .session = &session_,
                   .settings = settings_.get(),
                   .feedURL = [] { return std::string("wss://feed.zorb.dev/ws/lumora/listen"); },
                   .isSignedIn = [] { return false; },
                   .popupParameters = [] { return FeedbackPopupParameters{}; },
                   .presentFeedbackPopup = [] {},
                   .recordEvent = [](const FeedAnalyticsEvent&) {},
                   .recordTimeToFirstPicture = [](double) {},
                   .home = home_,
                   .log = quiet});
    // The link joins the subjects and hooks of `input_` to the manager. It comes before the model
    // is made and started, so the model starts on an engine that is already connected.
    linkImageInputEngine(*input_, *manager_);
    model_ = std::make_unique<ImageModeInputModel>(ImageModeInputServices{.loop = &loop_, .engine = input_});
    model_->start();
  }
  // Goes from the user to the used: the model first, then the links between `input_` and the
  // manager, then the manager, and last the folder the manager was given as its home.
  void TearDown() override {
    model_.reset();
    input_->links.clear();
    manager_.reset();
    fs::remove_all(home_);
  }
  // Hands the feed a server message as printed JSON. A socket must have been opened already, since
  // latest() is dereferenced without a check; the tests open one by focusing the bar.
  void deliver(const json& chunk) { sockets_.latest()->deliver(WebSocketEvent::Text{foundation::printedJson(chunk)}); }

  fs::path home_;
  runtime::VirtualClock clock_;
  // Declared after `clock_`, because members are built in order and the loop takes the clock in
  // its constructor.
  runtime::MainLoop loop_{clock_};
  websocket::ScriptedWebSockets sockets_;
  http::UrlSession session_;
  std::unique_ptr<foundation::UserDefaults> settings_;
  std::unique_ptr<ImageGenerationManager> manager_;
  std::shared_ptr<ImageInputEngine> input_ = std::make_shared<ImageInputEngine>();
  std::unique_ptr<ImageModeInputModel> model_;
};

TEST_F(ImageInputEngineTest, FocusReconnectsAndATypedPromptLeavesAsAFeedFrame) {
  EXPECT_EQ(model_->placeholder().first, "Tap to reconnect");
  model_->setFocus(true);  // focusing reconnects a dropped feed
  ASSERT_NE(sockets_.latest(), nullptr);
  EXPECT_EQ(model_->placeholder().first, "Connecting...");
  sockets_.latest()->deliver(WebSocketEvent::Connected{});
  EXPECT_EQ(model_->placeholder().first, "Type to lumora");

  model_->setText("a lighthouse at dusk");
  model_->submitIfAllowed();
  // Drained before the frames are read, so that work the submission queued on the loop has run.
  loop_.runUntilIdle();
  bool sent = false;
  for (const auto& text : sockets_.latest()->written) {
    // Looking for the words inside the frame leaves the frame's other fields open. The prompt has
    // no character that JSON escapes, so it appears there unchanged.
    if (text.find("a lighthouse at dusk") != std::string::npos) sent = true;
  }
  EXPECT_TRUE(sent);
  ASSERT_TRUE(manager_->feed().lastPrompt());
  EXPECT_EQ(manager_->feed().lastPrompt()->prompt, "a lighthouse at dusk");
  EXPECT_EQ(model_->text(), "");
}

TEST_F(ImageInputEngineTest, TheBarsSaveReachesTheEnginesSavedPosts) {
  std::vector<std::vector<LumoraPost>> published;
  auto subscription = input_->savedPostsUpdated.sink([&](const std::vector<LumoraPost>& posts) {
    published.push_back(posts);
  });
  // The link has to have filled these hooks in, since saveImage is called directly below.
  ASSERT_TRUE(input_->saveImage && input_->makeVideo && input_->editUploadedImage);
  LumoraImage image;
  image.stableID = "s1";
  image.imageURL = "https://assets.zorb.dev/p1.png";
  published.clear();  // the subject's current value, given on subscribing
  input_->saveImage(image, false);
  ASSERT_FALSE(published.empty());
  ASSERT_EQ(published.back().size(), 1u);
  EXPECT_EQ(published.back().front().image.imageURL, image.imageURL);
}

TEST_F(ImageInputEngineTest, AViewersSpeechPromptTurnsTheBarIntoItsFieldAndNoneTurnsItBack) {
  LumoraImage image;
  image.imageURL = "https://assets.zorb.dev/p1.png";
  image.originalPrompt = "a heron";
  // The tuple holds the prompt, the source image and the speech flag. With the flag true the bar
  // asks for words to be spoken and takes the focus.
  manager_->signals().showVideoPrompt().send(std::make_tuple(LumoraPrompt{}, image, true));
  EXPECT_EQ(model_->placeholder().first, "Say something");
  ASSERT_TRUE(model_->video().sourceImage);
  EXPECT_EQ(model_->video().sourceImage->imageURL, image.imageURL);
  EXPECT_TRUE(model_->hasFocus());
  manager_->signals().showVideoPrompt().send(std::nullopt);
  EXPECT_FALSE(model_->video().prompt);
  // Without a video prompt the placeholder follows the connection again, so the check is just that
  // the speech text has gone.
  EXPECT_NE(model_->placeholder().first, "Say something");
}

TEST_F(ImageInputEngineTest, SpokenPromptsReachTheTranscriptAndResetClearsIt) {
  model_->setFocus(true);
  sockets_.latest()->deliver(WebSocketEvent::Connected{});
  model_->setFocus(false);
  // A transcript without `asr_accepted` opens the bubble with the spoken words. The request id
  // "v1" ties the later messages to it.
  deliver({{"type", "json"}, {"asr_transcript", "draw a whale"}, {"request_id", "v1"}});
  ASSERT_TRUE(model_->speech().utterance);
  EXPECT_EQ(model_->speech().utterance->utterance, "draw a whale");
  // Same request id, now with the derived prompt: the confirmation joins the bubble that already
  // shows the words.
  deliver({{"type", "json"},
           {"section_id", 1},
           {"prompt", "A whale in the sky"},
           {"confirmation", "A whale in the sky"},
           {"is_alteration", false},
           {"input_type", "voice"},
           {"request_id", "v1"}});
  EXPECT_EQ(model_->speech().utterance->confirmation, "A whale in the sky");
  EXPECT_EQ(model_->speech().latestRequestID, "v1");
  // The derived prompt is the engine's last prompt.
  model_->speech().editConfirmedPrompt();
  EXPECT_EQ(model_->text(), "A whale in the sky");
  // Editing the derived prompt filled the field and took the focus, so both are put back before
  // the reset.
  model_->setText("");
  model_->setFocus(false);
  manager_->reset();
  EXPECT_FALSE(model_->speech().utterance);
  // The request id outlives editConfirmedPrompt(), so its absence here is the work of the
  // manager's reset.
  EXPECT_FALSE(model_->speech().latestRequestID);

  // A rejected utterance of another request leaves nothing behind.
  deliver({{"type", "json"}, {"asr_transcript", "mumble"}, {"request_id", "v2"}});
  deliver({{"type", "json"}, {"asr_transcript", "mumble"}, {"asr_accepted", false}, {"request_id", "v2"}});
  // A rejected utterance stays for six seconds before it is removed; seven on the virtual clock
  // takes the loop past that.
  loop_.advance(std::chrono::seconds(7));
  EXPECT_FALSE(model_->speech().utterance);
}

TEST_F(ImageInputEngineTest, ToastsOfTheBarReachTheEngine) {
  std::vector<std::string> toasts;
  auto s = manager_->signals().showErrorMessage().sink([&](const std::optional<LumoraToastMessage>& t) {
    // The signal carries an optional, and an empty one holds no message to record.
    if (t) toasts.push_back(t->message);
  });
  // Sent on the bar's side and observed on the manager's, so the toast has to cross the link.
  input_->showErrorMessage.send(LumoraToastMessage{.message = "Image has not finished uploading"});
  EXPECT_EQ(toasts, std::vector<std::string>{"Image has not finished uploading"});
}

}  // namespace
}  // namespace zorb::imagegen

// The chat page's services in the assembled app against the development
// backend, used as a person uses them: a reply's picture opened full screen
// and handed to the composer with Edit, to the system's share sheet with
// Share or to the photo library with Download, and the composer's picture
// opened full screen from its chip, shared and saved; the voice-mode swipe tip after a finished reply, dismissed by
// typing; the share extension's file arriving in the composer as an
// attachment that uploads and is fetched again with the user's
// credentials; a prompt stopped by the age check at the remote settings'
// minimum age; and adult content switched off in the settings
// forgetting the last companion.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/chat/assets_manager.h"
#include "app/chat/conversations_manager.h"
#include "app/root/image_engine.h"
#include "platform/photos/photo_library.h"
#include "app/ui/kit/zorb_image_streaming_view.h"
#include "app/input/composition_manager.h"
#include "app/shell/main/main_screen_controller.h"
#include "app/shell/main/main_view_model.h"
#include "app/chat/user/companion_settings.h"
#include "app/shell/managers/education_manager.h"
#include "app/chat/user/user_manager.h"
#include "app/chat/user/user_settings.h"
#include "app/chat/user/voice_settings.h"
#include "app/shell/startup/scene_delegate.h"
#include "extensions/handoff/app_group.h"
#include "extensions/handoff/share_handoff.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/url.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/window.h"
#include "tests/app/root/running_app_fixture.h"
#include "tools/devbackend/long_conversation.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;

class ChatPageServicesTest : public testing::RunningAppFixture {
 protected:
  void addFlagValues(nlohmann::json& values) override {
    values["feature_gates"]["education_swipe_voice_mode_enabled"] = true;
  }
  void SetUp() override {
    RunningAppFixture::SetUp();
    events_ = app_->recordedEvents().sink([this](const RecordedEvent& e) { seen_.push_back(e); });
  }

  const RecordedEvent* event(const std::string& name) const {
    for (const auto& e : seen_) {
      if (e.name == name) return &e;
    }
    return nullptr;
  }

  // Whether the attachment store has uploaded the attachment `localID`.
  bool uploaded(const std::string& localID) const {
    chat::AssetsManager* store = app_->assets();
    if (!store) return false;
    for (const auto& a : store->assets.value()) {
      if (a.localID == localID && a.remoteID) return true;
    }
    return false;
  }

  // The reply's first picture, once it shows.
  ui::View* shownPicture() {
    for (ui::View* v : hands_->findAll(ui::byType("ZorbImageStreamingView"))) {
      if (static_cast<const appui::ZorbImageStreamingView*>(v)->showsPicture() && hands_->isHittable(*v)) return v;
    }
    return nullptr;
  }
  // A reply with pictures, the first of them tapped: its lightbox shows.
  ::testing::AssertionResult openReplyPicture() {
    ui::View* picture = nullptr;
    if (!waitUntil([&] { return (picture = shownPicture()) != nullptr; }, 30s)) {
      return ::testing::AssertionFailure() << "no picture in the reply\n" << hands_->dump();
    }
    hands_->tap(*picture);
    if (!waitUntil([&] { return shown(ui::byId("lightbox.edit")) != nullptr; })) {
      return ::testing::AssertionFailure() << "the lightbox did not open";
    }
    return ::testing::AssertionSuccess();
  }

  runtime::Cancellable events_;
  std::vector<RecordedEvent> seen_;
};

TEST_F(ChatPageServicesTest, AReplysPictureGoesToTheComposerWithEditAndToTheShareSheetWithShare) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(send("drawimages of a harbour"));
  ASSERT_TRUE(openReplyPicture());

  // Share: the picture written as a PNG for the system's sheet, the
  // lightbox left open under it.
  auto& shares = app_->window().system().shares;
  const std::size_t sheets = shares.size();
  ASSERT_TRUE(tapWhenShown(ui::byId("lightbox.share")));
  ASSERT_TRUE(waitUntil([&] { return shares.size() == sheets + 1; })) << "Share opened no share sheet";
  ASSERT_EQ(shares.back().items.size(), 1u);
  const std::filesystem::path file = shares.back().items.front();
  EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
  EXPECT_EQ(file.extension(), ".png");
  EXPECT_EQ(file.filename().string().rfind("Zorb Image ", 0), 0u) << file;
  const std::filesystem::path temporary = home_->temporary();
  EXPECT_EQ(std::mismatch(temporary.begin(), temporary.end(), file.begin()).first, temporary.end())
      << file << " is not in the app's temporary folder";
  const RecordedEvent* shared = event("image_lightbox_share_pressed");
  ASSERT_NE(shared, nullptr);
  EXPECT_TRUE(shared->properties.contains("response_chat_item_id")) << shared->properties.dump();
  EXPECT_TRUE(shown(ui::byId("lightbox.edit"))) << "the lightbox closed under the share sheet";

  // Edit: the picture becomes the composer's one image to edit, the
  // lightbox closes and the field takes the keyboard.
  ASSERT_TRUE(tapWhenShown(ui::byId("lightbox.edit")));
  input::CompositionManager& composer = *app_->composer();
  ASSERT_TRUE(waitUntil([&] { return composer.composition().attachments.size() == 1; })) << "no attachment";
  EXPECT_TRUE(composer.composition().properties.isEditingImage);
  EXPECT_TRUE(waitUntil([&] { return !shown(ui::byId("lightbox.edit")); })) << "the lightbox stays after Edit";
  const RecordedEvent* edited = event("image_lightbox_edit_pressed");
  ASSERT_NE(edited, nullptr);
  EXPECT_TRUE(edited->properties.contains("media_url")) << edited->properties.dump();
  // The attachment store uploads the picture.
  const std::string id = composer.composition().attachments.front().localID;
  EXPECT_TRUE(waitUntil([&] { return uploaded(id); }, 30s)) << "the picture to edit never uploaded" << [&] {
    std::string out;
    for (const auto& a : app_->assets()->assets.value()) out += " " + a.localID + (a.remoteID ? "+" : "-") + (a.error ? a.error->describe() : "");
    return out;
  }();
}

TEST_F(ChatPageServicesTest, AReplysPictureIsDownloadedIntoThePhotoLibraryWithDownload) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(send("drawimages of a lighthouse"));
  ASSERT_TRUE(openReplyPicture());
  const std::size_t before = libraryPictures();
  ASSERT_TRUE(tapWhenShown(ui::byId("lightbox.download"))) << whatTakes(ui::byId("lightbox.download"));
  EXPECT_TRUE(waitUntil([&] { return libraryPictures() == before + 1; }, 30s))
      << "Download put nothing into the photo library";
  const RecordedEvent* downloaded = event("chat_download_images");
  ASSERT_NE(downloaded, nullptr);
  EXPECT_TRUE(downloaded->properties.contains("response_chat_item_id")) << downloaded->properties.dump();
  // Done: the button's label says so and a second tap saves nothing more.
  EXPECT_TRUE(waitUntil([&] { return shown(ui::byText("Downloaded")) != nullptr; }))
      << "the button gave no word of the save\n" << hands_->dump();
  EXPECT_EQ(shown(ui::byText("Download")), nullptr);
  ASSERT_TRUE(tapWhenShown(ui::byId("lightbox.download")));
  settle(0.5);
  EXPECT_EQ(libraryPictures(), before + 1) << "a finished Download saved again";
}

TEST_F(ChatPageServicesTest, TheReplysDownloadImagesSavesItsFinishedPicturesIntoThePhotoLibrary) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(send("drawimages of a windmill"));
  // The reply's one finished picture is saved; its moderated one has no
  // picture and does not hold the download back.
  const std::size_t before = libraryPictures();
  ASSERT_TRUE(tapWhenShown(ui::byAccessibilityLabel("Download Images"), 30s))
      << whatTakes(ui::byAccessibilityLabel("Download Images"));
  EXPECT_TRUE(waitUntil([&] { return libraryPictures() == before + 1; }, 30s))
      << "Download Images put nothing into the photo library";
  ASSERT_NE(event("chat_download_images"), nullptr);
}

TEST_F(ChatPageServicesTest, TheTranscriptMakesRoomForTheComposersKeyboard) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(send("Tell me about lighthouses"));
  ui::View* bar = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (bar = shown(ui::byType("ZorbMessageActionsView"))) != nullptr; }));
  ui::ScrollView* transcript = nullptr;
  for (ui::View* v = bar; v && !transcript; v = v->superview()) transcript = dynamic_cast<ui::ScrollView*>(v);
  ASSERT_NE(transcript, nullptr) << "the reply is not in a scroll view";
  ui::Window& window = app_->window();

  ASSERT_TRUE(tapWhenShown(ui::byId("textField")));
  ASSERT_TRUE(waitUntil([&] { return window.isKeyboardVisible(); })) << "tapping the composer raised no keyboard";
  const double keyboard = window.keyboardFrame().height() - window.safeAreaInsets().bottom;
  EXPECT_TRUE(waitUntil([&] { return transcript->contentInset().bottom >= keyboard; }))
      << "the transcript's bottom inset " << transcript->contentInset().bottom << " leaves the last reply under a "
      << keyboard << " pt keyboard";

  window.hideKeyboard();
  EXPECT_TRUE(waitUntil([&] { return transcript->contentInset().bottom < keyboard; }))
      << "the keyboard went and the transcript kept its room";
}

TEST_F(ChatPageServicesTest, TheComposersPictureOpensFullScreenWhereItIsSharedAndSaved) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(send("drawimages of a meadow"));
  ASSERT_TRUE(openReplyPicture());
  // Edit: the picture becomes the composer's chip; the chip, tapped, shows
  // it full screen with Save and a share link.
  ASSERT_TRUE(tapWhenShown(ui::byId("lightbox.edit")));
  input::CompositionManager& composer = *app_->composer();
  ASSERT_TRUE(waitUntil([&] { return composer.composition().attachments.size() == 1; })) << "no attachment";
  ASSERT_TRUE(waitUntil([&] { return !shown(ui::byId("lightbox.edit")); })) << "the lightbox stays after Edit";
  const std::string chip = "chip:" + composer.composition().attachments.front().localID;
  ASSERT_TRUE(tapWhenShown(ui::byId(chip), 20s)) << whatTakes(ui::byId(chip));

  auto& shares = app_->window().system().shares;
  const std::size_t sheets = shares.size();
  ASSERT_TRUE(tapWhenShown(ui::byId("lightbox.shareLink"))) << "the chip opened no lightbox\n" << hands_->dump();
  ASSERT_TRUE(waitUntil([&] { return shares.size() == sheets + 1; })) << "the share link opened no share sheet";
  ASSERT_EQ(shares.back().items.size(), 1u);
  const std::filesystem::path file = shares.back().items.front();
  EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
  EXPECT_EQ(file.extension(), ".png");

  const std::size_t before = libraryPictures();
  ASSERT_TRUE(tapWhenShown(ui::byId("lightbox.save"))) << whatTakes(ui::byId("lightbox.save"));
  EXPECT_TRUE(waitUntil([&] { return libraryPictures() == before + 1; }, 30s)) << "Save put nothing into the photo library";
}

// The remote settings raise the age gate's minimum age to 18.
class RemoteMinimumAgeTest : public ChatPageServicesTest {
 protected:
  void addFlagValues(nlohmann::json& values) override {
    ChatPageServicesTest::addFlagValues(values);
    values["param_stores"]["settings"]["minimum_age"] = 18;
  }
};

TEST_F(RemoteMinimumAgeTest, APromptOfSomeoneUnderTheRemoteMinimumAgeMeetsTheAgeChecksFailure) {
  ASSERT_TRUE(signInWithGoogle());
  auto users = app_->userManager();
  ASSERT_TRUE(waitUntil([&] { return users->get(chat::keys::cachedUserProfile).has_value(); })) << "no profile";
  // Fifteen this year: old enough for the default gate, not for this one.
  const int year = static_cast<int>(
      std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())).year());
  auto profile = users->get(chat::keys::cachedUserProfile);
  profile->birthYear = year - 15;
  users->set(chat::keys::cachedUserProfile, profile);

  ASSERT_TRUE(tapWhenShown(ui::byId("textField")));
  ASSERT_TRUE(hands_->type("tell me about tides"));
  ASSERT_TRUE(tapWhenShown(ui::byId("sendButton:send")));
  // The birth year known already fails the gate: its failure alert at once.
  const auto& alerts = app_->window().system().alerts;
  EXPECT_TRUE(waitUntil([&] {
    return std::any_of(alerts.begin(), alerts.end(), [](const auto& a) {
      return a.title == "Verification failed" && a.message == "Based on the information you provided, you cannot use Zorb";
    });
  })) << "the prompt met no age check of the remote minimum age";
  const auto messages = app_->conversations()->list().selectedConversation().messages;
  EXPECT_TRUE(std::none_of(messages.begin(), messages.end(), [](const auto& m) { return m.message == "tell me about tides"; }))
      << "the prompt was sent before the age check";
}

// A person with a history, who never had a voice session.
class SwipeTipTest : public ChatPageServicesTest {
 protected:
  devbackend::DevBackend::Options backendOptions() const override {
    return {.tokenInterval = 0ms, .longConversationTurns = 2};
  }
};

TEST_F(SwipeTipTest, TheTipComesWithAFinishedConversationAndTypingDismissesIt) {
  ASSERT_TRUE(signInWithGoogle());
  auto education = app_->imageEngine().education();
  ASSERT_NE(education, nullptr) << "the chat page made no education manager";
  EXPECT_FALSE(education->showEducation.value().has_value());
  // A finished conversation opened from the sidebar: the tip, 0.75 s later.
  ASSERT_TRUE(tapWhenShown(ui::byAccessibilityLabel("Open sidebar")));
  ASSERT_TRUE(tapWhenShown(ui::byText(devbackend::kLongConversationTitle))) << hands_->dump();
  ASSERT_TRUE(waitUntil([&] { return education->showEducation.value().has_value(); })) << "no tip";
  EXPECT_EQ(*education->showEducation.value(), shell::EducationManager::kVoiceModeEducation);
  EXPECT_NE(event("education_swipe_for_voice_mode_shown"), nullptr);
  EXPECT_EQ(app_->userManager()->get(chat::keys::hasSeenVoiceModeSwipeEducation), true);

  // Beginning to type dismisses it.
  ASSERT_TRUE(tapWhenShown(ui::byId("textField")));
  EXPECT_TRUE(waitUntil([&] { return !education->showEducation.value().has_value(); })) << "the tip stays";
  EXPECT_NE(event("education_swipe_for_voice_mode_dismissed"), nullptr);
}

TEST_F(ChatPageServicesTest, AFileFromTheShareExtensionArrivesInTheComposerAndUploads) {
  ASSERT_TRUE(signInWithGoogle());
  // The extension's copy in the app group's transfer folder, and its link.
  const auto transfer = handoff::transferFolder(home_->root() / "AppGroup");
  std::filesystem::create_directories(transfer);
  const auto notes = transfer / "notes.txt";
  std::ofstream(notes) << "Red foxes hunt at dusk.\n";
  const std::string link = handoff::encodeShareURL(
      {{"text", foundation::percentEncode("Summarise this", foundation::UrlCharacterSet::queryAllowed())},
       {"url", handoff::fileURL(notes.string())}});
  app_->scene().openURLContexts({{link}});

  input::CompositionManager& composer = *app_->composer();
  ASSERT_TRUE(waitUntil([&] { return composer.composition().attachments.size() == 1; }))
      << "the shared file did not reach the composer";
  EXPECT_EQ(composer.composition().text, "Summarise this");
  const std::string id = composer.composition().attachments.front().localID;
  EXPECT_TRUE(waitUntil([&] { return uploaded(id); }, 30s)) << "the shared file never uploaded";
}

TEST_F(ChatPageServicesTest, AnUploadedFileIsDownloadedAgainWithTheUsersCredentials) {
  ASSERT_TRUE(signInWithGoogle());
  const auto transfer = handoff::transferFolder(home_->root() / "AppGroup");
  std::filesystem::create_directories(transfer);
  const auto notes = transfer / "tides.txt";
  std::ofstream(notes) << "High water at noon.\n";
  app_->scene().openURLContexts({{handoff::encodeShareURL({{"url", handoff::fileURL(notes.string())}})}});
  input::CompositionManager& composer = *app_->composer();
  ASSERT_TRUE(waitUntil([&] { return composer.composition().attachments.size() == 1; }));
  const std::string id = composer.composition().attachments.front().localID;
  std::optional<std::string> key;
  ASSERT_TRUE(waitUntil([&] {
    for (const auto& a : app_->assets()->assets.value()) {
      if (a.localID == id && a.remoteKey) key = a.remoteKey;
    }
    return key.has_value();
  }, 30s)) << "the file never uploaded";

  // The sent file's key, fetched from the assets server as a sent message's
  // attachment is: only its owner's credentials get it.
  std::optional<Result<chat::DownloadedFile>> fetched;
  runtime::spawnDetached(loop_, [](chat::AssetsManager& store, std::string k,
                                   std::optional<Result<chat::DownloadedFile>>& out) -> runtime::Task<void> {
    out = co_await store.download(std::move(k));
  }(*app_->assets(), *key, fetched));
  ASSERT_TRUE(waitUntil([&] { return fetched.has_value(); }, 30s));
  ASSERT_TRUE(fetched->ok()) << *key << ": " << fetched->error().describe();
  EXPECT_EQ(std::string(fetched->value().data.begin(), fetched->value().data.end()), "High water at noon.\n");
}

TEST_F(ChatPageServicesTest, AdultContentSwitchedOffInTheSettingsForgetsTheLastCompanion) {
  ASSERT_TRUE(signInWithGoogle());
  auto users = app_->userManager();
  // An adult's profile and a companion last talked to.
  ASSERT_TRUE(waitUntil([&] { return users->get(chat::keys::cachedUserProfile).has_value(); })) << "no profile";
  auto profile = users->get(chat::keys::cachedUserProfile);
  profile->birthYear = 1990;
  users->set(chat::keys::cachedUserProfile, profile);
  users->set(chat::keys::enableNSFWVoice, true);
  users->set(chat::keys::lastCompanion, std::optional<foundation::Json>(foundation::Json{{"id", "c1"}, {"name", "Mira"}}));

  ASSERT_TRUE(tapWhenShown(ui::byAccessibilityLabel("Open sidebar")));
  ASSERT_TRUE(tapWhenShown(ui::byId("sidebar-settings")));
  ASSERT_TRUE(waitUntil([&] { return shown(ui::byId("settings.section:General")) != nullptr; })) << "no settings";
  ASSERT_TRUE(tapWhenShown(ui::byId("settings.switch:Enable NSFW"))) << hands_->dump();
  EXPECT_TRUE(waitUntil([&] { return !users->get(chat::keys::enableNSFWVoice); }))
      << whatTakes(ui::byId("settings.switch:Enable NSFW"));
  EXPECT_FALSE(users->get(chat::keys::lastCompanion).has_value()) << "the last companion is still stored";
  EXPECT_TRUE(app_->mainScreen().mainViewModel()->presentation().isCharactersGridPresented().value());
}

}  // namespace
}  // namespace zorb::root

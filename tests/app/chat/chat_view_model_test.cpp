// The chat view model's set-up, its subscriptions and the message analytics
// that the store's and the scene's subjects trigger.
#include "app/chat/chat_view_model.h"

#include <gtest/gtest.h>

#include "app/chat/chat_view_model_fixture.h"
#include "app/chat/recording_chat_host_event.h"
#include "app/markdown/components/content_loader.h"
#include "app/ui/zorb_scroll_view_model.h"
#include "platform/foundation/json_document.h"

namespace zorb::chat {
namespace {

using models::Message;

// Many tests here assert straight after a send, so the reaction they check has to happen inside
// that send. Where the effect is queued on the loop instead, the test calls drain() or runUntil()
// before asserting.
class ChatViewModelTest : public testing::ChatViewModelFixture {
 protected:
  // Lets jobs queued on the main loop run.
  void drain() { serve(std::chrono::milliseconds(20)); }
};

// Both view models report to the same chatHost_, so one event in total shows that the fixture's
// own view model did not react to the other store's reply. Its temporary flag can only be true if
// it was read from the second view model's hub.
TEST_F(ChatViewModelTest, EachViewModelRecordsTheSeenRepliesOfItsOwnStore) {
  // A second screen with its own store, in a temporary chat; the first one's
  // chat is not temporary.
  auto otherStore = ConversationsManager::create(loop_, [this] { return backend(); });
  auto second = makeViewModel(otherStore);
  second->chatConversationManager().isTemporaryChat.send(true);
  Message reply;
  reply.sender = models::Sender::zorb;
  reply.message = "Hi";
  otherStore->channels().announceReceivedMessage(reply);
  const auto seen = chatHost_.eventsNamed("chat_message_seen");
  // An ASSERT, because the next line indexes seen[0] and an empty result has to end the test here.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].properties, (foundation::Json{{"temporary", true}}));
}

// Changes one plain field and one subject on the second hub, then reads the same two on the first.
// A hub shared between view models would fail both checks.
TEST_F(ChatViewModelTest, EachViewModelKeepsItsOwnHub) {
  auto second = makeViewModel(ConversationsManager::create(loop_, [this] { return backend(); }));
  second->chatConversationManager().isSharedConversationView = true;
  second->chatConversationManager().isTemporaryChat.send(true);
  EXPECT_FALSE(vm_->chatConversationManager().isSharedConversationView) << "each view model has its own hub";
  EXPECT_FALSE(vm_->chatConversationManager().isTemporaryChat.value());
}

TEST_F(ChatViewModelTest, AViewModelWithoutTheRendererServicesStopsWithAClearMessage) {
  // In the threadsafe style the child process starts the test binary afresh and runs up to the
  // death statement, instead of continuing from a bare fork, which is unreliable once other
  // threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The statement runs in a child process, so the fixture objects moved or shared into it are
  // unaffected here. The second argument is matched as a pattern against what the child writes to
  // stderr before it stops.
  EXPECT_DEATH(ChatViewModel::create({.loop = loop_,
                                      .host = chatHost_,
                                      .sidebarsManager = std::make_shared<SidebarsManager>(),
                                      .conversationsManager = store_,
                                      .userManager = userManager_,
                                      .imageGenerationManager = std::make_shared<SavedPostsHolder>(),
                                      .appViewModel = appViewModel_,
                                      .session = model_,
                                      .compositionManager = composer_,
                                      .toolbarViewModel = std::make_shared<input::ToolbarViewModel>(nullptr, nullptr)}),
               "ChatViewModel: made without the markdown renderer services");
}

TEST_F(ChatViewModelTest, TheTopBarBlursOnceTheContentScrollsUnderTheInset) {
  std::vector<bool> blurs;
  // dropFirst() skips the value delivered on subscribing, so blurs holds just the changes that the
  // sends below cause.
  auto sub =
      vm_->navigationBarViewModel().showBackgroundBlur.dropFirst().sink([&](const bool& b) { blurs.push_back(b); });
  // With top = 50 the threshold is 2 - 50 = -48, and the offset has to be greater than that. So
  // -48 gives no blur, -47.5 turns it on, 100 keeps it on without a second send, and -60 turns it
  // off, which leaves {true, false}. The inset on its own must not publish a change either.
  vm_->zorbScrollViewModel()->adjustedContentInsets.send(ui::EdgeInsets{.top = 50});
  vm_->zorbScrollViewModel()->contentOffset.send(ui::Point{0, -48});  // exactly 2 - top: no blur
  vm_->zorbScrollViewModel()->contentOffset.send(ui::Point{0, -47.5});
  vm_->zorbScrollViewModel()->contentOffset.send(ui::Point{0, 100});
  vm_->zorbScrollViewModel()->contentOffset.send(ui::Point{0, -60});
  EXPECT_EQ(blurs, (std::vector<bool>{true, false}));
}

TEST_F(ChatViewModelTest, SelectingTheSameConversationTwiceResetsOnce) {
  // Work still queued from the set-up could also cancel local loading, so it runs before the
  // baseline count is taken.
  drain();
  const int before = chatHost_.localLoadingCancels;
  // Switched on beforehand so that the reset on selection has something visible to undo.
  vm_->chatConversationManager().isTemporaryChat.send(true);
  store_->list().select("other");
  // Selecting the id that is already selected must not reset again; otherwise the count would rise
  // by two.
  store_->list().select("other");
  drain();
  EXPECT_EQ(chatHost_.localLoadingCancels, before + 1);
  EXPECT_FALSE(vm_->chatConversationManager().isTemporaryChat.value());
}

TEST_F(ChatViewModelTest, ANewConversationTrimsTheComposerAndEmptiesHydration) {
  // Fills the parts that a new conversation treats differently: the text survives without its
  // outer white space, while the capability and the attachment are dropped.
  composer_->changeComposition([](models::Composition& composition) {
    composition.text = "  keep me \n";
    composition.properties.capability = models::Composition::Properties::Capability::think;
    composition.attachments.push_back(models::MessageAttachment{.localID = "a"});
  });
  // Held by reference, so the checks further down read the composer's state after the new
  // conversation has started.
  const auto& composition = composer_->composition();
  std::vector<std::string> shown;
  // Subscribed after the composition was filled, so the single entry expected in shown is the
  // trimmed text sent to the field by the new conversation.
  auto sub = composer_->resizableTextFieldModel().updateText.sink([&](const std::string& t) {
    shown.push_back(t);
  });
  vm_->hydrationManager()->conversationID = "c";
  vm_->hydrationManager()->messages["m"] = HydrationManager::Hydrating{};
  vm_->chatConversationManager().useVision = true;

  // Preparation is asked for before the conversation starts, and nothing turns the loop
  // afterwards, so trimming and clearing must be finished when these two calls return.
  store_->channels().askToPrepareForNewConversation();
  store_->startNewConversation();
  EXPECT_EQ(composition.text, "keep me");
  EXPECT_EQ(shown, std::vector<std::string>{"keep me"});
  EXPECT_FALSE(composition.properties.capability);
  EXPECT_TRUE(composition.attachments.empty());
  EXPECT_FALSE(vm_->hydrationManager()->conversationID);
  EXPECT_TRUE(vm_->hydrationManager()->messages.empty());
  EXPECT_FALSE(vm_->chatConversationManager().useVision);
}

TEST_F(ChatViewModelTest, SavedPostsFollowVideoProgressAndAudioWithoutDuplicates) {
  LumoraPost post;
  post.image.imageURL = "img-1";
  // The path segment "abc" is what ties the audio announcement below to this post; its image URL,
  // "img-1", does not contain that id.
  post.image.videoURL = "https://assets.example/v/abc/generated_video.mp4";
  post.image.audioRemoteURLs = {"a1"};
  LumoraPost other;
  other.image.imageURL = "img-2";
  vm_->imageGenerationManager()->savedPosts = {post, other};
  std::vector<std::vector<LumoraPost>> published;
  auto sub = vm_->imageGenerationManager()->savedPostsUpdated.dropFirst().sink(
      [&](const std::vector<LumoraPost>& p) { published.push_back(p); });

  // The post already has a1. Merging in a2, a1, a2 leaves a1, a2: neither the known entry nor the
  // repeated one is added again, although the printed line counts all 3 announced.
  store_->channels().announceAudioStreamed(AudioStreamed{"abc", {"a2", "a1", "a2"}});
  EXPECT_EQ(vm_->imageGenerationManager()->savedPosts[0].image.audioRemoteURLs,
            (std::vector<std::string>{"a1", "a2"}));
  EXPECT_EQ(chatHost_.printed, std::vector<std::string>{"Finished audio: abc .. 3"});

  // Progress finds its post by image URL, not by the id in the video URL. The second post must
  // keep its progress of 0.
  store_->channels().announceVideoProgress(VideoProgress{"img-1", std::nullopt, 40});
  // Two publications are expected by now, one for the audio merge and one for the progress.
  runUntil([&] { return published.size() == 2; });
  EXPECT_EQ(published.back()[0].image.videoProgress, 40);
  EXPECT_EQ(published.back()[1].image.videoProgress, 0);

  // Relative paths are completed to full asset URLs. Unlike the earlier announcement, the audio
  // list here replaces a1 and a2 instead of being merged with them.
  store_->channels().announceVideoStreamed(VideoStreamed{"img-1", std::nullopt, "v/new.mp4", {"x.mp3"}, "normal", "m1"});
  const auto& image = vm_->imageGenerationManager()->savedPosts[0].image;
  EXPECT_EQ(image.videoURL, "https://assets.example/v/new.mp4");
  EXPECT_EQ(image.audioRemoteURLs, std::vector<std::string>{"https://assets.example/x.mp3"});
  EXPECT_EQ(image.modelName, "m1");
}

TEST_F(ChatViewModelTest, AReceivedReplyIsSeenOnceTheSceneIsActive) {
  // While the scene is inactive the reply counts as unseen and is held back. Activation then
  // reports it, and a second round of leaving and returning must not report it again.
  appViewModel_->sceneIsActive.send(false);
  Message reply;
  reply.sender = models::Sender::zorb;
  reply.message = "Hi";
  store_->channels().announceReceivedMessage(reply);
  EXPECT_TRUE(chatHost_.eventsNamed("chat_message_seen").empty());
  appViewModel_->sceneIsActive.send(true);
  EXPECT_EQ(chatHost_.eventsNamed("chat_message_seen").size(), 1u);
  appViewModel_->sceneIsActive.send(false);
  appViewModel_->sceneIsActive.send(true);
  EXPECT_EQ(chatHost_.eventsNamed("chat_message_seen").size(), 1u);
}

TEST_F(ChatViewModelTest, LeavingTheAppTwiceWhileAReplyIsAwaitedRecordsTheLingerOnce) {
  Message user;
  user.localID = "u";
  Message reply;
  reply.localID = "r";
  reply.parentLocalID = "u";
  reply.sender = models::Sender::zorb;
  reply.state = Message::State::loading();
  // Backdated by three seconds, so the linger time measured from creation is at least 3.0 without
  // the test having to wait.
  reply.createTime = models::Date::now(loop_.clock()).addingTimeInterval(-3);
  store_->edits().addTurn(selected().localID, user, reply);
  // The reply is in the store, still loading, before it is tracked.
  store_->channels().trackLingerTime(reply);
  appViewModel_->sceneIsActive.send(false);
  appViewModel_->sceneIsActive.send(true);
  appViewModel_->sceneIsActive.send(false);
  auto lingered = chatHost_.eventsNamed("chat_message_sent_lingered");
  ASSERT_EQ(lingered.size(), 1u);
  EXPECT_GE(lingered[0].properties["lingerTime"].get<double>(), 3.0);
  // Recording the linger clears the tracked message, which is why the second departure adds no
  // event.
  EXPECT_FALSE(store_->channels().lingerTimeTrackedZorbMessage().value());
}

TEST_F(ChatViewModelTest, FocusGoesToTheInputOnlyOnAnEmptyUncoveredConversation) {
  std::vector<bool> focus;
  auto sub = composer_->resizableTextFieldModel().becomeFirstResponder.sink(
      [&](const bool& f) { focus.push_back(f); });
  // Three calls follow that must not move the focus, each with a different obstacle: the chat is
  // covered, the app opens in voice mode, or a draft is in the field. Voice mode is switched off
  // again before the draft case so that the draft alone blocks it.
  vm_->focusInputIfConversationEmpty(/*chatIsTopMost=*/false);
  userManager_->openAppInVoiceMode = true;
  vm_->focusInputIfConversationEmpty(true);
  userManager_->openAppInVoiceMode = false;
  composer_->resizableTextFieldModel().currentText.send("draft");
  vm_->focusInputIfConversationEmpty(true);
  EXPECT_TRUE(focus.empty());
  composer_->resizableTextFieldModel().currentText.send("");
  vm_->focusInputIfConversationEmpty(true);
  EXPECT_EQ(focus, std::vector<bool>{true});
}

}  // namespace
}  // namespace zorb::chat

namespace zorb::chat {
namespace {

TEST_F(ChatViewModelTest, RendersAStreamedReplyForTheTranscriptOffTheMainLoop) {
  send("Tell me about mountain passes");
  const Message reply = last();
  ASSERT_FALSE(reply.message.empty());
  auto& loader = *vm_->newContentLoader();
  // Nothing is cached for this reply yet, so the result found after the load must come from that
  // load.
  EXPECT_EQ(loader.cached(reply.localID, reply.message), nullptr);
  bool rendered = false;
  loader.load(reply.message, false, markdown::RendererConfiguration::shared(), false, reply.localID,
              [&] { rendered = true; });
  runUntil([&] { return rendered; });
  // The lookup takes the message text as well as the id, so it is asked with the same text that
  // was loaded.
  const markdown::ComponentList* components = loader.cached(reply.localID, reply.message);
  ASSERT_NE(components, nullptr);
  EXPECT_FALSE(components->empty());
}

}  // namespace
}  // namespace zorb::chat

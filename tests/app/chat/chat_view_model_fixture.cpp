/*
 * Puts a chat view model on top of the signed-in session: SetUp builds the conversation store
 * first, then the view model that uses it, both on the fixture's loop. The store's log lines go to
 * the recording host and its received replies go back to the view model. The remaining helpers
 * read the selected conversation afresh on each call, which lets them serve as conditions for
 * runUntil.
 */
#include "app/chat/chat_view_model_fixture.h"

#include "tests/app/markdown/test_renderer_services.h"

namespace zorb::chat::testing {

ChatViewModelFixture::ChatViewModelFixture()
    : userManager_(std::make_shared<UserStateSource>()),
      appViewModel_(std::make_shared<AppViewModel>()),
      composer_(input::CompositionManager::create({.clock = runtime::RealClock::shared(), .assets = nullptr})) {}

ChatViewModelFixture::~ChatViewModelFixture() = default;

void ChatViewModelFixture::SetUp() {
  ChatBackendFixture::SetUp();
  ChatStoreServices services;
  services.log = [this](std::string_view line, telemetry::LogLevel level) { chatHost_.log(line, level); };
  services.recordReceivedMessage = [this](const models::Message& reply) {
    // The store exists before vm_ is assigned and outlives its reset in TearDown, so this callback
    // has to cope with a null view model.
    if (vm_) vm_->logMessageReceived(reply);
  };
  store_ = ConversationsManager::create(
      loop_, [this]() -> std::shared_ptr<backend::ZorbBackendProtocol> { return model_->backend(); }, services);
  userManager_->selectedModel.normalModelIdentifier = "zorb-3";
  userManager_->selectedModel.visionModelIdentifier = "zorb-3-vision";
  userManager_->selectedModel.reasoningModelIdentifier = "zorb-3-think";
  userManager_->selectedModel.modelMode = models::ZorbLanguageModelMode::auto_;
  // A user who has passed the age check; its own tests set their rule.
  userManager_->meetsMinimumAge = [](std::int64_t) { return true; };
  vm_ = makeViewModel(store_);
}

std::shared_ptr<ChatViewModel> ChatViewModelFixture::makeViewModel(std::shared_ptr<ConversationsManager> store) {
  // View models made here share the user, scene, session and composer, but each gets its own
  // sidebars, saved posts and toolbar.
  return ChatViewModel::create({.loop = loop_,
                                .host = chatHost_,
                                .sidebarsManager = std::make_shared<SidebarsManager>(),
                                .conversationsManager = std::move(store),
                                .userManager = userManager_,
                                .imageGenerationManager = std::make_shared<SavedPostsHolder>(),
                                .appViewModel = appViewModel_,
                                .session = model_,
                                .rendering = markdown::testing::testRendererServices(),
                                .compositionManager = composer_,
                                .toolbarViewModel = std::make_shared<input::ToolbarViewModel>(nullptr, nullptr)});
}

void ChatViewModelFixture::TearDown() {
  // The store's callbacks reach into this fixture and its session model, so both references are
  // dropped before the base teardown runs.
  vm_.reset();
  store_.reset();
  ChatBackendFixture::TearDown();
}

models::Conversation ChatViewModelFixture::selected() { return store_->list().selectedConversation(); }

models::Message ChatViewModelFixture::last() {
  auto messages = selected().messages;
  // An empty trail gives a default message, since back() on an empty vector is undefined.
  return messages.empty() ? models::Message{} : messages.back();
}

bool ChatViewModelFixture::lastIs(models::Message::State::Case state) {
  auto messages = selected().messages;
  // The sender is checked too, so a trail that ends in the user's own message doesn't match.
  return !messages.empty() && messages.back().sender == models::Sender::zorb && messages.back().state.is(state);
}

bool ChatViewModelFixture::noTaskFor(const std::string& localID) {
  return !store_->tasks().conversationLocalIDToGeneratingTask().value().contains(localID);
}

void ChatViewModelFixture::runUntilReplyStreams(std::size_t before) {
  runUntil([&] {
    const auto messages = selected().messages;
    // With two messages before the send, the trail must hold four: the new question and its reply.
    return messages.size() == before + 2 && messages.back().sender == models::Sender::zorb &&
           !messages.back().message.empty();
  });
}

void ChatViewModelFixture::send(const std::string& text) {
  models::Composition composition;
  composition.text = text;
  // Read before sending, so the wait below follows this conversation even if the selection changes
  // meanwhile.
  const auto localID = store_->list().selectedConversationLocalID().value();
  complete(vm_->sendComposition(composition, false));
  runUntil([&] { return noTaskFor(localID); });
}

}  // namespace zorb::chat::testing

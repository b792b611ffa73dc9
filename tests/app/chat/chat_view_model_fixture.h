// The chat view model on a real conversation store and the real composer state, against the development
// backend on loopback with an anonymous session.
#pragma once

#include "app/chat/chat_backend_fixture.h"
#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/input/composition_manager.h"
#include "app/input/toolbar/toolbar_view_model.h"

namespace zorb::chat::testing {

class ChatViewModelFixture : public ChatBackendFixture {
 protected:
  void SetUp() override {
    ChatBackendFixture::SetUp();
    ChatStoreServices services;
    services.log = [this](std::string_view line, telemetry::LogLevel level) { chatHost_.log(line, level); };
    services.messageFromResponse = [this](const zorb_api::Response& r, bool fromHistory) {
      return backend::messageFromResponse(r, fromHistory, model_->backend()->context(), backend::ConversionHooks{});
    };
    services.recordReceivedMessage = [this](const models::Message& reply) {
      if (vm_) vm_->logMessageReceived(reply);
    };
    store_ = ConversationsManager::create(
        loop_, [this]() -> std::shared_ptr<backend::ZorbBackendProtocol> { return model_->backend(); }, services);
    userManager_->selectedModel.normalModelIdentifier = "zorb-3";
    userManager_->selectedModel.visionModelIdentifier = "zorb-3-vision";
    userManager_->selectedModel.reasoningModelIdentifier = "zorb-3-think";
    userManager_->selectedModel.modelMode = models::ZorbLanguageModelMode::auto_;
    vm_ = makeViewModel(store_);
  }
  // A view model of this fixture's session, user and scene on `store`.
  std::shared_ptr<ChatViewModel> makeViewModel(std::shared_ptr<ConversationsManager> store) {
    return ChatViewModel::create({.loop = loop_,
                                  .host = chatHost_,
                                  .sidebarsManager = std::make_shared<SidebarsManager>(),
                                  .conversationsManager = std::move(store),
                                  .userManager = userManager_,
                                  .imageGenerationManager = std::make_shared<ImageGenerationManager>(),
                                  .appViewModel = appViewModel_,
                                  .session = model_,
                                  .compositionManager = composer_,
                                  .toolbarViewModel = std::make_shared<input::ToolbarViewModel>(nullptr, nullptr)});
  }
  void TearDown() override {
    vm_.reset();
    store_.reset();
    ChatBackendFixture::TearDown();
  }

  models::Conversation selected() { return store_->list().selectedConversation(); }
  // The last message of the selected trail.
  models::Message last() {
    auto messages = selected().messages;
    return messages.empty() ? models::Message{} : messages.back();
  }
  bool lastIs(models::Message::State::Case state) {
    auto messages = selected().messages;
    return !messages.empty() && messages.back().sender == models::Sender::zorb && messages.back().state.is(state);
  }
  bool noTaskFor(const std::string& localID) {
    return !store_->tasks().conversationLocalIDToGeneratingTask().value().contains(localID);
  }

  // Waits until the turn sent after the trail held `before` messages shows
  // the first words of its reply. The send's task adds the turn on a later
  // turn of the loop, so until then the last reply on the trail is the
  // previous turn's, whose text would satisfy a plain "the last reply has
  // text" wait.
  void runUntilReplyStreams(std::size_t before) {
    runUntil([&] {
      const auto messages = selected().messages;
      return messages.size() == before + 2 && messages.back().sender == models::Sender::zorb &&
             !messages.back().message.empty();
    });
  }

  // Sends `text` from the composer and waits until the turn's task has ended.
  void send(const std::string& text) {
    models::Composition composition;
    composition.text = text;
    const auto localID = store_->list().selectedConversationLocalID().value();
    complete(vm_->sendComposition(composition, false));
    runUntil([&] { return noTaskFor(localID); });
  }

  std::shared_ptr<ConversationsManager> store_;
  std::shared_ptr<UserManager> userManager_ = std::make_shared<UserManager>();
  std::shared_ptr<AppViewModel> appViewModel_ = std::make_shared<AppViewModel>();
  // The composer's real state, as the screens above hand it in.
  std::shared_ptr<input::CompositionManager> composer_ =
      input::CompositionManager::create({.clock = runtime::RealClock::shared(), .assets = nullptr});
  std::shared_ptr<ChatViewModel> vm_;
};

}  // namespace zorb::chat::testing

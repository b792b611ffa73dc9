// StoreChannels: the channels of the conversation store through which the
// chat view model, the stream loop, the transcript, the composer, the
// sidebar and the main screen talk to each other: requests to the screens
// (prepare for a new conversation, focus the input, open the sources sheet or
// the image lightbox, open a shared conversation), announcements (a reply
// received, a companion conversation created, a sibling about to be shown,
// generated videos and audio, Lumora images of a reply) and the reply whose
// time on screen is measured.
//
// Each channel is read through its publisher and written through one named
// method; the store adds no logic to them.
//
// Threading: lives on the main loop; every write runs there (checked in
// builds with checks on); reads and subscriptions work from any thread, and
// receivers run on the main loop, where values are sent.
// Ownership: a part of the conversation store.
//
//   auto sub = store.channels().openSources().sink([&](const chat::SourcesIDWrapper& w) { showSources(w); });
//   store.channels().askToOpenSources({.id = reply.localID});
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/chat/hub/sheet_items.h"
#include "app/chat/store_events.h"
#include "app/models/message.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::chat {

class StoreContext;

class StoreChannels {
 public:
  explicit StoreChannels(std::shared_ptr<const StoreContext> context);

  StoreChannels(const StoreChannels&) = delete;
  StoreChannels& operator=(const StoreChannels&) = delete;

  // ---- Requests to the screens ----

  // The conversation screen is to prepare for a new conversation.
  const runtime::Publisher<std::monostate>& prepareForNewConversation() const { return prepareForNewConversation_; }
  void askToPrepareForNewConversation();
  // The composer's input field is to take (true) or give up the focus.
  const runtime::Publisher<bool>& inputFieldBecomeFirstResponder() const { return inputFieldBecomeFirstResponder_; }
  void askInputFieldFocus(bool focus);
  const runtime::Publisher<chat::SourcesIDWrapper>& openSources() const { return openSources_; }
  void askToOpenSources(const chat::SourcesIDWrapper& sources);
  const runtime::Publisher<chat::ImageLightBoxIDWrapper>& openImageLightbox() const { return openImageLightbox_; }
  void askToOpenImageLightbox(const chat::ImageLightBoxIDWrapper& lightbox);
  // The share-link id of a shared conversation to open; none once consumed.
  const runtime::CurrentValuePublisher<std::optional<std::string>>& loadShareLinkConversation() const {
    return loadShareLinkConversation_;
  }
  void setShareLinkConversation(std::optional<std::string> shareLinkID);

  // ---- Announcements ----

  // A message's local id, just before the transcript shows another sibling
  // of it.
  const runtime::Publisher<std::string>& selectedConversationTrialChanged() const {
    return selectedConversationTrialChanged_;
  }
  void announceTrailSwitch(const std::string& messageLocalID);
  // The server created a companion conversation (its id).
  const runtime::Publisher<std::string>& companionConversationCreated() const { return companionConversationCreated_; }
  void announceCompanionConversationCreated(const std::string& conversationID);
  // A reply finished streaming; none once it has been seen.
  const runtime::Publisher<std::optional<models::Message>>& receivedZorbMessage() const {
    return receivedZorbMessage_;
  }
  void announceReceivedMessage(const models::Message& reply);
  void clearReceivedMessage();
  // The reply whose time on screen the chat view model measures.
  const runtime::CurrentValuePublisher<std::optional<models::Message>>& lingerTimeTrackedZorbMessage() const {
    return lingerTimeTrackedZorbMessage_;
  }
  void trackLingerTime(const models::Message& reply);
  void stopTrackingLingerTime();

  // ---- Generated media of a response stream ----

  const runtime::Publisher<VideoStreamed>& videoStreamed() const { return videoStreamed_; }
  void announceVideoStreamed(const VideoStreamed& video);
  const runtime::Publisher<VideoProgress>& videoProgressUpdated() const { return videoProgressUpdated_; }
  void announceVideoProgress(const VideoProgress& progress);
  const runtime::Publisher<AudioStreamed>& audioStreamed() const { return audioStreamed_; }
  void announceAudioStreamed(const AudioStreamed& audio);

  // The Lumora image URLs made for a reply (by its local id), and the request
  // id of the image generation started for it automatically; each change
  // announces the reply's id. Main loop.
  std::vector<std::string> lumoraURLStrings(const std::string& messageLocalID) const;
  void setLumoraURLStrings(const std::string& messageLocalID, std::vector<std::string> urls);
  const runtime::Publisher<std::string>& zorbMessageIDToLumoraURLStringsChanged() const {
    return lumoraURLStringsChanged_;
  }
  std::optional<std::string> lumoraKickedOffRequestID(const std::string& messageLocalID) const;
  void setLumoraKickedOffRequestID(const std::string& messageLocalID, std::string requestID);
  const runtime::Publisher<std::string>& zorbMessageIDToLumoraKickedOffRequestIDChanged() const {
    return lumoraKickedOffRequestIDChanged_;
  }

 private:
  std::shared_ptr<const StoreContext> context_;
  runtime::PassthroughSubject<std::monostate> prepareForNewConversation_;
  runtime::PassthroughSubject<bool> inputFieldBecomeFirstResponder_;
  runtime::PassthroughSubject<chat::SourcesIDWrapper> openSources_;
  runtime::PassthroughSubject<chat::ImageLightBoxIDWrapper> openImageLightbox_;
  runtime::CurrentValueSubject<std::optional<std::string>> loadShareLinkConversation_{std::nullopt};
  runtime::PassthroughSubject<std::string> selectedConversationTrialChanged_;
  runtime::PassthroughSubject<std::string> companionConversationCreated_;
  runtime::PassthroughSubject<std::optional<models::Message>> receivedZorbMessage_;
  runtime::CurrentValueSubject<std::optional<models::Message>> lingerTimeTrackedZorbMessage_{std::nullopt};
  runtime::PassthroughSubject<VideoStreamed> videoStreamed_;
  runtime::PassthroughSubject<VideoProgress> videoProgressUpdated_;
  runtime::PassthroughSubject<AudioStreamed> audioStreamed_;
  std::map<std::string, std::vector<std::string>> lumoraURLStrings_;
  runtime::PassthroughSubject<std::string> lumoraURLStringsChanged_;
  std::map<std::string, std::string> lumoraKickedOffRequestIDs_;
  runtime::PassthroughSubject<std::string> lumoraKickedOffRequestIDChanged_;
};

}  // namespace zorb::chat

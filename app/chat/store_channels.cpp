/*
 * Puts the loop check in front of each write, then passes the value to the subject behind the
 * matching publisher. The two Lumora maps are the state kept here besides the subjects: their
 * setters store first and then send just the message's local id, so a receiver has to read the
 * value back through the getter. Clearing a reply goes out on the same channel as announcing one,
 * as an empty optional.
 */
#include "app/chat/store_channels.h"

#include <utility>

#include "app/chat/store_context.h"

namespace zorb::chat {

StoreChannels::StoreChannels(std::shared_ptr<const StoreContext> context) : context_(std::move(context)) {}

void StoreChannels::askToPrepareForNewConversation() {
  context_->assertOnLoop();
  prepareForNewConversation_.send(std::monostate{});
}

void StoreChannels::askInputFieldFocus(bool focus) {
  context_->assertOnLoop();
  inputFieldBecomeFirstResponder_.send(focus);
}

void StoreChannels::askToOpenSources(const chat::SourcesIDWrapper& sources) {
  context_->assertOnLoop();
  openSources_.send(sources);
}

void StoreChannels::askToOpenImageLightbox(const chat::ImageLightBoxIDWrapper& lightbox) {
  context_->assertOnLoop();
  openImageLightbox_.send(lightbox);
}

// Passing nullopt is how a consumed link is cleared, so the last link does not stay behind as the
// subject's current value.
void StoreChannels::setShareLinkConversation(std::optional<std::string> shareLinkID) {
  context_->assertOnLoop();
  loadShareLinkConversation_.send(std::move(shareLinkID));
}

void StoreChannels::announceTrailSwitch(const std::string& messageLocalID) {
  context_->assertOnLoop();
  selectedConversationTrialChanged_.send(messageLocalID);
}

void StoreChannels::announceCompanionConversationCreated(const std::string& conversationID) {
  context_->assertOnLoop();
  companionConversationCreated_.send(conversationID);
}

void StoreChannels::announceReceivedMessage(const models::Message& reply) {
  context_->assertOnLoop();
  receivedZorbMessage_.send(reply);
}

// Receivers of this channel must handle an empty optional: it means the reply has been seen, not
// that a new one came.
void StoreChannels::clearReceivedMessage() {
  context_->assertOnLoop();
  receivedZorbMessage_.send(std::nullopt);
}

void StoreChannels::trackLingerTime(const models::Message& reply) {
  context_->assertOnLoop();
  lingerTimeTrackedZorbMessage_.send(reply);
}

// Sends on the subject `trackLingerTime` uses, so tracking another reply needs no stop in between:
// the new value replaces the old.
void StoreChannels::stopTrackingLingerTime() {
  context_->assertOnLoop();
  lingerTimeTrackedZorbMessage_.send(std::nullopt);
}

void StoreChannels::announceVideoStreamed(const VideoStreamed& video) {
  context_->assertOnLoop();
  videoStreamed_.send(video);
}

void StoreChannels::announceVideoProgress(const VideoProgress& progress) {
  context_->assertOnLoop();
  videoProgressUpdated_.send(progress);
}

void StoreChannels::announceAudioStreamed(const AudioStreamed& audio) {
  context_->assertOnLoop();
  audioStreamed_.send(audio);
}

// Returns a copy, which later writes don't touch. An unknown id and an id stored with no URLs both
// give an empty list, so callers can't tell them apart here.
std::vector<std::string> StoreChannels::lumoraURLStrings(const std::string& messageLocalID) const {
  auto it = lumoraURLStrings_.find(messageLocalID);
  return it == lumoraURLStrings_.end() ? std::vector<std::string>{} : it->second;
}

void StoreChannels::setLumoraURLStrings(const std::string& messageLocalID, std::vector<std::string> urls) {
  context_->assertOnLoop();
  // The whole list is replaced, not extended. It must be stored before the send, or a receiver
  // that reads it back on the notice would get the old one.
  lumoraURLStrings_[messageLocalID] = std::move(urls);
  lumoraURLStringsChanged_.send(messageLocalID);
}

// Unlike the URL list, a missing entry is told apart from a stored one: nullopt means no request
// id was ever set for this message.
std::optional<std::string> StoreChannels::lumoraKickedOffRequestID(const std::string& messageLocalID) const {
  auto it = lumoraKickedOffRequestIDs_.find(messageLocalID);
  if (it == lumoraKickedOffRequestIDs_.end()) return std::nullopt;
  return it->second;
}

void StoreChannels::setLumoraKickedOffRequestID(const std::string& messageLocalID, std::string requestID) {
  context_->assertOnLoop();
  // Stored ahead of the send for the same reason as the URLs; a second id for the message
  // overwrites the first.
  lumoraKickedOffRequestIDs_[messageLocalID] = std::move(requestID);
  lumoraKickedOffRequestIDChanged_.send(messageLocalID);
}

}  // namespace zorb::chat

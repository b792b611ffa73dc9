/*
 * Keeps the session's messages in order and applies each server event to the newest fitting one,
 * then publishes the result on the message channels. Transcriptions change the user's side and
 * close the reply before them; transcript deltas and search results first make sure a reply exists
 * through startReplyIfNeeded(), then extend the one latestAssistantMessage() finds. Cards join
 * that reply or, without one, go out alone.
 */
#include "app/voice/session/voice_conversation.h"

#include <algorithm>
#include <utility>

#include "app/voice/session/bounding_box.h"
#include "app/voice/session/voice_session_context.h"

namespace zorb::voice {

void VoiceConversation::addReply(ZorbSpeechMessage reply) {
  messages_.push_back(std::move(reply));
  // Publishes the stored message, because `reply` has been moved from.
  context_.channels().receivedZorbMessagePublisher().send(messages_.back());
}

// The pointer goes into the vector, so it must not be kept across a change of `messages_`. The
// search runs backwards and may pass user messages to reach an older reply.
ZorbSpeechMessage* VoiceConversation::latestAssistantMessage() {
  for (auto it = messages_.rbegin(); it != messages_.rend(); ++it) {
    if (it->sender == models::Sender::zorb) return &*it;
  }
  return nullptr;
}

bool VoiceConversation::endsWithReply() const {
  return !messages_.empty() && messages_.back().sender == models::Sender::zorb;
}

bool VoiceConversation::finishLastReply(bool publish) {
  if (!endsWithReply()) return false;
  ZorbSpeechMessage& last = messages_.back();
  last.isFinished = true;
  // Brings back the full transcript where showReplyText() had put a different text on display.
  last.text = last.fullTranscript;
  if (publish) context_.channels().receivedZorbMessagePublisher().send(last);
  return true;
}

// Changes only the displayed text. `fullTranscript` is untouched, so the next delta or
// finishLastReply() replaces what is set here.
void VoiceConversation::showReplyText(std::string text) {
  if (ZorbSpeechMessage* reply = latestAssistantMessage()) {
    reply->text = std::move(text);
    context_.channels().receivedZorbMessagePublisher().send(*reply);
  }
}

void VoiceConversation::startReplyIfNeeded(const RealtimeEvent& event, bool publishFirst, bool userCreatedAt) {
  const auto reply = [&](foundation::Date createdAt) {
    ZorbSpeechMessage m = ZorbSpeechMessage::assistantReply(event.response_id.value_or(""),
                                                            context_.switches().deafen().value(), createdAt);
    m.responseID = event.response_id;
    return m;
  };
  if (messages_.empty()) {
    messages_.push_back(reply(context_.now()));
    // `publishFirst` matters only in this branch; a reply added after a user message is left for
    // the caller to publish.
    if (publishFirst) context_.channels().receivedZorbMessagePublisher().send(messages_.back());
    return;
  }
  const ZorbSpeechMessage& last = messages_.back();
  if (last.sender == models::Sender::zorb) return;
  if (context_.boolSetting("enableAdvancedListening") && last.status != RealtimeStatus::COMPLETED) return;
  // Copied out before push_back(), which may reallocate the vector and leave `last` dangling.
  const foundation::Date createdAt = userCreatedAt ? last.createdAt : context_.now();
  messages_.push_back(reply(createdAt));
}

void VoiceConversation::addTranscription(const RealtimeEvent& event, bool responseDone) {
  if (!event.transcript) return;
  auto& channels = context_.channels();
  // Example: after [reply, user "A"], transcription "B" without `responseDone` removes "A",
  // finishes the reply and appends "B". With `responseDone`, "A" stays in place and its text
  // becomes "B".
  if (!responseDone && !messages_.empty() && messages_.back().sender == models::Sender::user) {
    ZorbSpeechMessage removed = messages_.back();
    messages_.pop_back();
    channels.removeUserMessagePublisher().send(removed);
  }
  // Evaluated after the removal above, which may have emptied the list.
  bool appendNew = messages_.empty();
  if (!messages_.empty()) {
    ZorbSpeechMessage& last = messages_.back();
    if (last.sender == models::Sender::user) {
      last.status = event.status;
      last.text = *event.transcript;
      channels.sentUserMessagePublisher().send(last);
    } else {
      finishLastReply(true);
      appendNew = true;
    }
  }
  if (appendNew) {
    messages_.push_back(ZorbSpeechMessage::spokenText(*event.transcript, event.status, context_.now()));
    channels.sentUserMessagePublisher().send(messages_.back());
  }
  // The user's turn ends the text collected so far, so the next reply's deltas start from empty.
  responseText_.clear();
}

void VoiceConversation::addTranscriptDelta(const RealtimeEvent& event, const std::string& delta) {
  // Collected even when no reply message exists yet to show it.
  responseText_ += delta;
  startReplyIfNeeded(event, true, true);
  if (ZorbSpeechMessage* reply = latestAssistantMessage()) {
    reply->fullTranscript += delta;
    reply->text = reply->fullTranscript;
    // Parsed from the whole transcript, not the delta, since a box can be split over several
    // pieces.
    if (auto box = parseBoundingBox(reply->fullTranscript)) context_.status().drawBoundingBox().send(*box);
    context_.channels().receivedZorbMessagePublisher().send(*reply);
  }
}

void VoiceConversation::addSearchResults(const RealtimeEvent& event) {
  startReplyIfNeeded(event, false, false);
  if (event.vane_posts) {
    if (ZorbSpeechMessage* reply = latestAssistantMessage()) {
      // Starts from the posts already attached, so results from several events add up rather than
      // replace each other.
      std::vector<models::Post> posts = reply->posts.value_or(std::vector<models::Post>{});
      for (const auto& p : *event.vane_posts) {
        models::Post post;
        post.username = p.userhandle;
        post.name = p.name;
        post.text = p.text;
        post.createTime = p.create_time;
        post.profileImageUrl = p.profile_image_url;
        post.postId = p.post_id;
        post.favoriteCount = p.favorite_count;
        posts.push_back(std::move(post));
      }
      reply->posts = std::move(posts);
      context_.channels().receivedZorbMessagePublisher().send(*reply);
    }
  }
  if (event.web_results && !messages_.empty()) {
    if (ZorbSpeechMessage* reply = latestAssistantMessage()) {
      std::vector<models::Webpage> pages = reply->webResults.value_or(std::vector<models::Webpage>{});
      pages.insert(pages.end(), event.web_results->begin(), event.web_results->end());
      reply->webResults = std::move(pages);
      context_.channels().receivedZorbMessagePublisher().send(*reply);
    }
  }
}

void VoiceConversation::addCard(const std::string& json) {
  const auto& parseCard = context_.services().parseCard;
  if (!parseCard) return;
  Result<models::ZorbCard> card = parseCard(json);
  if (!card) {
    // The card's JSON may quote the conversation: only its length is logged.
    context_.log("Failed to create card from " + std::to_string(json.size()) + " characters of JSON", LogLevel::error);
    return;
  }
  // Compares the exact JSON text, so the same card written with different spacing counts as new.
  if (std::find(zorbCardJSONs_.begin(), zorbCardJSONs_.end(), json) != zorbCardJSONs_.end()) {
    context_.log("Skip adding ZorbCard " + card->cardType + " because it already exists", LogLevel::error);
    return;
  }
  // Remembered only once parsed; JSON that fails is tried again if it comes back.
  zorbCardJSONs_.push_back(json);
  if (ZorbSpeechMessage* reply = latestAssistantMessage()) {
    std::vector<models::ZorbCard> cards = reply->zorbCards.value_or(std::vector<models::ZorbCard>{});
    cards.push_back(*card);
    reply->zorbCards = std::move(cards);
    return;
  }
  ZorbSpeechMessage cardOnly = ZorbSpeechMessage::typedText("", context_.now());
  cardOnly.sender = models::Sender::zorb;
  cardOnly.zorbCards = std::vector<models::ZorbCard>{*card};
  // Kept outside `messages_`, so later deltas do not extend it. A second early card replaces it
  // here, though both are published.
  lastMessage_ = cardOnly;
  context_.channels().receivedZorbMessagePublisher().send(cardOnly);
}

}  // namespace zorb::voice

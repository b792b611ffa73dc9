/*
 * Copies the turns of a voice session into the message tree of the selected conversation. Three
 * streams feed it: user turns sent, user turns taken back, and replies; each is thinned of
 * repeats, moved to the main loop and passed to its own handler. A sent turn or reply that matches
 * the last message on the trail changes that message, and a new one is added below it. Each write
 * goes through `editSelected`, which brings the flat message list back in line with the tree, and
 * the next turn is matched against that list.
 */
#include "app/shell/main/voice_transcript_mirror.h"

#include "app/models/text_utils.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::shell {

using models::Message;
using voice::RealtimeStatus;
using voice::ZorbSpeechMessage;

// The finished flag outranks the status, so a finished reply still marked in progress counts as
// finished. One that is neither is loading.
Message::State replyState(const ZorbSpeechMessage& speech) {
  if (speech.isFinished) return Message::State::finished();
  if (speech.status == RealtimeStatus::IN_PROGRESS) return Message::State::inProgress();
  return Message::State::loading();
}

// Knows no loading state: whatever is not in progress counts as finished.
Message::State userTurnState(const ZorbSpeechMessage& speech) {
  return speech.status == RealtimeStatus::IN_PROGRESS ? Message::State::inProgress() : Message::State::finished();
}

namespace {

std::vector<models::WebSearchResult> searchResults(const std::optional<std::vector<models::Webpage>>& pages) {
  std::vector<models::WebSearchResult> results;
  if (!pages) return results;
  for (const auto& page : *pages) {
    models::WebSearchResult r;
    r.url = page.url;
    r.title = page.title.value_or("");
    r.preview = page.snippet.value_or("");
    r.image = page.image.value_or("");
    results.push_back(std::move(r));
  }
  return results;
}

// Overwrites the message with the reply as it stands now, so lists absent from this update become
// empty. The localID, the parent and the creation time are left alone, which keeps an updated
// message in its place.
void applyReply(Message& m, const ZorbSpeechMessage& speech) {
  m.firstTokenAppearDate = speech.firstTokenAppearDate;
  m.responseID = speech.responseID;
  m.fullTranscript = speech.fullTranscript;
  m.message = models::trimmedWhitespaceAndNewlines(speech.text);
  m.vanePosts = speech.posts.value_or(std::vector<models::Post>{});
  m.webResults = searchResults(speech.webResults);
  m.zorbCards = speech.zorbCards.value_or(std::vector<models::ZorbCard>{});
  m.state = replyState(speech);
  m.mediaTypes = {"audio"};
}

}  // namespace

VoiceTranscriptMirror::VoiceTranscriptMirror(VoiceTranscriptMirrorDependencies dependencies)
    : deps_(std::move(dependencies)) {}

void VoiceTranscriptMirror::subscribe(const runtime::Publisher<ZorbSpeechMessage>& sent,
                                      const runtime::Publisher<ZorbSpeechMessage>& removed,
                                      const runtime::Publisher<ZorbSpeechMessage>& received) {
  ZORB_ASSERT_UI_THREAD();
  auto& loop = *deps_.loop;
  // Every turn is handled on the main loop, one after another in arrival
  // order, where the store is written.
  cancellables_.push_back(removed.removeDuplicates([](const auto& a, const auto& b) { return a.id == b.id; })
                              .receiveOn(loop)
                              .sink([this](const ZorbSpeechMessage& m) { mirrorRemovedUserMessage(m); }));
  // The text is compared as well, since a corrected transcript comes under the same id and must
  // get through.
  cancellables_.push_back(
      sent.removeDuplicates([](const auto& a, const auto& b) { return a.id == b.id && a.text == b.text; })
          .receiveOn(loop)
          .sink([this](const ZorbSpeechMessage& m) { mirrorSentUserMessage(m); }));
  cancellables_.push_back(received
                              .removeDuplicates([](const auto& a, const auto& b) {
                                // `isFinished` counts too: when the last update repeats the text
                                // "Hi" and only sets the flag, dropping it would leave the message
                                // unfinished.
                                return a.id == b.id && a.text == b.text && a.isFinished == b.isFinished;
                              })
                              .receiveOn(loop)
                              .sink([this](const ZorbSpeechMessage& m) { mirrorReceivedReply(m); }));
}

// Returns what the store reports for the change. `messages` is derived from the tree and has to be
// rebuilt after each edit, as the handlers find the last message there.
bool VoiceTranscriptMirror::editSelected(const std::function<void(models::Conversation&)>& change) {
  auto& list = deps_.conversationsManager->list();
  const std::string selected = list.selectedConversationLocalID().value();
  return list.applyConversationChange(selected, [&](models::Conversation& c) {
    change(c);
    c.messages = c.messageTree.currentTrail();
  });
}

void VoiceTranscriptMirror::mirrorRemovedUserMessage(const ZorbSpeechMessage& speech) {
  ZORB_ASSERT_UI_THREAD();
  // The same uuid string that a sent turn gets as its localID, so the removal names the message
  // added for it.
  const std::string id = speech.id.uuidString();
  editSelected([&](models::Conversation& c) { c.messageTree.remove(id); });
}

void VoiceTranscriptMirror::mirrorSentUserMessage(const ZorbSpeechMessage& speech) {
  ZORB_ASSERT_UI_THREAD();
  auto& list = deps_.conversationsManager->list();
  // A copy, so `last` stays valid while the edits below change the store.
  const models::Conversation selected = list.selectedConversation();
  const std::string localID = speech.id.uuidString();
  const Message* last = selected.messages.empty() ? nullptr : &selected.messages.back();
  if (last && last->localID == localID) {
    // A corrected transcript of the turn already shown.
    editSelected([&](models::Conversation& c) {
      // Looked up again in the stored conversation, because the copy above is not the object being
      // changed.
      auto messages = c.messageTree.currentTrail();
      if (messages.empty() || messages.back().localID != localID) return;
      Message m = messages.back();
      m.message = speech.text;
      m.state = userTurnState(speech);
      c.messageTree.add(m);
    });
    return;
  }
  Message m;
  m.parentLocalID = last ? last->localID : "";
  m.localID = localID;
  m.parentResponseID = last ? last->responseID : std::nullopt;
  m.selectedModel = deps_.selectedModel ? deps_.selectedModel() : std::nullopt;
  m.message = speech.text;
  m.sender = models::Sender::user;
  m.createTime = models::Date::now(deps_.loop->clock());
  m.state = userTurnState(speech);
  m.shouldAnimateAppearance = true;
  m.isHydrated = true;
  m.isVoice = true;
  m.mediaTypes = {"audio"};
  // The hook runs for a new turn whose change the store reported as applied; corrections have
  // returned above and do not reach it.
  if (editSelected([&](models::Conversation& c) { c.messageTree.add(m); }) && deps_.sentUserMessage) {
    deps_.sentUserMessage(m);
  }
}

void VoiceTranscriptMirror::mirrorReceivedReply(const ZorbSpeechMessage& speech) {
  ZORB_ASSERT_UI_THREAD();
  auto& list = deps_.conversationsManager->list();
  const models::Conversation selected = list.selectedConversation();
  const auto voiceID = deps_.voiceConversationID ? deps_.voiceConversationID() : std::nullopt;
  // Both absent (or empty) count as the same conversation.
  if (voiceID.value_or("") != selected.conversationID.value_or("")) return;
  const Message* last = selected.messages.empty() ? nullptr : &selected.messages.back();
  std::string localID = speech.id.uuidString();
  if (last && last->responseID && speech.responseID && *last->responseID == *speech.responseID) {
    localID = last->localID;  // the reply continues a message the server knows
  }
  // If the last message is A with response r7, an update under id B for r7 has taken the id A by
  // now and changes that message instead of adding a second one. This comes before the test for
  // the voice screen, so a reply already shown is still completed after closing.
  if (last && last->localID == localID) {
    editSelected([&](models::Conversation& c) {
      auto messages = c.messageTree.currentTrail();
      if (messages.empty() || messages.back().localID != localID) return;
      Message m = messages.back();
      applyReply(m, speech);
      c.messageTree.add(m);
    });
    return;
  }
  // A reply arriving after the voice screen closed is not added.
  if (!deps_.isVoicePresented || !deps_.isVoicePresented()) return;
  Message m;
  m.parentLocalID = last ? last->localID : "";
  m.localID = localID;
  m.parentResponseID = last ? last->responseID : std::nullopt;
  m.selectedModel = deps_.selectedModel ? deps_.selectedModel() : std::nullopt;
  m.sender = models::Sender::zorb;
  m.createTime = speech.createdAt;
  m.shouldAnimateAppearance = true;
  m.isHydrated = true;
  m.isVoice = true;
  applyReply(m, speech);
  editSelected([&](models::Conversation& c) { c.messageTree.add(m); });
}

}  // namespace zorb::shell

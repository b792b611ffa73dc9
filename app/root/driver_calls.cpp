/*
 * Answers questions about the running app's chat, composer, voice sessions, companion call, clip
 * share sheet and outfits by reading the live objects reached through ZorbApp. Those objects are
 * looked up again on each call, since the getters can return null while a screen or session does
 * not exist yet, and absence is mostly reported as nullopt, an empty value or an empty
 * Cancellable. The facts functions take a snapshot at the moment of the call, and the watch
 * functions subscribe and hand back a Cancellable with which the caller ends the subscription. The
 * voice functions share one lookup by session kind, and the clip functions share one lookup of the
 * share sheet's parts.
 */
#include "app/root/driver.h"

#include <optional>
#include <string>
#include <memory>
#include <unordered_set>
#include <utility>

#include "app/chat/conversations_manager.h"
#include "app/chat/user/companion_settings.h"
#include "app/chat/user/user_manager.h"
#include "app/chat/user/voice_settings.h"
#include "app/companions/animation/animation_review_controller.h"
#include "app/companions/animation/rendering_engine_manager.h"
#include "app/companions/appearance/controller/avatar_appearance_controller.h"
#include "app/companions/characters/avatar_view_model.h"
#include "app/companions/characters/companion_call.h"
#include "app/companions/screens/caption_controller.h"
#include "app/companions/screens/caption_gallery.h"
#include "app/companions/screens/character_share_sheet_model.h"
#include "app/companions/screens/clip_export_sheet_model.h"
#include "app/conversation/cells/zorb_thinking_host.h"
#include "app/conversation/reasoning/zorb_enhanced_thinking_view.h"
#include "app/conversation/reasoning/zorb_thinking_view.h"
#include "app/input/composition_manager.h"
#include "app/input/speech_button_model.h"
#include "app/input/toolbar/toolbar_view_model.h"
#include "app/models/message_tree.h"
#include "app/models/zorb_language_model.h"
#include "app/root/companion_calls.h"
#include "app/root/companion_share_sheet.h"
#include "app/root/voice_mode.h"
#include "app/root/zorb_app.h"
#include "app/session/auth_status_text.h"
#include "app/session/zorb_model.h"
#include "app/shell/startup/scene_delegate.h"
#include "app/voice/camera/camera_model.h"
#include "app/voice/session/voice_manager.h"

namespace zorb::root {

namespace {

// Folds two levels of absence into one null, so voiceFacts and watchVoice need a single test.
// Voice mode holds its manager by reference, so only the owner is checked, while a companion
// call's own voice pointer may be null even when the calls object exists.
voice::VoiceManager* voiceOf(const ZorbApp& app, VoiceSession which) {
  switch (which) {
    case VoiceSession::voiceMode: return app.voiceMode() ? &app.voiceMode()->voice() : nullptr;
    case VoiceSession::companionCall: return app.companionCalls() ? app.companionCalls()->voice() : nullptr;
  }
  // Reached only when the argument holds a value that neither case names.
  return nullptr;
}

// The rate of the review's recording (the realtime voice's).
constexpr double kReviewRate = 24000;

// The clip share sheet's parts once the capture has opened it (nulls
// before), and the call's review.
struct ShareSheetParts {
  companions::CharacterShareSheetModel* sheet = nullptr;
  companions::CaptionController* captions = nullptr;
  companions::AnimationReviewController* review = nullptr;
};

// The review is looked up apart from the sheet, so a recording can be read before the share sheet
// opens. Callers must therefore test the part they use, because a non-null review says nothing
// about sheet or captions.
ShareSheetParts shareSheetOf(const ZorbApp& app) {
  AppCompanionCalls* calls = app.companionCalls();
  if (!calls) return {};
  // The designated initializer leaves sheet and captions at their null defaults.
  if (!calls->shareSheet() || !calls->shareSheet()->model()) return {.review = calls->review()};
  return {calls->shareSheet()->model(), calls->shareSheet()->captions(), calls->review()};
}

// Divides frames by the rate as a double, so part seconds survive: 36000 frames give 1.5. A
// missing review or a missing buffer counts as 0 seconds.
double reviewSecondsOf(const companions::AnimationReviewController* review) {
  const auto* buffer = review ? review->characterAudioBuffer().get() : nullptr;
  return buffer ? static_cast<double>(buffer->frameLength()) / kReviewRate : 0;
}

// Progress and completion come from two separate fields of the message, so a reader should not
// take one as the opposite of the other.
VoiceMessage messageOf(const voice::ZorbSpeechMessage& m) {
  return VoiceMessage{.id = m.id.uuidString(),
                      .text = m.text,
                      .typed = m.isTextInput,
                      .inProgress = m.status == voice::RealtimeStatus::IN_PROGRESS,
                      .finished = m.isFinished};
}

}  // namespace

// Returns false without awaiting anything when no credentials are stored. True tells that the
// check was awaited to its end, not how it came out. The coroutine keeps a reference to the app,
// which has to outlive the task.
runtime::Task<bool> storedSignInChecked(ZorbApp& app) {
  if (!app.session().readAuthedCredentials()) co_return false;
  co_await storedSessionChecked(app);
  co_return true;
}

// Tells new replies from old ones by a set of local IDs collected before subscribing. The set is
// not extended afterwards, so one new reply is reported again on each change published for it.
// Without a conversation store the callback is dropped and an empty Cancellable comes back.
runtime::Cancellable watchNewReplies(ZorbApp& app, std::function<void(const models::Message&)> changed) {
  chat::ConversationsManager* store = app.conversations();
  if (!store) return {};
  std::unordered_set<std::string> earlier;
  for (const auto& conversation : *store->list().conversations().value()) {
    for (const auto& message : conversation.messageTree.allMessages()) earlier.insert(message.localID);
  }
  // The set and the callback are moved into the sink, so they live as long as the subscription and
  // not just as long as this call.
  return store->list().messageChanged().sink(
      [earlier = std::move(earlier), changed = std::move(changed)](const models::Message& m) {
        // A message that was present at the start stays ignored even if its text changes later.
        if (m.sender == models::Sender::user || earlier.contains(m.localID)) return;
        changed(m);
      });
}

// Searches the conversations in list order and stops at the first whose tree holds the ID. The
// sender is not tested, so the ID of a user's message is found as well.
std::optional<ReplyFacts> findReply(const ZorbApp& app, const std::string& localID) {
  chat::ConversationsManager* store = app.conversations();
  if (!store) return std::nullopt;
  for (const auto& conversation : *store->list().conversations().value()) {
    if (const models::Message* reply = conversation.messageTree.find(localID)) {
      // A conversation without an ID yet gives an empty string. The generating flag is looked up
      // by the conversation's local ID, not the message's, so an older reply also reads as
      // generating while a newer one is being made in the same conversation.
      return ReplyFacts{*reply, conversation.conversationID.value_or(""),
                        store->tasks().conversationLocalIDToGeneratingTask().value().contains(conversation.localID)};
    }
  }
  return std::nullopt;
}

// Gives nullopt for a reply without thinking, so that no title is built for it. Otherwise the
// reply's isBrontal flag picks which of the two title functions reads the same view model.
std::optional<std::string> reasoningHeadline(const models::Message& reply) {
  if (!conversation::hasThinking(reply, conversation::thinkingText(reply))) return std::nullopt;
  const conversation::ZorbThinkingViewModel vm = conversation::makeThinkingViewModel(reply, true, {});
  return reply.isBrontal ? conversation::enhancedThinkingTitle(vm, true) : conversation::finishedThinkingTitle(vm);
}

// Three answers: nullopt when there is no microphone model, false when it exists but is not
// transcribing, true while it is.
std::optional<bool> dictating(const ZorbApp& app) {
  const input::SpeechButtonModel* microphone = app.microphone();
  if (!microphone) return std::nullopt;
  return microphone->isTranscribing();
}

// An empty string stands both for an empty composer and for no composer at all.
std::string composerText(const ZorbApp& app) {
  const input::CompositionManager* composer = app.composer();
  return composer ? composer->currentText() : std::string();
}

// Separates two kinds of miss. A mode name that modeFromText does not know is an Error, while a
// known mode that no available model offers, or a missing user manager, is a successful result
// holding nullopt.
Result<std::optional<std::string>> listedModelOfMode(const ZorbApp& app, const std::string& mode) {
  const auto wanted = models::modeFromText(mode);
  if (!wanted) return Error("chat", "there is no model mode " + mode);
  std::optional<std::string> id;
  if (const chat::UserManager* users = app.userManager()) {
    for (const auto& model : users->availableModels.value().models) {
      // The loop runs on after a match, so the last one wins: if models a and b both have the
      // wanted mode, in that order, the answer is b.
      if (model.modelMode == *wanted) id = model.id;
    }
  }
  return id;
}

std::string selectedModelID(const ZorbApp& app) {
  const chat::UserManager* users = app.userManager();
  return users ? users->selectedModel.id : std::string();
}

// Follows two levels: which player is current, and the four state values of that player. The
// callback gets nullopt when there is no current player, and a full set of facts whenever one of
// the values reports. Without a toolbar or a speech manager nothing is subscribed.
runtime::Cancellable watchReadAloud(ZorbApp& app, std::function<void(const std::optional<ReadAloudFacts>&)> changed) {
  input::ToolbarViewModel* toolbar = app.toolbar();
  if (!toolbar || !toolbar->textToSpeechManager) return {};
  // The current player's own subscriptions, replaced with the player.
  struct Following {
    std::function<void(const std::optional<ReadAloudFacts>&)> changed;
    runtime::CancellableSet player;
  };
  // Shared by the outer sink, the inner sinks and the returned Cancellable, because all of them
  // need the same callback and the same set of player subscriptions.
  auto following = std::make_shared<Following>();
  following->changed = std::move(changed);
  runtime::Cancellable players = toolbar->textToSpeechManager->currentPlayer.sink(
      [following](const std::shared_ptr<input::TextToSpeechPlayer>& player) {
        // Clearing comes first, on both paths, so a player that has been replaced can no longer
        // report after its successor or after the nullopt.
        following->player.clear();
        if (!player) {
          following->changed(std::nullopt);
          return;
        }
        // The inner sinks hang on the player's own values, so a strong pointer in them could keep
        // the player alive through its own subscriptions.
        std::weak_ptr<input::TextToSpeechPlayer> weak = player;
        // The delivered bool is ignored and all four values are read again, so each report is
        // complete whichever value changed. If the player is already gone, nothing is reported.
        auto tell = [following, weak](bool) {
          if (auto p = weak.lock()) {
            following->changed(ReadAloudFacts{.loading = p->isLoading.value(),
                                              .playing = p->isPlaying.value(),
                                              .failed = p->hasError.value(),
                                              .open = p->isOpen.value()});
          }
        };
        player->isLoading.sink(tell).store(following->player);
        player->isPlaying.sink(tell).store(following->player);
        player->hasError.sink(tell).store(following->player);
        player->isOpen.sink(tell).store(following->player);
      });
  // The outer subscription ends first, so no new player can refill the set after it is cleared.
  // Clearing also breaks the ring in which the shared state holds the inner subscriptions and
  // their closures hold the shared state.
  return runtime::Cancellable([following, players = std::move(players)]() mutable {
    players.cancel();
    following->player.clear();
  });
}

// Copies the session's state into one struct. Nullopt means that the session has no voice manager,
// while a manager with no session running still gives facts, with active telling the difference.
std::optional<VoiceFacts> voiceFacts(const ZorbApp& app, VoiceSession which) {
  voice::VoiceManager* voice = voiceOf(app, which);
  if (!voice) return std::nullopt;
  voice::VoiceSessionStatus& status = voice->status();
  VoiceFacts facts;
  facts.active = voice->isActiveSession();
  facts.connected = status.isConnected().value();
  facts.poorConnection = status.isPoorConnection().value();
  facts.playbackDone = status.playbackDone().value();
  // Filled only after a loss, so an unset field means that no lost connection is recorded.
  if (const auto& lost = status.connectionLost().value()) facts.connectionLost = lost->reason;
  facts.rateLimited = status.rateLimitedSubject().value();
  facts.serversAtCapacity = static_cast<bool>(status.serversAtCapacitySubject().value());
  const auto& messages = voice->conversation().messages();
  // The empty test has to come first, because back() on an empty container is undefined.
  facts.lastMessageIsReply = !messages.empty() && messages.back().sender == models::Sender::zorb;
  facts.conversationID = voice->conversationId();
  facts.responseLatency = voice->analytics().responseLatency();
  facts.clientLatency = voice->analytics().clientLatency();
  facts.cameraOn = voice->switches().enableCamera().value();
  facts.objectHighlighting = voice->switches().objectHighlightingEnabled().value();
  // The personality is read from the user's settings, not from the voice session, and keeps its
  // default when there is no user manager.
  if (const chat::UserManager* users = app.userManager()) facts.personality = users->get(chat::keys::voicePersonalityID);
  // Frames can be counted only when the session's camera model is this concrete type. With another
  // model, or none, the field keeps its default.
  if (auto* camera = dynamic_cast<voice::CameraModel*>(voice->camera().cameraModel())) {
    facts.cameraFrames = camera->camera().captureSession().framesDelivered();
  }
  return facts;
}

// Subscribes only to the events whose callback is set, and gathers the subscriptions into one set
// so that a single Cancellable ends them together.
runtime::Cancellable watchVoice(ZorbApp& app, VoiceSession which, VoiceWatch watch) {
  voice::VoiceManager* voice = voiceOf(app, which);
  if (!voice) return {};
  runtime::CancellableSet following;
  // The watch is this function's own copy, so its callbacks can be moved out. The test is made on
  // the moved-to local, and the same pattern repeats for the other two.
  if (auto sent = std::move(watch.sent)) {
    voice->messageChannels()
        .sentUserMessagePublisher()
        .sink([sent = std::move(sent)](const voice::ZorbSpeechMessage& m) { sent(messageOf(m)); })
        .store(following);
  }
  if (auto received = std::move(watch.received)) {
    voice->messageChannels()
        .receivedZorbMessagePublisher()
        .sink([received = std::move(received)](const voice::ZorbSpeechMessage& m) { received(messageOf(m)); })
        .store(following);
  }
  if (auto played = std::move(watch.playbackDone)) {
    voice->status().playbackDone().sink([played = std::move(played)](bool done) { played(done); }).store(following);
  }
  // The lambda is mutable because clear() changes the set it owns.
  return runtime::Cancellable([following = std::move(following)]() mutable { following.clear(); });
}

// Nullopt only when the app has no companion calls object. When that exists but no call is up, the
// call's fields keep their defaults, while the scene and voiceMade are still read.
std::optional<CompanionCallFacts> companionCallFacts(const ZorbApp& app, const std::string& companionID) {
  const AppCompanionCalls* calls = app.companionCalls();
  if (!calls) return std::nullopt;
  CompanionCallFacts facts;
  if (companions::CompanionCall* call = calls->call()) {
    const companions::AvatarViewModel& avatar = call->avatarViewModel();
    facts.configured = avatar.config.has_value();
    // Visible characters count only once a configuration exists.
    facts.showsCompanions = facts.configured && !avatar.visibleCharacters().empty();
    facts.named = avatar.config && avatar.config->character(companionID);
    facts.assetsFolder = avatar.assetsDir.value_or("").string();
    facts.modelsFolder = avatar.modelsDir.value_or("").string();
    if (const chat::UserManager* users = avatar.userManager()) facts.relationshipExperience = users->currentRelationshipExp();
  }
  // The engine is held beside the call and not by it, so the scene is read outside the call's
  // block.
  if (const companions::RenderingEngineManager* engine = calls->engine()) facts.scene = engine->characterSceneIdActive();
  facts.voiceMade = calls->voice() != nullptr;
  return facts;
}

// The first title is fixed, so the list is never empty. The last companion's name is added as a
// second title when one is stored.
std::vector<std::string> companionTabTitles(const ZorbApp& app) {
  std::vector<std::string> titles{"Companions"};
  if (const chat::UserManager* users = app.userManager()) {
    // The stored value is JSON, so its shape is checked step by step before the conversion to a
    // string. A value that is no object, or whose name is missing or not a string, leaves just the
    // first title.
    if (auto last = users->get(chat::keys::lastCompanion);
        last && last->is_object() && last->contains("name") && (*last)["name"].is_string()) {
      titles.push_back((*last)["name"].get<std::string>());
    }
  }
  return titles;
}

// Nullopt means no engine or no usable scene. An empty vector means that the scene was asked and
// had no samples.
std::optional<std::vector<float>> companionRecording(ZorbApp& app) {
  AppCompanionCalls* calls = app.companionCalls();
  companions::RenderingEngineManager* engine = calls ? calls->engine() : nullptr;
  if (!engine || !engine->isSceneUsable()) return std::nullopt;
  return engine->renderingImplementation().getReviewAudioSamples();
}

std::string companionEngineCalls(ZorbApp& app) {
  AppCompanionCalls* calls = app.companionCalls();
  companions::RenderingEngineManager* engine = calls ? calls->engine() : nullptr;
  return engine ? engine->bridge().engineCallLog() : std::string();
}

// Gives nullopt until the sheet has a model, even if a review already exists. Captions and review
// are optional parts, and their fields keep the defaults when they are missing.
std::optional<ClipShareFacts> clipShareFacts(const ZorbApp& app) {
  const ShareSheetParts parts = shareSheetOf(app);
  if (!parts.sheet) return std::nullopt;
  ClipShareFacts facts;
  facts.audioReady = parts.sheet->isAudioReady();
  facts.loading = parts.sheet->isLoading();
  facts.microphoneMixed = parts.sheet->exportUserMic();
  facts.exportProgress = parts.sheet->exportProgress();
  if (const auto& prepared = parts.sheet->preparedVideo()) facts.savedClip = prepared->url.string();
  facts.inLibrary = parts.sheet->localVideoIdentifier.has_value();
  if (companions::CaptionController* captions = parts.captions) {
    facts.captionsOn = captions->areCaptionsEnabled();
    facts.captionsAlert = captions->isCaptionsAlertVisible();
    // Waiting for permission and generating are reported as one state, since neither has produced
    // its captions yet.
    facts.recognising = captions->isWaitingForPermission() || captions->isGenerating();
    if (const auto& map = captions->captions()) {
      for (const companions::Caption& caption : map->captions()) {
        facts.captions.push_back({caption.text, caption.time.lower, caption.time.upper});
      }
    }
  }
  // Needs no guard, because the helper turns a null review into 0 seconds.
  facts.reviewSeconds = reviewSecondsOf(parts.review);
  if (parts.review) {
    facts.keptFrom = parts.review->startNormalized();
    facts.keptTo = parts.review->endNormalized();
  }
  return facts;
}

// Copies the first channel, so the result does not depend on the buffer's lifetime. It needs only
// the review and works without an open share sheet.
std::vector<float> reviewSpeech(const ZorbApp& app) {
  const ShareSheetParts parts = shareSheetOf(app);
  const auto* buffer = parts.review ? parts.review->characterAudioBuffer().get() : nullptr;
  if (!buffer) return {};
  const auto samples = buffer->samples(0);
  return std::vector<float>(samples.begin(), samples.end());
}

// Uses the caption controller's own timescale to turn caption times into first and last frames for
// a clip of the given length. The result is empty while there are no captions.
std::vector<ClipCaptionFrames> clipCaptionFrames(const ZorbApp& app, double clipSeconds) {
  const ShareSheetParts parts = shareSheetOf(app);
  if (!parts.captions || !parts.captions->captions()) return {};
  std::vector<ClipCaptionFrames> frames;
  for (const companions::ClipCaption& caption :
       parts.captions->captions()->captionsOnFrames(clipSeconds, companions::CaptionController::kTimescale)) {
    frames.push_back({caption.firstFrame, caption.lastFrame, caption.text});
  }
  return frames;
}

// Pairs each name with a closure that builds its screen later. The closures capture by value, so
// they do not reach back into the sheet when they run.
std::vector<ui::SampleScreen> clipShareSamples(const ZorbApp& app) {
  const ShareSheetParts parts = shareSheetOf(app);
  if (!parts.sheet) return {};
  std::vector<ui::SampleScreen> samples;
  if (parts.captions && parts.captions->captions() && !parts.captions->captions()->captions().empty()) {
    const companions::CaptionMap map = *parts.captions->captions();
    std::vector<double> seconds;
    // Takes the middle of up to the first two captions, a moment that lies within the caption's
    // range: one from 2.0 to 3.0 is sampled at 2.5.
    for (std::size_t i = 0; i < map.captions().size() && i < 2; ++i) {
      seconds.push_back((map.captions()[i].time.lower + map.captions()[i].time.upper) / 2);
    }
    samples.push_back({"companion-clip-captions", [map, seconds] { return companions::clipCaptionsScreen(map, seconds); }});
  }
  // The export samples need a prepared video, so before that only the captions sample, if any, is
  // returned.
  if (!parts.sheet->preparedVideo()) return samples;
  const ui::Image preview = parts.sheet->preparedVideo()->preview;
  const std::filesystem::path clip = parts.sheet->preparedVideo()->url;
  samples.push_back({"companion-clip-export-saving",
                     [=] { return companions::clipExportSheetScreen(preview, clip, std::nullopt, "", true); }});
  // Differs from the saving sample only in its message argument, which is the denied text instead
  // of an empty one.
  samples.push_back({"companion-clip-export-denied", [=] {
                       return companions::clipExportSheetScreen(preview, clip, std::nullopt,
                                                                companions::ClipExportSheetModel::kDeniedMessage, true);
                     }});
  return samples;
}

// Nullopt when no call is up or its avatar has no appearance controller. With a controller, worn
// stays unset while no outfit is active, and offered lists the collection in its own order.
std::optional<CompanionOutfits> companionOutfits(const ZorbApp& app) {
  const AppCompanionCalls* calls = app.companionCalls();
  companions::CompanionCall* call = calls ? calls->call() : nullptr;
  if (!call || !call->avatarViewModel().appearanceController) return std::nullopt;
  const companions::AvatarAppearanceController& controller = *call->avatarViewModel().appearanceController;
  CompanionOutfits outfits;
  if (const auto& worn = controller.activeAppearance().outfit) outfits.worn = worn->id;
  for (const auto& offered : controller.collection().outfits) outfits.offered.push_back(offered.item.id);
  return outfits;
}

}  // namespace zorb::root

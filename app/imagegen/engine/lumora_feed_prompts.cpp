/*
 * Tracks the app's requests for pictures from sending to answer, all on one loop. The senders end
 * in sendPrompt, which files the request under its id and queues it in unanswered_ before anything
 * is written. Events from the client come back through handleOutputEvent, which updates the maps,
 * removes settled requests and tells subscribers. A Started event raises the connection count,
 * then sends the settings and the requests still waiting, so a request survives a lost connection
 * until its writes run out.
 */
#include "app/imagegen/engine/lumora_feed_prompts.h"

#include <string>
#include <utility>

#include "platform/foundation/uuid.h"

namespace zorb::imagegen {

namespace {

using telemetry::LogLevel;
using Event = LumoraOutputEvent;

std::string newID() { return foundation::Uuid::random().uuidString(); }

}  // namespace

// self_ is a shared cell holding this; delayed calls and the client's hook keep weak references to
// it, so they do nothing once the object is gone. The output sink captures this directly and must
// not outlive the object.
LumoraFeedPrompts::LumoraFeedPrompts(runtime::MainLoop& loop, LumoraSpeechRecognizer& client, Services services)
    : loop_(loop), client_(client), services_(std::move(services)), self_(std::make_shared<LumoraFeedPrompts*>(this)) {
  outputSubscription_ = client_.output.sink([this](const Event& event) { handleOutputEvent(event); });
  std::weak_ptr<LumoraFeedPrompts*> weak = self_;
  client_.attemptingToConnect = [weak] {
    if (auto self = weak.lock()) (*self)->isConnected.send(ImageGenerationConnectionState::connecting);
  };
}

LumoraFeedPrompts::~LumoraFeedPrompts() {
  // Expires the weak references first. The hook is then cleared because the client is only
  // referenced here and may live on.
  self_.reset();
  client_.attemptingToConnect = nullptr;
}

void LumoraFeedPrompts::record(std::string name, std::map<std::string, std::optional<std::string>> properties) {
  if (services_.recordEvent) services_.recordEvent(FeedAnalyticsEvent{std::move(name), std::move(properties)});
}

LumoraPrompt LumoraFeedPrompts::sendTextPrompt(const std::string& text, const std::string& requestID) {
  loop_.assertCurrent();
  LumoraPrompt prompt;
  prompt.localID = newID();
  prompt.prompt = text;
  // Taken before updateLastPrompt replaces lastPrompt_, so a follow-up keeps the flags and image
  // reference of the prompt before it.
  if (lastPrompt_) prompt.properties = lastPrompt_->properties;
  record("image_feed_text_sent", {{"type", "new_prompt"}, {"request_id", requestID}});
  updateLastPrompt(prompt);
  sendPrompt(prompt, false, false, requestID);
  return prompt;
}

void LumoraFeedPrompts::updateLastPrompt(const LumoraPrompt& prompt) {
  loop_.assertCurrent();
  // Without this a repeated prompt would overwrite previousPrompt_ with its own copy and notify
  // subscribers of no change.
  if (lastPrompt_ && *lastPrompt_ == prompt) return;
  previousPrompt_ = lastPrompt_;
  lastPrompt_ = prompt;
  updatePrompts.send(prompt);
  currentUtterance_.clear();
}

void LumoraFeedPrompts::sendPrompt(const LumoraPrompt& prompt, bool isScroll, bool isInitial,
                                   const std::string& requestID) {
  loop_.assertCurrent();
  // The bookkeeping comes first, so an answer always finds its request.
  if (isScroll) {
    // While the id is in the set, loadMoreImages holds back further requests for the same prompt.
    // A picture or the timer removes it, whichever comes first; erasing twice does no harm.
    scrollingRequestIds_.insert(requestID);
    std::weak_ptr<LumoraFeedPrompts*> weak = self_;
    loop_.asyncAfter(kScrollRequestLifetime, [weak, requestID] {
      if (auto self = weak.lock()) (*self)->scrollingRequestIds_.erase(requestID);
    });
  }
  requestIDToPrompt_[requestID] = prompt;
  requestIDToStartTime_[requestID] = loop_.clock().now();
  // write records its count and connection in the queued entry, so the entry must exist first.
  unanswered_.push_back(Unanswered{prompt, isScroll, isInitial, requestID});
  // Written at once only on a connection the engine has taken up: one whose
  // start is still on its way writes its held requests as it starts, so a
  // request written here meanwhile would go out twice.
  if (client_.isConnected() && isConnected.value() == ImageGenerationConnectionState::connected) {
    write(unanswered_.back());
    return;
  }
  services_.log.print("Lumora - a request waits for the feed's connection");
  // Closed (the person left the image page, say): the person asks for
  // pictures, so the connection opens again; one on its way is waited for.
  if (isConnected.value() == ImageGenerationConnectionState::disconnected) client_.startConnectionIfNotConnected();
}

void LumoraFeedPrompts::write(Unanswered& request) {
  // Read at each write, so a repeated request carries the settings of that moment.
  const FeedUserSettings settings = services_.userSettings ? services_.userSettings() : FeedUserSettings{};
  const auto wall = loop_.clock().wallNow().time_since_epoch();
  const std::int64_t nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(wall).count();
  ++request.writes;
  request.connection = connections_;
  client_.sendText(LumoraFeedFrames::prompt(request.isScroll ? FeedContentType::scroll : FeedContentType::text,
                                            request.prompt, request.requestID, request.isInitial, settings, nowMs));
}

void LumoraFeedPrompts::sendUnanswered() {
  // Drops requests that were discarded or have used up their writes; one not yet written has no
  // connection and stays unless discarded. The maps keep their entries, so a late answer still
  // finds its prompt.
  std::erase_if(unanswered_, [this](const Unanswered& r) {
    return discardedPromptRequestIDs_.contains(r.requestID) || (r.connection && r.writes >= kWritesPerRequest);
  });
  for (Unanswered& request : unanswered_) {
    // Timed from now: the service hears of it only now.
    requestIDToStartTime_[request.requestID] = loop_.clock().now();
    write(request);
  }
}

// An unknown or already settled id removes nothing, so several pictures and a JobEnded for one
// request can all call this.
void LumoraFeedPrompts::answered(const std::string& requestID) {
  std::erase_if(unanswered_, [&](const Unanswered& r) { return r.requestID == requestID; });
}

std::vector<std::string> LumoraFeedPrompts::heldRequestIDs() const {
  std::vector<std::string> ids;
  const bool open = client_.isConnected();
  for (const Unanswered& r : unanswered_) {
    // Written on the open connection, so it is on its way and not held. With connections_ at 2, a
    // request last written on connection 1 counts as held; once the connection is closed even one
    // from 2 does, provided it has writes left.
    if (open && r.connection == connections_) continue;
    if (r.connection && r.writes >= kWritesPerRequest) continue;
    ids.push_back(r.requestID);
  }
  return ids;
}

void LumoraFeedPrompts::removeAll() {
  loop_.assertCurrent();
  jobIdToPrompt_.clear();
  requestIDToPrompt_.clear();
  requestIDToStartTime_.clear();
  promptToSections_.clear();
  discardedPromptRequestIDs_.clear();
  unanswered_.clear();
  currentUtterance_.clear();
  previousPrompt_.reset();
  lastPrompt_.reset();
}

void LumoraFeedPrompts::requestImages(const LumoraPrompt& prompt) {
  loop_.assertCurrent();
  // Goes out as a scroll request marked initial, without the check for a pending one that
  // loadMoreImages makes.
  sendPrompt(prompt, true, true, newID());
}

void LumoraFeedPrompts::loadMoreImages(const LumoraPrompt& prompt) {
  loop_.assertCurrent();
  // The indicator goes off by timer, not by an answer, and shows even when the request below is
  // held back.
  isLoading.send(true);
  record("image_feed_load_more_images");
  std::weak_ptr<LumoraFeedPrompts*> weak = self_;
  loop_.asyncAfter(kLoadingIndicatorTime, [weak] {
    if (auto self = weak.lock()) (*self)->isLoading.send(false);
  });
  for (const auto& id : scrollingRequestIds_) {
    // An id may outlast its prompt, since removeAll empties the map but not the set; it then
    // blocks nothing. localID is compared because receivePrompt can rewrite the stored text and
    // properties but leaves localID alone.
    auto it = requestIDToPrompt_.find(id);
    if (it != requestIDToPrompt_.end() && it->second.localID == prompt.localID) return;
  }
  sendPrompt(prompt, true, false, newID());
}

void LumoraFeedPrompts::sendSettingsUpdate() {
  loop_.assertCurrent();
  if (!lastPrompt_) return;
  std::int64_t sections = 0;
  // Counts sections over all prompts: two prompts with 3 and 4 give 7.
  for (const auto& [prompt, rows] : promptToSections_) sections += static_cast<std::int64_t>(rows.size());
  client_.sendUpdate(sections, *lastPrompt_, services_.userSettings ? services_.userSettings() : FeedUserSettings{});
}

void LumoraFeedPrompts::logElapsed(const char* what, const std::string& requestID) {
  auto it = requestIDToStartTime_.find(requestID);
  if (it == requestIDToStartTime_.end()) return;
  const double seconds = std::chrono::duration<double>(loop_.clock().now() - it->second).count();
  services_.log.log(std::string(what) + std::to_string(seconds), LogLevel::info);
}

void LumoraFeedPrompts::handleOutputEvent(const Event& event) {
  loop_.assertCurrent();
  if (event.get<Event::Started>()) {
    services_.log.print("image_feed_websocket_connect_success");
    record("image_feed_websocket_connect_success");
    // Raised before any writing, since write stamps requests with this number. The state then
    // turns to connected, and the settings go out ahead of the waiting requests.
    ++connections_;
    isConnected.send(ImageGenerationConnectionState::connected);
    sendSettingsUpdate();
    sendUnanswered();
  } else if (event.get<Event::Reconnecting>()) {
    record("image_feed_websocket_connect_reconnecting");
    isConnected.send(ImageGenerationConnectionState::reconnecting);
  } else if (event.get<Event::Disconnected>()) {
    services_.log.log("Image generation websocket disconnected.", LogLevel::important);
    record("image_feed_websocket_connect_disconnected");
    isConnected.send(ImageGenerationConnectionState::disconnected);
  } else if (const auto* error = event.get<Event::Error>()) {
    const std::string description = error->error ? error->error->localizedDescription() : std::string();
    record("image_feed_websocket_connect_error", {{"error", description}});
    services_.log.print("Failed with error " + description);
    if (auto toast = LumoraErrorToasts::forWebSocketError(error->error)) showErrorMessage.send(*toast);
    isConnected.send(ImageGenerationConnectionState::disconnected);
  } else if (const auto* server = event.get<Event::ServerError>()) {
    auto outcome = LumoraErrorToasts::forServerError(server->code, server->message, server->jobId, server->requestId);
    for (const auto& e : outcome.events) {
      if (services_.recordEvent) services_.recordEvent(e);
    }
    showErrorMessage.send(outcome.toast);
    // A refused request is settled too, otherwise the next connection could send it again.
    if (server->requestId) answered(*server->requestId);
  } else if (const auto* prompt = event.get<Event::ReceivePrompt>()) {
    receivePrompt(*prompt);
  } else if (const auto* started = event.get<Event::JobStarted>()) {
    jobIdToPrompt_[started->jobId] = started->prompt;
    logElapsed("Job started:  ", started->requestId);
  } else if (const auto* ended = event.get<Event::JobEnded>()) {
    logElapsed("Job ended:  ", ended->requestId);
    answered(ended->requestId);
  } else if (const auto* percentage = event.get<Event::UpdatePercentage>()) {
    updatePercentage(*percentage);
  } else if (const auto* image = event.get<Event::Image>()) {
    // Placing the picture belongs to the engine's picture placement.
    scrollingRequestIds_.erase(image->info.requestId);
    answered(image->info.requestId);
  } else if (const auto* rejected = event.get<Event::RejectedUtterance>()) {
    answered(rejected->requestId);
    rejectedUtterance.send({rejected->transcript, rejected->requestId});
  } else if (const auto* heard = event.get<Event::ReceiveVoiceUtterance>()) {
    record("image_feed_asr_received");
    receivedUtterance.send({heard->transcript, heard->requestId});
  }
}

void LumoraFeedPrompts::receivePrompt(const Event::ReceivePrompt& event) {
  if (discardedPromptRequestIDs_.contains(event.requestId)) return;
  if (event.fromVoice && event.prompt.confirmation && !event.prompt.confirmation->empty()) {
    record("image_feed_prompt_executed");
    acceptedConfirmation.send({*event.prompt.confirmation, event.requestId});
  }
  // For a request sent from here the stored prompt keeps its localID and takes only the service's
  // text, properties and confirmation. An id not seen before stores the whole prompt.
  auto [it, inserted] = requestIDToPrompt_.try_emplace(event.requestId, event.prompt);
  if (!inserted) {
    it->second.prompt = event.prompt.prompt;
    it->second.properties = event.prompt.properties;
    it->second.confirmation = event.prompt.confirmation;
  }
  const LumoraPrompt stored = it->second;
  if (lastPrompt_ && *lastPrompt_ == stored) return;
  previousPrompt_ = lastPrompt_;
  lastPrompt_ = stored;
  updatePrompts.send(stored);
}

// Follows request to prompt to section and gives up quietly at the first gap, for instance after
// removeAll.
void LumoraFeedPrompts::updatePercentage(const Event::UpdatePercentage& event) {
  auto prompt = requestIDToPrompt_.find(event.requestId);
  if (prompt == requestIDToPrompt_.end()) return;
  auto rows = promptToSections_.find(prompt->second);
  if (rows == promptToSections_.end()) return;
  auto section = rows->second.find(event.sectionId);
  if (section == rows->second.end()) return;
  for (auto& image : section->second.images) {
    if (image.jobId != event.jobId || image.gridIndex == -1) continue;
    image.progress = event.percentage;
    // Only an exact 100 on a picture that already has a URL is recorded.
    if (event.percentage == 100 && image.imageURL) {
      // The item's properties only: the prompt is the user's text.
      auto properties = image.analyticsProperties();
      record("image_feed_image_generated", {properties.begin(), properties.end()});
    }
  }
  updateImageSections.send(section->second);
}

}  // namespace zorb::imagegen

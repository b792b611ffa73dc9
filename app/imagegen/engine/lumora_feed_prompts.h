// LumoraFeedPrompts: the conversation between the image engine and the feed
// websocket as far as prompts go: typed prompts, requests for more pictures
// and the settings update leave through it, and the feed's events change the
// prompt bookkeeping (request id to prompt, job id to prompt, the feed rows
// of each prompt), the connection state and the screens' subjects.
//
// A request for pictures is only as good as the connection it went out on:
// written while the feed's connection is not open (still opening,
// reopening, or closed as the person left the image page) it would be
// dropped, and one whose connection ends before it is answered (its first
// picture, its job's end or an error of the service) is forgotten by the
// service; either way its placeholder row would wait for pictures that
// never come. So a request is held until it is answered: written at once on
// an open connection, else on the next one that opens (after its settings
// update; a closed connection is opened again for it), and written again,
// once, on the next connection when the one it went out on ended
// unanswered. A request discarded meanwhile, or the engine's reload, drops
// it.
//
// Pictures are placed into the rows by the engine's picture placement;
// this class keeps the rows it is given (`promptToSections`) and updates
// their progress. Analytics never carry prompt text or transcripts.
//
// Threading: lives on the main loop, which is the one owner of every map
// here; events arrive there from the client and subjects send there.
// Ownership: holds the client by reference; both belong to the engine.
//
//   LumoraFeedPrompts prompts(loop, feed, services);
//   auto prompt = prompts.sendTextPrompt("a lighthouse", requestID);
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/imagegen/engine/lumora_error_toasts.h"
#include "app/imagegen/engine/lumora_feed_frames.h"
#include "app/imagegen/engine/lumora_speech_recognizer.h"
#include "app/models/imagegen/image_generation_connection_state.h"
#include "app/models/imagegen/lumora_image_section.h"
#include "app/models/imagegen/lumora_toast_message.h"
#include "platform/runtime/current_value_subject.h"

namespace zorb::imagegen {

class LumoraFeedPrompts {
 public:
  static constexpr std::chrono::seconds kScrollRequestLifetime{5};
  static constexpr std::chrono::seconds kLoadingIndicatorTime{2};

  struct Services {
    // The user's settings the prompts carry, read at every send.
    std::function<FeedUserSettings()> userSettings;
    std::function<void(const FeedAnalyticsEvent&)> recordEvent;
    FeedLog log = FeedLog::app();
  };

  using Sections = std::map<std::int64_t, LumoraImageSection>;
  using TextAndRequest = std::pair<std::string, std::string>;

  LumoraFeedPrompts(runtime::MainLoop& loop, LumoraSpeechRecognizer& client, Services services);
  ~LumoraFeedPrompts();

  // Sends a typed prompt (with the current prompt's settings) and returns it.
  LumoraPrompt sendTextPrompt(const std::string& text, const std::string& requestID);
  // Makes `prompt` the current one; an equal prompt changes nothing.
  void updateLastPrompt(const LumoraPrompt& prompt);
  // The one writer of "input_text" and "input_scroll" frames; held until
  // answered (see above).
  void sendPrompt(const LumoraPrompt& prompt, bool isScroll, bool isInitial, const std::string& requestID);
  // Asks again for the first pictures of `prompt`.
  void requestImages(const LumoraPrompt& prompt);
  // Asks for more pictures of `prompt`, unless a request for it is in flight.
  void loadMoreImages(const LumoraPrompt& prompt);
  // The row count and current prompt, when there is one.
  void sendSettingsUpdate();
  // Handles one event of the feed client.
  void handleOutputEvent(const LumoraOutputEvent& event);

  // State, read by the engine and the tests.
  const std::optional<LumoraPrompt>& lastPrompt() const { return lastPrompt_; }
  const std::optional<LumoraPrompt>& previousPrompt() const { return previousPrompt_; }
  const std::string& currentUtterance() const { return currentUtterance_; }
  const std::map<std::string, LumoraPrompt>& requestIDToPrompt() const { return requestIDToPrompt_; }
  const std::map<std::string, LumoraPrompt>& jobIdToPrompt() const { return jobIdToPrompt_; }
  const std::set<std::string>& scrollingRequestIds() const { return scrollingRequestIds_; }
  // The unanswered requests that go out on the next connection, in order.
  std::vector<std::string> heldRequestIDs() const;
  static constexpr int kWritesPerRequest = 2;
  std::unordered_map<LumoraPrompt, Sections, models::HashInto<LumoraPrompt>>& promptToSections() {
    return promptToSections_;
  }
  std::set<std::string>& discardedPromptRequestIDs() { return discardedPromptRequestIDs_; }
  // When the request was sent, if it was sent from here.
  std::optional<runtime::Clock::TimePoint> requestStartTime(const std::string& requestID) const {
    auto it = requestIDToStartTime_.find(requestID);
    if (it == requestIDToStartTime_.end()) return std::nullopt;
    return it->second;
  }
  void setCurrentUtterance(std::string utterance) { currentUtterance_ = std::move(utterance); }
  // The feed reset: no current prompt; the tables stay.
  void clearLastPrompt() { lastPrompt_.reset(); }
  // Replaces the last prompt as it is, announcing nothing (a lightbox making
  // its own prompt the current one).
  void setLastPrompt(std::optional<LumoraPrompt> prompt) { lastPrompt_ = std::move(prompt); }
  // The engine's reload: every table, the unanswered requests, the
  // utterance and both prompts.
  void removeAll();

  runtime::PassthroughSubject<LumoraPrompt> updatePrompts;
  runtime::PassthroughSubject<LumoraImageSection> updateImageSections;
  runtime::CurrentValueSubject<ImageGenerationConnectionState> isConnected{ImageGenerationConnectionState::disconnected};
  runtime::CurrentValueSubject<bool> isLoading{false};
  runtime::PassthroughSubject<LumoraToastMessage> showErrorMessage;
  runtime::PassthroughSubject<TextAndRequest> rejectedUtterance;
  runtime::PassthroughSubject<TextAndRequest> receivedUtterance;
  runtime::PassthroughSubject<TextAndRequest> acceptedConfirmation;

 private:
  void record(std::string name, std::map<std::string, std::optional<std::string>> properties = {});
  void receivePrompt(const LumoraOutputEvent::ReceivePrompt& event);
  void updatePercentage(const LumoraOutputEvent::UpdatePercentage& event);
  void logElapsed(const char* what, const std::string& requestID);
  // A request sent and not yet answered.
  struct Unanswered {
    LumoraPrompt prompt;
    bool isScroll = false;
    bool isInitial = false;
    std::string requestID;
    int writes = 0;
    // The connection it was last written on (counted by `connections_`);
    // none: not written yet.
    std::optional<int> connection;
  };
  void write(Unanswered& request);
  // On a connection just opened: writes what waited for it, again what an
  // earlier connection left unanswered, and drops what was tried enough.
  void sendUnanswered();
  void answered(const std::string& requestID);

  runtime::MainLoop& loop_;
  LumoraSpeechRecognizer& client_;
  Services services_;
  std::optional<LumoraPrompt> lastPrompt_;
  std::optional<LumoraPrompt> previousPrompt_;
  std::string currentUtterance_;
  std::map<std::string, LumoraPrompt> requestIDToPrompt_;
  std::set<std::string> discardedPromptRequestIDs_;
  std::map<std::string, runtime::Clock::TimePoint> requestIDToStartTime_;
  std::map<std::string, LumoraPrompt> jobIdToPrompt_;
  std::unordered_map<LumoraPrompt, Sections, models::HashInto<LumoraPrompt>> promptToSections_;
  std::set<std::string> scrollingRequestIds_;
  std::vector<Unanswered> unanswered_;
  // Connections opened so far.
  int connections_ = 0;
  runtime::Cancellable outputSubscription_;
  std::shared_ptr<LumoraFeedPrompts*> self_;
};

}  // namespace zorb::imagegen

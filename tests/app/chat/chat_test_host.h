// A chat view model host for tests: records log lines, events and printed
// lines, answers gates and parameters from maps, and serves attachments
// from a table of file ids.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/chat/chat_view_model_host.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::chat::testing {

// The events it records are read through recording_chat_host_event.h, which
// defines RecordingChatHost::Event; this header names JSON only by
// declaration.
class RecordingChatHost : public ChatViewModelHost {
 public:
  RecordingChatHost();
  ~RecordingChatHost() override;

  void log(std::string_view line, telemetry::LogLevel level) override {
    std::lock_guard lock(mutex);
    lines.emplace_back(std::string(line), level);
  }
  void logEvent(const std::string& name, const foundation::Json& properties,
                const telemetry::Trackers& trackers) override;
  void print(std::string_view line) override { printed.emplace_back(line); }
  bool checkGate(const std::string& name) override { return gates.contains(name) && gates[name]; }
  std::optional<foundation::Json> parameter(const std::string& store, const std::string& key) override;
  void logInputTime(std::optional<bool> showingTypeaheads) override { inputTimes.push_back(showingTypeaheads); }
  void turnSent() override { ++turnsSent; }
  std::string assetsServer() override { return "https://assets.example"; }
  bool mainStoreHasSelectedCompanion() override { return companionSelected; }
  std::optional<std::string> selectedCompanionCharacterID() override { return companionCharacter; }
  runtime::Task<Result<std::vector<std::string>>> fileAttachmentIDs(
      std::vector<models::MessageAttachment> attachments) override {
    if (uploadFailure) co_return *uploadFailure;
    std::vector<std::string> ids;
    for (const auto& a : attachments) ids.push_back("file-" + a.localID);
    co_return ids;
  }
  std::optional<AttachmentAsset> assetWithRemoteID(const std::string& id) override {
    auto it = assets.find(id);
    if (it == assets.end()) return std::nullopt;
    return it->second;
  }
  void addAttachments(const std::vector<models::MessageAttachment>& attachments) override {
    for (const auto& a : attachments) addedAttachments.push_back(a.localID);
  }
  void cancelLocalLoadingTasks() override { ++localLoadingCancels; }
  void saveAnonConversationShareURL(const std::string& conversationID, const std::string& responseID) override {
    shareRequests.emplace_back(conversationID, responseID);
  }

  struct Event;
  std::vector<Event> eventsNamed(const std::string& name);
  // How many of the recorded events are named `name`.
  std::size_t countNamed(const std::string& name);
  // Whether a line starting with `prefix` was logged (at `level`, when given).
  bool logged(std::string_view prefix, std::optional<telemetry::LogLevel> level = std::nullopt) {
    std::lock_guard lock(mutex);
    for (const auto& [text, l] : lines) {
      if (text.starts_with(prefix) && (!level || *level == l)) return true;
    }
    return false;
  }
  // Whether any line contains `text`.
  bool anyLineContains(std::string_view text) {
    std::lock_guard lock(mutex);
    for (const auto& [line, l] : lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  std::mutex mutex;
  std::vector<std::pair<std::string, telemetry::LogLevel>> lines;
  std::vector<Event> events;
  std::vector<std::string> printed;
  std::map<std::string, bool> gates;
  std::map<std::string, foundation::Json> parameters;
  std::vector<std::optional<bool>> inputTimes;
  int turnsSent = 0;
  bool companionSelected = false;
  std::optional<std::string> companionCharacter;
  std::optional<Error> uploadFailure;
  std::map<std::string, AttachmentAsset> assets;
  std::vector<std::string> addedAttachments;
  int localLoadingCancels = 0;
  std::vector<std::pair<std::string, std::string>> shareRequests;
};

}  // namespace zorb::chat::testing

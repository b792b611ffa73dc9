// The main screen's test bed: a main view model over a real conversation
// store and user manager on a virtual-time main loop, with a real feature
// flag client (its values written to an override file), a real voice
// session on scripted sockets made at its first use, and companion objects
// that record what the model asks of them; it records what the model logs
// and the events it sends.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/chat/store_fixture.h"
#include "app/shell/main/main_view_model.h"
#include "app/shell/main/recording_companions.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_session.h"
#include "platform/featureflags/dynamic_config.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/temp_folder.h"
#include "platform/foundation/user_defaults.h"
#include "platform/websocket/scripted_web_socket.h"

namespace zorb::shell::testing {

struct RecordedEvent {
  std::string name;
  foundation::Json properties;
};

class MainScreenFixture : public chat::testing::StoreFixture, public ::testing::Test {
 public:
  MainScreenFixture();
  ~MainScreenFixture() override;

  // The flag client's values: {"feature_gates": ..., "dynamic_configs": ...,
  // "param_stores": ...}.
  void setFlags(const foundation::Json& values);
  // The voice-mode configuration with a realtime address and two voices.
  static foundation::Json voiceFlags(foundation::Json gates = foundation::Json::object());

  voice::VoiceManager* makeVoice();
  std::shared_ptr<MainViewModel> makeModel();
  std::vector<RecordedEvent> eventsNamed(const std::string& name) const;

  foundation::testing::TempFolder folder;
  std::unique_ptr<foundation::UserDefaults> defaults;
  std::shared_ptr<chat::UserManager> users;
  ViewModel viewModel{std::nullopt, &loop};
  featureflags::FeatureFlagClient flags{clock};
  websocket::ScriptedWebSockets sockets;
  audio::AudioSession audioSession;
  // The voice session, made at its first use (makeVoice).
  std::shared_ptr<voice::VoiceManager> voice;
  std::vector<std::string> voiceLines;
  bool withVoice = true;
  RecordingCompanions companions;
  bool withCompanions = false;
  // Whether the app hands companion objects in at all.
  bool offerCompanions = true;
  bool signedIn = true;
  std::optional<std::string> appVersion = std::string("2.5.0");
  bool temporaryChat = false;
  // The session model's birth-year prompt requests.
  runtime::PassthroughSubject<std::optional<session::ShowAgeVerificationOptions>> ageRequests;
  int reloads = 0;
  int activeTimes = 0;
  std::vector<std::string> imageCalls;
  std::vector<std::string> lines;
  std::vector<RecordedEvent> events;
};

}  // namespace zorb::shell::testing

// The composer's dictation in the app: the microphone button's model over
// the dictation controller (voice::ZorbSpeechRecognizer) recognising on
// the device (PocketSphinx, English), capturing the device's microphone,
// with the microphone and speech permissions allowed, as a person allowing
// them answers. The recognised text goes into the composer.
//
// The own speech-to-text socket ("orda_dictation_enabled") is not offered
// yet: dictation always recognises on the device.
//
// Lives on the main loop; the model holds what it was made with.
//
//   AppDictation dictation = makeAppDictation({.loop = &loop, .composer = composer, ...});
//   ToolbarInputView({... .mic = dictation.button, .enableDictation = true});
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/input/composition_manager.h"
#include "app/input/speech_button_model.h"
#include "app/telemetry/log_level.h"
#include "platform/audio/virtual_audio_devices.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/publisher.h"

namespace zorb::root {

struct AppDictationParts {
  runtime::MainLoop* loop = nullptr;
  std::shared_ptr<input::CompositionManager> composer;
  // The device's microphone (each dictation captures it anew).
  audio::VirtualAudioDevices audio;
  // Where the recognizer prepares its language model files.
  std::filesystem::path caches;
  std::function<bool(const std::string&)> checkGate;
  std::function<void(std::string_view, telemetry::LogLevel)> log;
  std::function<void(const std::string&)> event;
  // True each time voice mode is shown (it ends a dictation).
  std::optional<runtime::Publisher<bool>> voicePresented;
};

struct AppDictation {
  // The microphone button's model.
  std::shared_ptr<input::SpeechButtonModel> button;
  // How far the running dictation's microphone is into what it hears, in
  // frames at the microphone's rate, everything before it handed to the
  // recognizer; none while no dictation captures. Main loop.
  std::function<std::optional<std::uint64_t>()> capturePosition;
};

// The microphone button's model and its capture; a missing loop or
// composer stops the program with a clear message.
AppDictation makeAppDictation(AppDictationParts parts);

}  // namespace zorb::root

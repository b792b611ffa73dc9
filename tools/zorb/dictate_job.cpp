#include "tools/zorb/dictate_job.h"

#include <chrono>
#include <iostream>

#include "app/voice/dictation/zorb_apple_speech_recognizer.h"
#include "app/voice/dictation/zorb_speech_recognizer.h"

namespace zorb::tools {

Result<std::string> runDictation(const std::string& wavPath) {
  using namespace std::chrono_literals;
  audio::VirtualAudioDevices devices;
  if (auto loaded = devices.captureFile(wavPath); !loaded) return loaded.error();
  const double seconds = devices.capture.samples->durationSeconds();

  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  audio::AudioSession session;
  auto log = [](std::string_view line, telemetry::LogLevel) { std::cerr << line << "\n"; };
  bool available = true;
  voice::ZorbSpeechRecognizer::Services services;
  services.log = log;
  services.ordaDictationEnabled = [] { return false; };
  services.makeAppleRecognizer = [&] {
    voice::ZorbAppleSpeechRecognizer::Settings settings;
    settings.log = log;
    auto recognizer = std::make_unique<voice::ZorbAppleSpeechRecognizer>(loop, settings);
    available = recognizer->isAvailable();
    return recognizer;
  };
  services.makeOrdaRecognizer = [] { return std::unique_ptr<voice::ZorbSpeechRecognizerType>(); };
  services.makeAudioEngine = [&] { return std::make_unique<audio::AudioEngine>(loop, devices); };
  services.audioSession = &session;
  voice::ZorbSpeechRecognizer dictation(loop, loop, services);
  if (!available) return Error("dictation", "no speech recognizer (is pocketsphinx-en-us installed?)");

  dictation.startDictation("");
  // The file, then a second of silence for the last words to settle.
  loop.advance(std::chrono::milliseconds(static_cast<long>(seconds * 1000)) + 1s);
  dictation.finishDictation();
  loop.runUntilIdle();
  return dictation.fullText.value();
}

}  // namespace zorb::tools

#include "tools/zorb/voice_job.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/models/answer_card_payloads.h"
#include "app/telemetry/app_log.h"
#include "app/voice/camera/camera_model.h"
#include "app/voice/session/voice_manager.h"
#include "platform/camera/capture_device.h"
#include "platform/featureflags/dynamic_config.h"
#include "platform/foundation/json_text.h"
#include "platform/permissions/permission_store.h"
#include "platform/runtime/thread_pool.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/runtime/task.h"
#include "platform/websocket/web_socket_client.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/zorb/session_job.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;

constexpr auto kReplyTimeout = 60s;

int failVoice(const std::string& what) {
  TerminalText(stderr).print("zorb: voice: " + what + "\n");
  return 1;
}

// The session's warnings and errors go to standard error.
void voiceLog(std::string_view line, telemetry::LogLevel level) {
  if (level == telemetry::LogLevel::warning || level == telemetry::LogLevel::error) {
    TerminalText(stderr).print(telemetry::formatLogLine(line, level, std::chrono::system_clock::now()) + "\n");
  }
}

struct VoiceJob {
  VoiceJobOptions options;
  std::function<void(int)> done;
  std::unique_ptr<devbackend::DevBackend> backend;
  std::unique_ptr<devbackend::DevWebServer> web;
  std::unique_ptr<devbackend::RealtimeVoicePeer> peer;
  std::string voiceUrl;
  std::filesystem::path flagsFile;
};

runtime::Task<AfterSignIn> converseByVoice(runtime::MainLoop* loop, std::shared_ptr<VoiceJob> job,
                                    std::shared_ptr<session::ZorbModel> model) {
  const VoiceJobOptions& options = job->options;
  audio::VirtualAudioDevices devices;
  devices.outputSampleRate = 24000;
  devices.playbackWavPath = options.outputWav;
  if (options.inputWav) {
    if (auto loaded = devices.captureFile(*options.inputWav); !loaded) co_return AfterSignIn{failVoice(loaded.error().describe())};
  }

  // The voice-mode configuration through the feature-flag client's overrides.
  {
    nlohmann::json values = {{"feature_gates", {{"ios_cards_enabled", true}}},
                             {"dynamic_configs",
                              {{"voice_mode_config",
                                {{"voices", nlohmann::json::array()},
                                 {"personalities", nlohmann::json::array()},
                                 {"voiceUrl", job->voiceUrl},
                                 {"reconnectWithConversationId", true}}}}}};
    std::ofstream(job->flagsFile) << foundation::printedJson(values);
  }
  auto flags = std::make_shared<featureflags::FeatureFlagClient>(loop->clock());
  featureflags::FeatureFlagOptions flagOptions;
  flagOptions.overridePath = job->flagsFile.string();
  flags->start("voice-job", std::nullopt, flagOptions, [](std::optional<std::string>) {});

  audio::AudioSession audioSession;
  voice::VoiceManager::Services services;
  services.log = voiceLog;
  services.checkGate = [flags](std::string_view gate) { return flags->checkGate(std::string(gate)); };
  services.voiceModeConfig = [flags]() -> std::optional<foundation::Json> {
    return foundation::orderedJson(flags->getDynamicConfig("voice_mode_config").value);
  };
  services.credentials = [model] { return model->credentials.value(); };
  services.socketFactory = websocket::WebSocketClient::factory({}, *loop);
  services.makeAudioEngine = [loop, devices] { return std::make_unique<audio::AudioEngine>(*loop, devices); };
  services.audioSession = &audioSession;
  services.parseCard = [loop](const std::string& json) { return models::parseZorbCard(json, models::Date::now(loop->clock())); };
  services.supportsHaptics = false;
  auto voice = std::make_unique<voice::VoiceManager>(*loop, services);

  // The camera, filming a pattern or a folder of images on queues of its own.
  permissions::PermissionStore permissions = permissions::PermissionStore::fromEnvironment();
  std::unique_ptr<runtime::ThreadPool> cameraSession, cameraVideo, cameraWork;
  std::unique_ptr<voice::CameraModel> cameraModel;
  runtime::CancellableSet cameraSubscriptions;
  auto cameraAlive = std::make_shared<bool>(true);
  if (options.camera) {
    auto feed = camera::FrameFeed::parse(*options.camera);
    if (!feed) co_return AfterSignIn{failVoice(feed.error().message())};
    auto system = camera::CameraSystem::fromEnvironment();
    if (!system) co_return AfterSignIn{failVoice(system.error().message())};
    cameraSession = std::make_unique<runtime::ThreadPool>(1, *loop);
    cameraVideo = std::make_unique<runtime::ThreadPool>(1, *loop);
    cameraWork = std::make_unique<runtime::ThreadPool>(2, *loop);
    voice::Camera::Services cameraServices;
    cameraServices.system = *system;
    cameraServices.permissions = &permissions;
    cameraServices.mainLoop = loop;
    cameraServices.sessionQueue = cameraSession.get();
    cameraServices.videoQueue = cameraVideo.get();
    cameraServices.workQueue = cameraWork.get();
    cameraServices.checkGate = services.checkGate;
    cameraServices.log = [](std::string_view, std::string_view line, foundation::LogLevel level) { voiceLog(line, level); };
    cameraServices.feed = std::move(*feed);
    cameraModel = std::make_unique<voice::CameraModel>(*loop, std::move(cameraServices));
    voice->setCameraModel(cameraModel.get());
    // The permission sheet's answer, as a person allowing the camera gives it.
    cameraModel->presentCameraPermissionSheet.sink([&, loop, alive = cameraAlive](bool present) {
      if (!present) return;
      loop->post([&, alive] {
        if (!*alive) return;
        cameraModel->presentCameraPermissionSheet.send(false);
        cameraModel->requestCameraAccess([&, alive](bool granted) {
          if (*alive && granted) voice->setCameraEnabled(true);
        });
      });
    }).store(cameraSubscriptions);
  }

  TerminalText out(stdout);
  bool replied = false;
  std::string heard;
  runtime::CancellableSet subscriptions;
  voice->sentUserMessagePublisher.sink([&](const voice::ZorbSpeechMessage& m) {
    if (m.isTextInput || m.status != voice::RealtimeStatus::IN_PROGRESS) heard = m.text;
  }).store(subscriptions);
  voice->receivedZorbMessagePublisher.sink([&](const voice::ZorbSpeechMessage& m) {
    if (!m.isFinished || m.text.empty() || replied || !voice->playbackDone.value()) return;
    replied = true;
    if (!heard.empty()) out.print("you: " + heard + "\n");
    out.print("reply: " + m.text + "\n");
    std::fflush(stdout);
  }).store(subscriptions);

  voice->startSession();
  const auto started = loop->clock().now();
  bool typed = false;
  bool cameraAsked = false;
  std::optional<std::string> failure;
  for (;;) {
    if (voice->rateLimitedSubject.value()) {
      failure = "rate limited";
      break;
    }
    if (voice->serversAtCapacitySubject.value() && !voice->isConnected.value()) {
      failure = "the voice servers are busy";
      break;
    }
    if (cameraModel && !cameraAsked && voice->isConnected.value()) {
      cameraAsked = true;
      voice->setCameraEnabled(true);
    }
    if (options.text && !typed && voice->isConnected.value()) {
      typed = true;
      voice->sendTextMessage(*options.text);
    }
    if (replied) break;
    if (loop->clock().now() - started > kReplyTimeout) {
      failure = "no reply in time";
      break;
    }
    if (!co_await runtime::sleep(20ms)) break;
  }
  if (!voice->responseLatency().empty()) {
    out.print("latency: server " + voice->responseLatency() + ", client " +
              (voice->clientLatency().empty() ? std::string("-") : voice->clientLatency()) + "\n");
  }
  if (cameraModel) {
    if (voice->enableCamera.value()) voice->setCameraEnabled(false);
    out.print("camera: " + std::to_string(cameraModel->camera().captureSession().framesDelivered()) + " frames\n");
  }
  const std::optional<std::string> conversation = voice->conversationId;
  voice->endSession();
  subscriptions.clear();
  cameraSubscriptions.clear();
  *cameraAlive = false;
  voice->setCameraModel(nullptr);
  // The camera stops before its queues go.
  cameraModel.reset();
  cameraWork.reset();
  cameraVideo.reset();
  cameraSession.reset();
  // Letting the engine go closes the played-audio file.
  voice.reset();
  if (conversation) out.print("conversation: " + *conversation + "\n");
  if (failure) co_return AfterSignIn{failVoice(*failure)};
  out.print("audio: " + options.outputWav + "\n");
  co_return AfterSignIn{0};
}

}  // namespace

void startVoiceJob(runtime::MainLoop& loop, const foundation::AppHome& home, VoiceJobOptions options,
                   std::function<void(int status)> done) {
  auto job = std::make_shared<VoiceJob>();
  job->options = std::move(options);
  job->done = std::move(done);
  job->flagsFile = home.root() / "voice-flags.json";

  SessionJobOptions session;
  if (job->options.backend) {
    session.backend = job->options.backend;
    job->voiceUrl = job->options.voiceUrl.value_or((job->options.backend->scheme == "https" ? "wss://" : "ws://") +
                                                   job->options.backend->host + ":" +
                                                   std::to_string(job->options.backend->port) + "/realtime");
  } else {
    job->backend = std::make_unique<devbackend::DevBackend>(devbackend::DevBackend::Options{});
    if (!job->backend->start()) return job->done(failVoice("the development backend did not start"));
    job->web = std::make_unique<devbackend::DevWebServer>();
    job->peer = job->backend->makeRealtimeVoicePeer({});
    job->peer->serveOn(*job->web);
    if (!job->web->start()) return job->done(failVoice("the realtime voice peer did not start"));
    job->voiceUrl = job->web->webSocketURL("/realtime");
    session.backend = BackendOrigin{"http", "127.0.0.1", job->backend->port()};
  }
  session.afterSignIn = [loop = &loop, job](std::shared_ptr<session::ZorbModel> model) {
    return converseByVoice(loop, job, std::move(model));
  };
  startSessionJob(loop, home, std::move(session), [job](int status) {
    auto finish = std::move(job->done);
    // The peer and the backend stop before the job reports.
    job->web.reset();
    job->peer.reset();
    job->backend.reset();
    finish(status);
  });
}

}  // namespace zorb::tools

/*
 * Plays a voice session's sounds through player nodes on a borrowed engine: reply speech,
 * companion audio, looping music and ambience, and effects. setUpAudioGraph has to run first, as
 * it fills the node slots the other methods look up. With a companion, speech is also handed to
 * the animation pipeline, whose events return through listen and start the speech nodes. A node's
 * gain is its slot volume times the shared mixer volume, so fades and the output ramp work
 * independently. The meter tap and the loop callbacks post to the main loop and check alive_
 * there.
 */
#include "app/voice/audio/zorb_speech_synthesizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "app/telemetry/app_log.h"
#include "platform/audio/audio_file.h"
#include "platform/foundation/uuid.h"

namespace zorb::voice {

namespace {

using namespace std::chrono_literals;

// Screen refreshes of the volume ramp, and steps of the music fades.
constexpr auto kDisplayLinkInterval = std::chrono::nanoseconds(16'666'667);
// Goes with the 30 steps per second that fade() counts: a one-second fade is 30 steps of about
// 33.3 ms. Change both together.
constexpr auto kFadeStepInterval = std::chrono::nanoseconds(33'333'333);
// Volumes below this count as silence when a fade ends, and a volume within this distance of a
// target counts as having reached it.
constexpr float kSilent = 0.0001f;

// Negative values become zero; 0.5 gives 500,000,000 ns.
std::chrono::nanoseconds seconds(double value) {
  return std::chrono::nanoseconds(static_cast<std::int64_t>(std::llround(std::max(value, 0.0) * 1e9)));
}

}  // namespace

ZorbSpeechSynthesizer::ZorbSpeechSynthesizer(runtime::MainLoop& loop, audio::AudioEngine& engine,
                                             const audio::AudioSession& session, Options options)
    : loop_(loop),
      engine_(engine),
      session_(session),
      options_(std::move(options)),
      animationController_(options_.animationController) {}

ZorbSpeechSynthesizer::~ZorbSpeechSynthesizer() {
  // Cleared first, so tasks already posted to the loop find it false and leave the object alone.
  // The timers and the listener use this without such a check, so they are ended explicitly below.
  alive_->store(false);
  volumeChangeDisplayLink_.reset();
  fadeMainMusic_.timer.cancel();
  fadeAmbient_.timer.cancel();
  listener_.reset();
  // The engine is borrowed, so the tap and players added to it are taken off again.
  if (hasAudioGraph()) engine_.outputNode().removeTap();
  for (auto& s : nodes_) {
    if (s.node) engine_.detachPlayer(*s.node);
  }
}

void ZorbSpeechSynthesizer::print(const std::string& line) const {
  if (options_.print) {
    options_.print(line);
  } else {
    telemetry::logMessage(line, telemetry::LogLevel::info);
  }
}

// Graph

void ZorbSpeechSynthesizer::setUpAudioGraph(int channels) {
  loop_.assertCurrent();
  const audio::AudioFormat format{kSampleRate, static_cast<std::uint32_t>(std::max(channels, 1))};
  for (auto& s : nodes_) {
    if (s.node) engine_.detachPlayer(*s.node);
    // Running the setup again replaces each node and puts its slot back at volume 1, so slot
    // volumes set earlier are lost.
    s = Slot{&engine_.attachPlayer(format), 1.0f};
  }
  fadeMainMusic_.timer.cancel();
  fadeAmbient_.timer.cancel();
  audioFile_.reset();
  ambientAudioFile_.reset();
  // startMusic returns early while its flag is set, so the flag has to be cleared for music to
  // start on the new nodes.
  isMusicPlaying_ = false;
  isAmbientMusicPlaying_ = false;
  // mixerVolume_ survives the setup; this gives the new players a level that may have been set
  // before they existed.
  applyVolumes();
  engine_.outputNode().installTap(kMeterBufferSize, [this, alive = alive_](const audio::SharedPcmBuffer& buffer) {
    if (!buffer || !buffer->hasFloatData() || buffer->frameLength() == 0) return;
    double sum = 0;
    for (float v : buffer->samples(0)) sum += std::fabs(v);
    // This is the plain mean magnitude, without the factor of ten that averageAmplitude applies to
    // the microphone level.
    const auto level = static_cast<float>(sum / buffer->frameLength());
    // Only the send is posted; the mean is worked out in the tap. The task holds its own reference
    // to the alive flag, so the check works even after this object is gone.
    loop_.post([this, alive, level] {
      if (alive->load()) currentAmplitude.send(level);
    });
  });
}

void ZorbSpeechSynthesizer::setNodeVolume(Node node, float volume) {
  Slot& s = slot(node);
  // The slot keeps the volume before mixing, and only the product reaches the player: 0.5 under a
  // mixer volume of 0.4 plays at 0.2. applyVolumes relies on this to rescale the nodes without
  // losing their own volumes.
  s.volume = std::clamp(volume, 0.0f, 1.0f);
  if (s.node) s.node->setVolume(s.volume * mixerVolume_);
}

void ZorbSpeechSynthesizer::applyVolumes() {
  for (auto& s : nodes_) {
    if (s.node) s.node->setVolume(s.volume * mixerVolume_);
  }
}

bool ZorbSpeechSynthesizer::isNodePlaying(Node node) const {
  loop_.assertCurrent();
  const Slot& s = slot(node);
  return s.node && s.node->isPlaying();
}

std::size_t ZorbSpeechSynthesizer::queuedFrames(Node node) const {
  loop_.assertCurrent();
  const Slot& s = slot(node);
  return s.node ? s.node->queuedFrames() : 0;
}

// Speech

audio::SharedPcmBuffer ZorbSpeechSynthesizer::makeFloat32Buffer(const foundation::Data& bytes, bool isFloat32) const {
  const std::size_t bytesPerFrame = isFloat32 ? sizeof(float) : sizeof(std::int16_t);
  // Counts whole frames only: 7 bytes of 16-bit audio give 3 frames, and the last byte is ignored.
  const std::size_t frames = bytes.size() / bytesPerFrame;
  if (frames == 0) {
    logVoiceLine(options_.log, "Error: Failed to create AVAudioPCMBuffer", telemetry::LogLevel::error);
    return nullptr;
  }
  auto buffer = std::make_shared<audio::PcmBuffer>(audio::AudioFormat{kSampleRate, 1}, static_cast<std::uint32_t>(frames));
  float* out = buffer->channel(0);
  if (isFloat32) {
    std::memcpy(out, bytes.data(), frames * sizeof(float));
  } else {
    for (std::size_t i = 0; i < frames; ++i) {
      // Joins the bytes low one first, independent of the host's byte order: FE FF becomes 0xFFFE,
      // which is -2.
      const auto sample = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[2 * i]) |
                                                    static_cast<std::uint16_t>(bytes[2 * i + 1] << 8));
      // 32767 maps to exactly 1, while -32768 lands slightly below -1.
      out[i] = static_cast<float>(sample) / 32767.0f;
    }
  }
  buffer->setFrameLength(static_cast<std::uint32_t>(frames));
  return buffer;
}

audio::SharedPcmBuffer ZorbSpeechSynthesizer::makeFloat32Buffer(const foundation::Data& bytes) {
  // Stricter than the other overload: an odd byte count is refused rather than cut short, and
  // nothing is logged.
  if (bytes.empty() || bytes.size() % 2 != 0) return nullptr;
  const std::size_t frames = bytes.size() / 2;
  auto buffer = std::make_shared<audio::PcmBuffer>(audio::AudioFormat{kSampleRate, 1}, static_cast<std::uint32_t>(frames));
  float* out = buffer->channel(0);
  for (std::size_t i = 0; i < frames; ++i) {
    const auto sample = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[2 * i]) |
                                                  static_cast<std::uint16_t>(bytes[2 * i + 1] << 8));
    out[i] = static_cast<float>(sample) / 32767.0f;
  }
  buffer->setFrameLength(static_cast<std::uint32_t>(frames));
  return buffer;
}

// With useAnimationNode the buffer is still queued on the player node, but at volume 0: its
// playback drives the played callback while the animation node carries the sound that is heard.
// Without it the two volumes are swapped and the player node is heard.
void ZorbSpeechSynthesizer::scheduleSpeechBuffer(const audio::SharedPcmBuffer& buffer, int index,
                                                 bool useAnimationNode, bool isOrdaAudio,
                                                 const std::optional<std::string>& speechID, PlayedBack played) {
  loop_.assertCurrent();
  if (!buffer) return;
  if (slot(Node::player).node) setNodeVolume(Node::player, useAnimationNode ? 0.0f : 1.0f);
  if (slot(Node::animation).node) setNodeVolume(Node::animation, useAnimationNode ? 1.0f : 0.0f);
  // isOrdaAudio only keeps the samples from the pipeline; the volumes and the queueing below stay
  // the same.
  if (!isOrdaAudio && useAnimationNode && buffer->hasFloatData()) {
    const auto samples = buffer->samples(0);
    handAudioToAnimation(speechID, std::vector<float>(samples.begin(), samples.end()));
  }
  const double duration = buffer->durationSeconds();
  audio::AudioPlayerNode* player = slot(Node::player).node;
  // The hand-off above comes first, so the pipeline gets the samples even without a player node.
  // In that case played is not called.
  if (!player) return;
  // played is called straight from the player's completion callback, without a hop through the
  // main loop.
  player->scheduleBuffer(buffer, [index, duration, played = std::move(played)] {
    if (played) played(index, duration);
  });
  // A companion's speech node starts with the first released animation audio.
  if (!useAnimationNode && engine_.isRunning() && !player->isPlaying()) player->play();
}

void ZorbSpeechSynthesizer::scheduleSpeechBuffer(const audio::SharedPcmBuffer& buffer, int index,
                                                 std::function<void(int index)> played) {
  loop_.assertCurrent();
  // These arguments choose the plain path: the player node at full volume, nothing for the
  // pipeline and no speech id.
  scheduleSpeechBuffer(buffer, index, false, false, std::nullopt,
                       [played = std::move(played)](int i, double) {
                         if (played) played(i);
                       });
}

// Only the two speech nodes stop; music, ambience, effects and the animation listener carry on.
void ZorbSpeechSynthesizer::stopSpeech() {
  loop_.assertCurrent();
  if (auto* node = slot(Node::player).node) node->stop();
  if (auto* node = slot(Node::animation).node) node->stop();
}

// Companion animation

void ZorbSpeechSynthesizer::handAudioToAnimation(const std::optional<std::string>& speechID,
                                                 std::vector<float> samples) {
  if (!animationController_) return;
  // Speech without an id gets a new random one on each call, so successive chunks without an id
  // reach the pipeline as separate speeches.
  std::string id = speechID.value_or("animation" + foundation::Uuid::random().uuidString());
  animationController_->processAudioDelta(std::move(id), std::move(samples), static_cast<std::int64_t>(kSampleRate));
}

// The controller is borrowed, so it must stay alive while set here. Passing null stops further
// hand-offs but does not end a listener that is already running;
// stopListeningToAnimationController does that.
void ZorbSpeechSynthesizer::setAnimationController(SpeechAnimationPipeline* controller) {
  loop_.assertCurrent();
  animationController_ = controller;
  if (!controller) return;
  // Listening starts only if isPlaying is true when this task runs. Otherwise
  // startListeningToAnimationController has to be called once playback begins.
  loop_.post([this, alive = alive_] {
    if (alive->load() && isPlaying.value()) startListeningToAnimationController();
  });
}

void ZorbSpeechSynthesizer::startListeningToAnimationController() {
  loop_.assertCurrent();
  if (!animationController_) return;
  // The old listener is dropped before the new subscription is made, so that released audio is not
  // queued by two tasks.
  listener_.reset();
  listener_.emplace(runtime::spawn(loop_, listen(animationController_->conversationEventStream(),
                                                 [this](const std::string& line) { print(line); })));
}

void ZorbSpeechSynthesizer::stopListeningToAnimationController() {
  loop_.assertCurrent();
  listener_.reset();
  // isPlaying changes in a posted task, so a caller that reads it right after this returns can
  // still see the old value.
  loop_.post([this, alive = alive_] {
    if (alive->load()) isPlaying.send(false);
  });
}

runtime::Task<void> ZorbSpeechSynthesizer::listen(runtime::AsyncStream<SpeechAnimationEvent> events,
                                                  std::function<void(const std::string&)> printLine) {
  while (auto event = co_await events.next()) {
    // Checked after each wait, because the listener may have been replaced while it was suspended
    // and must then leave the nodes alone.
    if (co_await runtime::isCancelled()) co_return;
    // A SpeechInterrupted event matches neither branch and is passed over.
    if (auto* delta = std::get_if<speech_animation_event::DeltaProcessed>(&*event)) {
      playProcessedAudioDelta(delta->delta);
    } else if (auto* ended = std::get_if<speech_animation_event::AnimationEnded>(&*event)) {
      printLine("event onAnimationEnded for speechID: " + ended->speechID);
      handleAnimationEnded();
    }
  }
  // The loop ends both when the stream finishes and when it fails; the error tells the two apart.
  if (events.error()) printLine("ListenAnimationController error " + events.error()->describe());
}

void ZorbSpeechSynthesizer::playProcessedAudioDelta(const PreparedSpeechAudio& delta) {
  audio::AudioPlayerNode* animation = slot(Node::animation).node;
  if (!animation || delta.audio.empty()) return;
  // Played at the node's rate whatever the delta says: the pipeline hands
  // back the rate it was given.
  auto buffer = audio::PcmBuffer::mono(animationNodeFormat_.sampleRate, delta.audio);
  animation->scheduleBuffer(buffer);
  if (!animation->isPlaying()) animation->play();
  // scheduleSpeechBuffer leaves the silent player node waiting when a companion is used. Starting
  // it together with the animation audio keeps the played callbacks in step with what is heard.
  if (auto* player = slot(Node::player).node; player && !player->isPlaying()) player->play();
}

void ZorbSpeechSynthesizer::handleAnimationEnded() {
  audio::AudioPlayerNode* player = slot(Node::player).node;
  if (!player || !player->isPlaying()) return;
  // The player is paused rather than stopped, so speech still queued on it can go on when the next
  // processed delta calls play().
  player->pause();
  if (auto* animation = slot(Node::animation).node) animation->stop();
}

// Output volume

void ZorbSpeechSynthesizer::setMixerVolume(float level) {
  mixerVolume_ = std::clamp(level, 0.0f, 1.0f);
  applyVolumes();
}

void ZorbSpeechSynthesizer::cancelVolumeFade() {
  loop_.assertCurrent();
  volumeChangeDisplayLink_.reset();
}

void ZorbSpeechSynthesizer::setOutputVolume(std::optional<float> level, bool immediately) {
  loop_.assertCurrent();
  const float target = level.value_or(session_.outputVolume());
  if (immediately) {
    // Drops a ramp in progress, whose next tick would otherwise overwrite the new level.
    volumeChangeDisplayLink_.reset();
    setMixerVolume(target);
    return;
  }
  // A ramp already running keeps its timer and is aimed anew: target, start and time are replaced
  // below, so it continues from the level it has reached.
  if (!volumeChangeDisplayLink_) {
    volumeChangeDisplayLink_.emplace(loop_.scheduleTimer(kDisplayLinkInterval, true, [this] { stepVolumeChange(); }));
  }
  targetVolume_ = target;
  startVolume_ = hasAudioGraph() ? mixerVolume_ : 0.0f;
  lastVolumeChangeDate_ = loop_.clock().now();
}

void ZorbSpeechSynthesizer::stepVolumeChange() {
  // The timer stays scheduled, so the ramp takes effect once the graph exists. Its time counts
  // from setOutputVolume, so a graph that comes late may go straight to the target.
  if (!hasAudioGraph()) return;
  const double progress = std::chrono::duration<double>(loop_.clock().now() - lastVolumeChangeDate_).count() /
                          std::chrono::duration<double>(kVolumeChangeDuration).count();
  if (progress >= 1) {
    setMixerVolume(targetVolume_);
    volumeChangeDisplayLink_.reset();
    return;
  }
  // Progress comes from the clock, not from counting ticks, so late ticks do not lengthen the
  // ramp. From 0.2 to 1.0, a progress of 0.25 gives 0.2 + 0.8 x 0.25 = 0.4.
  setMixerVolume(startVolume_ + (targetVolume_ - startVolume_) * static_cast<float>(progress));
}

// Music, ambience and effects

void ZorbSpeechSynthesizer::startMusic(const std::string& resourceName) {
  loop_.assertCurrent();
  if (isMusicPlaying_) return;
  if (!engine_.isRunning() || !hasAudioGraph()) {
    print("startMusic. audio engine is not running");
    return;
  }
  isMusicPlaying_ = true;
  audio::AudioPlayerNode* music = slot(Node::music).node;
  if (!music) return;
  // Names are looked up in the bundle folder itself, never outside it.
  const std::filesystem::path name(resourceName);
  const std::filesystem::path path = options_.bundleDirectory / name.filename();
  // With an error code, is_regular_file returns false on a file system error instead of throwing,
  // and the name is treated as not found.
  std::error_code ec;
  if (resourceName.empty() || name.has_parent_path() || options_.bundleDirectory.empty() ||
      !std::filesystem::is_regular_file(path, ec)) {
    print("Could not find music.mp3 in bundle");
    return;
  }
  auto file = audio::AudioFile::read(path.string());
  if (!file) {
    print("Error setting up music playback: " + file.error().describe());
    return;
  }
  audioFile_ = *file;
  music->setFormat(audioFile_->format());
  loopMusic();
  music->play();
  // Right after setUpAudioGraph the slot is already at 1, so this ends at once at full volume.
  // After a fade-out it rises over one second.
  fadeMusic(1, 1, 0);
  fadeAmbientMusic(0, 0.5, 0);
}

void ZorbSpeechSynthesizer::playAmbientMusic(const std::optional<std::filesystem::path>& url) {
  loop_.assertCurrent();
  audio::AudioPlayerNode* ambient = slot(Node::ambient).node;
  if (!ambient) {
    print("Ambient music node is not initialized");
    return;
  }
  if (!engine_.isRunning() || !hasAudioGraph()) {
    print("playAmbientMusic. audio engine is not running");
    return;
  }
  isAmbientMusicPlaying_ = true;
  if (!url) {
    print("Could not find music.mp3 in bundle");
    return;
  }
  auto file = audio::AudioFile::read(url->string());
  if (!file) {
    print("Error setting up music playback: " + file.error().describe());
    return;
  }
  ambientAudioFile_ = *file;
  ambient->setFormat(ambientAudioFile_->format());
  loopAmbientMusic();
  ambient->play();
  // The slot may still be at 1 from setUpAudioGraph; without this the fade would come down to 0.13
  // instead of rising from silence.
  setNodeVolume(Node::ambient, 0);
  fadeAmbientMusic(0.13f, 1, 0);
  fadeMusic(0, 1, 0);
}

void ZorbSpeechSynthesizer::loopMusic() {
  loop_.assertCurrent();
  queueLoop(Node::music);
}
void ZorbSpeechSynthesizer::loopAmbientMusic() {
  loop_.assertCurrent();
  queueLoop(Node::ambient);
}

// The whole file is one buffer, and its completion callback queues it again, which makes the loop.
// The flag keeps it going: once endFade clears it, the next callback queues nothing.
void ZorbSpeechSynthesizer::queueLoop(Node node) {
  const bool music = node == Node::music;
  const audio::SharedPcmBuffer& file = music ? audioFile_ : ambientAudioFile_;
  const bool flag = music ? isMusicPlaying_ : isAmbientMusicPlaying_;
  audio::AudioPlayerNode* player = slot(node).node;
  if (!file || !flag || !player) return;
  player->scheduleBuffer(file, [this, node, alive = alive_] {
    // Posting moves the flag check and the requeueing out of the player's callback and onto the
    // main loop.
    loop_.post([this, node, alive] {
      if (alive->load()) restartLoopIfPlaying(node);
    });
  });
}

void ZorbSpeechSynthesizer::restartLoopIfPlaying(Node node) {
  const bool flag = node == Node::music ? isMusicPlaying_ : isAmbientMusicPlaying_;
  if (!flag) return;
  queueLoop(node);
  if (auto* player = slot(node).node) player->play();
}

void ZorbSpeechSynthesizer::fadeMusic(float target, double duration, double delay) {
  loop_.assertCurrent();
  fade(Node::music, target, duration, delay);
}

void ZorbSpeechSynthesizer::fadeAmbientMusic(float target, double duration, double delay) {
  loop_.assertCurrent();
  fade(Node::ambient, target, duration, delay);
}

// Settles a fade at its target, or at the volume reached when jumpToTarget is false. If that is
// silent, the node stops and its flag is cleared, which ends the loop and lets startMusic run
// again.
void ZorbSpeechSynthesizer::endFade(Node node, bool jumpToTarget, float target) {
  if (jumpToTarget) setNodeVolume(node, target);
  if (slot(node).volume < kSilent) {
    if (auto* player = slot(node).node) player->stop();
    (node == Node::music ? isMusicPlaying_ : isAmbientMusicPlaying_) = false;
  }
}

void ZorbSpeechSynthesizer::fade(Node node, float target, double duration, double delay) {
  const bool ambient = node == Node::ambient;
  if (!slot(node).node) {
    print(ambient ? "Ambient music node is not initialized" : "Music node is not initialized");
    return;
  }
  LoopFade& task = ambient ? fadeAmbient_ : fadeMainMusic_;
  // A fade cancelled while stepping ends as it would have: the ambient one at
  // its own target, the music one where it got to; silent nodes stop.
  if (task.timer.isActive() || task.stepping) {
    task.timer.cancel();
    // A fade still waiting out its delay has not changed the volume yet, so cancelling its timer
    // is enough.
    if (task.stepping) endFade(node, ambient, task.target);
    task.stepping = false;
  }
  // Too short to step, or already at the target: the fade ends here at once and the delay is not
  // waited for.
  if (duration <= 0.001 || std::fabs(slot(node).volume - target) < kSilent) {
    endFade(node, true, target);
    return;
  }
  task.target = target;
  // 0.5 s gives 15 steps and 1 s gives 30. Durations here exceed 0.001, so the ceiling is at least
  // 1 and the division by steps below is never by zero.
  const int steps = static_cast<int>(std::ceil(duration * 30));
  task.timer = loop_.scheduleTimer(seconds(delay), false, [this, node, ambient, target, steps] {
    LoopFade& running = ambient ? fadeAmbient_ : fadeMainMusic_;
    running.stepping = true;
    // Read when the delay is over rather than when fade() was called, so volume changes made in
    // between are taken into account.
    const float start = slot(node).volume;
    auto step = std::make_shared<int>(0);
    // The repeating timer takes the place of the one-shot delay timer in the same LoopFade, so a
    // single cancel stops whichever phase is active.
    running.timer = loop_.scheduleTimer(kFadeStepInterval, true, [this, node, ambient, target, steps, start, step] {
      LoopFade& current = ambient ? fadeAmbient_ : fadeMainMusic_;
      ++*step;
      // Computed from the start volume and the step count, so rounding does not build up: from 0
      // to 1 in 30 steps, step 15 gives 0.5.
      setNodeVolume(node, std::clamp(start + (target - start) * static_cast<float>(*step) / static_cast<float>(steps),
                                     0.0f, 1.0f));
      if (*step < steps) return;
      current.stepping = false;
      current.timer.cancel();
      // The last step has already reached the target up to rounding; ambience is set to it
      // exactly, music keeps the stepped value.
      endFade(node, ambient, target);
    });
  });
}

void ZorbSpeechSynthesizer::playSoundEffect(const std::filesystem::path& url) {
  loop_.assertCurrent();
  audio::AudioPlayerNode* effects = slot(Node::effects).node;
  if (!effects || !hasAudioGraph()) return;
  auto file = audio::AudioFile::read(url.string());
  if (!file) {
    print("Play sound effect error " + file.error().describe());
    return;
  }
  effects->setFormat((*file)->format());
  // Effects share one node that is left playing, so a new effect is queued after one that has not
  // finished.
  if (!effects->isPlaying()) effects->play();
  effects->scheduleBuffer(*file);
}

}  // namespace zorb::voice

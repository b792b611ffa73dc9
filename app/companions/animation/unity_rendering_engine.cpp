/*
 * Connects the app to a 3D engine that lives in a plug-in loaded at run time and is spoken to
 * through C function tables. The constructor opens the plug-in and claims its instance; start()
 * hands over the callback table and runs the engine, which registers its functions in delegates_
 * through that table. App calls look up such a function and are skipped when it is missing, while
 * engine callbacks come back through the context pointer and mostly leave as events through
 * emit(). A display link ticks the engine while it is loaded and not paused. Recording adds a
 * video processor that receives rendered frames on the main loop.
 */
#include "app/companions/animation/unity_rendering_engine.h"

#include <dlfcn.h>

#include <chrono>
#include <iostream>
#include <limits>
#include <mutex>
#include <set>

#include "app/companions/animation/video_processor.h"

namespace zorb::companions {

namespace {

// The context is the bridge's own address, put into calls_ by the constructor, so callbacks reach
// the bridge that registered them.
UnityRenderingEngine* self(void* context) { return static_cast<UnityRenderingEngine*>(context); }

// Integers that cross to the engine must fit in 32 bits; one that does not is
// a caller's fault, and the call is skipped rather than sent truncated.
std::optional<std::int32_t> narrow(std::int64_t value, const char* what) {
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    std::cerr << "UnityRenderingEngine: " << what << " " << value << " does not fit in 32 bits; call skipped\n";
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> narrowCount(std::size_t count, const char* what) {
  // The size is capped before the cast because a larger unsigned value would turn negative and
  // could slip through the 32-bit check. The capped value is still far too large, so narrow
  // refuses it.
  return narrow(static_cast<std::int64_t>(std::min<std::size_t>(count, std::numeric_limits<std::int64_t>::max())), what);
}

// The app's units: positions ×100, quaternions (r0, r1, r2, r3) → (r3, r0, r1, r2).
Keyframe keyframeFromPose(const float* pose) {
  // A pose is one flat run of floats: three position values for each bone, then four rotation
  // values for each bone. The caller must supply the whole run, as nothing here can check its
  // length.
  Keyframe frame;
  frame.positions.resize(UnityRenderingEngine::BONES_COUNT * 3);
  frame.rotations.resize(UnityRenderingEngine::BONES_COUNT * 4);
  for (int i = 0; i < UnityRenderingEngine::BONES_COUNT * 3; ++i) frame.positions[i] = pose[i] * 100.0f;
  const float* r = pose + UnityRenderingEngine::BONES_COUNT * 3;
  for (int b = 0; b < UnityRenderingEngine::BONES_COUNT; ++b) {
    // Moves the last component to the front: (0.1, 0.2, 0.3, 0.9) becomes (0.9, 0.1, 0.2, 0.3).
    frame.rotations[b * 4 + 0] = r[b * 4 + 3];
    frame.rotations[b * 4 + 1] = r[b * 4 + 0];
    frame.rotations[b * 4 + 2] = r[b * 4 + 1];
    frame.rotations[b * 4 + 3] = r[b * 4 + 2];
  }
  return frame;
}

// The plug-ins whose engine instance a bridge holds, by their entry table
// (one table for each loaded plug-in). Apps on several threads of one
// process may make bridges, hence the lock.
std::mutex heldEntriesLock;
std::set<const ZceEntry*> heldEntries;

// Returns false when the table is already in the set, which tells the constructor that another
// bridge holds this engine. Test and insertion happen under one lock, so two bridges cannot both
// win.
bool holdInstanceOf(const ZceEntry* entry) {
  std::lock_guard lock(heldEntriesLock);
  return heldEntries.insert(entry).second;
}

// Called after the instance is destroyed, so that the next bridge to claim the table does not meet
// the old instance.
void releaseInstanceOf(const ZceEntry* entry) {
  std::lock_guard lock(heldEntriesLock);
  heldEntries.erase(entry);
}

}  // namespace

// Builds the shared callback table once; each bridge copies it and fills in its own context. The
// lambdas capture nothing, as they must convert to plain C function pointers, so ctx is their one
// way to a bridge.
const ZceNativeCalls& UnityRenderingEngine::nativeCalls() {
  static const ZceNativeCalls calls = [] {
    ZceNativeCalls c{};
    c.on_set_delegate = [](void* ctx, int32_t id, ZceAnyFn fn) {
      // Unknown ids and the five accepted-but-unused registrations are kept
      // out of the table's use; a later registration replaces an earlier one.
      if (id >= 0 && id < ZCE_DELEGATE_COUNT) self(ctx)->delegates_[id] = fn;
    };
    c.on_start_scene_loaded = [](void* ctx) { self(ctx)->emit(engine_event::EngineLoaded{}); };
    c.on_character_scene_loaded = [](void* ctx, int32_t id) { self(ctx)->emit(engine_event::CharacterSceneLoaded{id}); };
    c.on_character_scene_unloaded = [](void* ctx, int32_t id) {
      self(ctx)->emit(engine_event::CharacterSceneUnloaded{id});
    };
    c.on_character_scene_loading_failed = [](void*, int32_t, const char*) {};
    c.need_play_audio = [](void* ctx) { return self(ctx)->useAsAudioOutput; };
    // A null string is dropped here and in the callbacks below, because building a std::string
    // from a null pointer is undefined.
    c.on_animation_event = [](void* ctx, const char* name) {
      if (name) self(ctx)->emit(engine_event::AnimationEvent{name});
    };
    // The engine's callback names no speech, so this event and the audio one below carry the id
    // last stored by playCharacterSpeech.
    c.on_animation_is_complete = [](void* ctx) {
      self(ctx)->emit(engine_event::AnimationIsComplete{self(ctx)->speechID_});
    };
    c.on_audio_is_complete = [](void* ctx) {
      self(ctx)->emit(engine_event::EngineAudioIsComplete{self(ctx)->speechID_});
    };
    c.on_review_progress_updated = [](void* ctx, float p) { self(ctx)->emit(engine_event::ReviewProgressUpdated{p}); };
    // Kept as state and raised as no event; loading or unloading a character sets it back to 0.
    c.on_review_frame_number_updated = [](void* ctx, int32_t n) { self(ctx)->reviewFrameNumber_ = n; };
    c.on_outfit_changed = [](void* ctx, const char* id, int32_t type) {
      if (id) self(ctx)->emit(engine_event::OutfitChanged{id, type});
    };
    c.on_outfit_loading_failed = [](void* ctx, const char* id, int32_t type) {
      if (id) self(ctx)->emit(engine_event::OutfitLoadingFailed{id, type});
    };
    // Background answers share the outfit events and carry the fixed type 99, where outfit answers
    // pass on the type given by the engine.
    c.on_outfit_background_changed = [](void* ctx, const char* id) {
      if (id) self(ctx)->emit(engine_event::OutfitChanged{id, 99});
    };
    c.on_outfit_background_loading_failed = [](void* ctx, const char* id) {
      if (id) self(ctx)->emit(engine_event::OutfitLoadingFailed{id, 99});
    };
    c.on_video_frame_rendered = [](void* ctx, const ZceTexture* texture, float dt) {
      self(ctx)->onVideoFrameRendered(texture, dt);
    };
    c.on_fps_analytics_event = [](void* ctx, const char* json) {
      if (!json) return;
      // A report that does not decode is dropped without an event.
      if (auto report = EngineFpsTrackingEvent::decode(json)) self(ctx)->emit(engine_event::FpsTracking{*report});
    };
    // These callbacks do nothing, but they are filled in so that an engine calling them finds a
    // function and not a null pointer.
    c.on_user_voice_volume_updated = [](void*, float) {};
    c.on_chat_message_added = [](void*, const char*, const char*) {};
    c.on_ai_audio_received = [](void*, const float*, int32_t, int32_t, const int32_t*, const float*, int32_t) {};
    c.on_conversation_state_changed = [](void*, const char*) {};
    return c;
  }();
  return calls;
}

// A failure at any step leaves entry_ and library_ null and a reason in loadError_. The object is
// still usable then: its operations do nothing or return empty results.
UnityRenderingEngine::UnityRenderingEngine(runtime::MainLoop& loop, EventSink events,
                                           const std::filesystem::path& pluginPath, std::string dataBundleId)
    : loop_(loop), events_(std::move(events)), fpsMeter_(std::make_unique<FPSMeter>(loop)) {
  // A copy, because the context differs for each bridge. The engine later receives the address of
  // this member, so the bridge must stay where it is while the engine runs.
  calls_ = nativeCalls();
  calls_.context = this;
  // RTLD_NOW makes an unresolved symbol fail here rather than at a first call in mid-use, and
  // RTLD_LOCAL keeps the plug-in's symbols from serving libraries loaded later.
  library_ = dlopen(pluginPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library_) {
    // dlerror may return null and is cleared by reading it, so it is read once and kept.
    const char* reason = dlerror();
    loadError_ = Error("companion_engine", "cannot load the companion engine at " + pluginPath.string() + ": " +
                                               (reason ? reason : "unknown reason"));
    std::cerr << "UnityRenderingEngine: " << loadError_->message() << "; companions are unavailable\n";
    return;
  }
  auto entryFn = reinterpret_cast<ZceEntryFn>(dlsym(library_, "zce_entry"));
  const ZceEntry* entry = entryFn ? entryFn() : nullptr;
  // The version is compared before any function of the table is called, since a table of another
  // version may be laid out differently.
  if (!entry || entry->abi_version != ZCE_ABI_VERSION) {
    loadError_ = Error("companion_engine", "the companion engine at " + pluginPath.string() +
                                               " has no entry of this version; companions are unavailable");
    std::cerr << "UnityRenderingEngine: " << loadError_->message() << "\n";
    dlclose(library_);
    // Cleared so that the destructor does not close the library a second time.
    library_ = nullptr;
    return;
  }
  // Opening the same library again yields the same table, so a second bridge is stopped here. It
  // closes just its own reference, and since its entry_ stays null its destructor does not release
  // the first bridge's claim.
  if (!holdInstanceOf(entry)) {
    loadError_ = Error("companion_engine", "the companion engine at " + pluginPath.string() +
                                               " is in use by another app in this process; companions are unavailable");
    std::cerr << "UnityRenderingEngine: " << loadError_->message() << "\n";
    dlclose(library_);
    library_ = nullptr;
    return;
  }
  // Set last, after all checks: a non-null entry_ means that this bridge holds the claim and must
  // give it back.
  entry_ = entry;
  framework_ = entry_->get_instance();
  entry_->set_data_bundle_id(framework_, dataBundleId.c_str());
}

// The order matters. Ticks and the pause timer stop first because both call into the instance; the
// recording is cancelled while the engine's functions still exist; the claim is released after the
// instance is gone; and the library is closed last because the entry table and its code live in
// it.
UnityRenderingEngine::~UnityRenderingEngine() {
  *alive_ = false;
  displayLink_ = {};
  pauseTask_ = {};
  if (videoProcessor_) videoProcessor_->cancelRecording();
  videoProcessor_.reset();
  if (entry_) {
    entry_->destroy_instance(framework_);
    releaseInstanceOf(entry_);
  }
  if (library_) dlclose(library_);
}

void UnityRenderingEngine::emit(EngineEvents event) {
  // Calling an empty std::function would throw, so a bridge without a sink drops its events. The
  // sink runs inside the engine's callback, before that returns.
  if (events_) events_(std::move(event));
}

// True when the engine answers 0; false without an engine.
bool UnityRenderingEngine::setEngineOption(const std::string& name, const std::string& value) {
  return entry_ && entry_->set_option(framework_, name.c_str(), value.c_str()) == 0;
}

std::string UnityRenderingEngine::engineCallLog() const {
  if (!entry_) return {};
  const char* log = entry_->call_log(framework_);
  return log ? log : "";
}

// Besides callers outside, start, resume and the video processor use this to set the tick rate. A
// rate of zero or less is ignored and the former one stays, which also keeps the division below
// valid.
void UnityRenderingEngine::setDisplayLinkRate(int framesPerSecond) {
  loop_.assertCurrent();
  if (framesPerSecond <= 0) return;
  // Stored before the early return, so a rate set before the start or during a pause takes effect
  // once ticking begins.
  displayRate_ = framesPerSecond;
  // A paused engine does nothing on a tick: its link stands still until it
  // resumes, so that a paused engine never wakes the app.
  if (!loaded_ || isUnityPaused_) return;
  // On the display's frames, as the window's own links: a frame of the
  // engine and one of the window share a turn of the loop.
  const float dt = 1.0f / static_cast<float>(framesPerSecond);
  // Assigning the handle replaces the former link. dt is the nominal step, about 0.0333 s at 30
  // frames per second, not a measured one. entry_ needs no test because loaded_ is set just when
  // it is present.
  displayLink_ = loop_.scheduleFrames(framesPerSecond, [this, dt] { entry_->tick(framework_, dt); });
}

std::optional<EngineViewFrame> UnityRenderingEngine::view(int width, int height) {
  if (!entry_ || !loaded_) return std::nullopt;
  const ZceTexture* texture = entry_->root_view(framework_, width, height);
  if (!texture || !texture->bgra || texture->width <= 0 || texture->height <= 0) return std::nullopt;
  EngineViewFrame frame{texture->width, texture->height, texture->bytes_per_row, {}};
  // Copies whole rows by the engine's stride, so readers must step by bytesPerRow and not by
  // width. A stride of 1600 with 800 rows copies 1280000 bytes. The cast comes before the product
  // so that it is not computed in int. The copy keeps the frame valid whatever the engine does
  // with its texture.
  frame.bgra.assign(texture->bgra, texture->bgra + static_cast<std::size_t>(texture->bytes_per_row) * texture->height);
  return frame;
}

// Does nothing once the engine is loaded or when the plug-in is unavailable. After a failed run
// loaded_ stays false, so a later call tries again.
void UnityRenderingEngine::start() {
  loop_.assertCurrent();
  if (loaded_ || !entry_) return;
  // Registered before the run so that the engine can already call back while it starts.
  entry_->register_api_for_native_calls(framework_, &calls_);
  static char name[] = "zorb";
  // Follows the convention of main: one argument, then a terminating null. The name is a mutable
  // array because argv takes char pointers.
  char* argv[] = {name, nullptr};
  if (entry_->run_embedded(framework_, 1, argv) != 0) {
    loadError_ = Error("companion_engine", "the companion engine did not start; companions are unavailable");
    std::cerr << "UnityRenderingEngine: " << loadError_->message() << "\n";
    return;
  }
  // Must be set before the next call, which schedules no ticks while it is false.
  loaded_ = true;
  setDisplayLinkRate(displayRate_);
}

// Drops a pending pause even if the state does not change, so resuming an engine that is still
// running is enough to cancel the rest planned by unloadCharacter.
void UnityRenderingEngine::setPaused(bool paused) {
  pauseTask_ = {};
  if (loaded_ && paused != isUnityPaused_) {
    // Updated before the rate is set again below, because setDisplayLinkRate returns early while
    // this flag is true.
    isUnityPaused_ = paused;
    entry_->pause(framework_, paused);
    if (paused) {
      displayLink_ = {};
    } else {
      setDisplayLinkRate(displayRate_);
    }
  }
}

void UnityRenderingEngine::switchLogLevel(std::int64_t level) {
  auto fn = delegate<ZceFnI32>(ZCE_SWITCH_LOG_LEVEL);
  // The pattern of the integer calls below: the value is narrowed first, so one that does not fit
  // is reported even if the engine registered no function, and the call needs both.
  if (auto v = narrow(level, "log level"); fn && v) fn(*v);
}

void UnityRenderingEngine::setRemoteAssetBundlesURL(const std::filesystem::path& folder) {
  if (auto fn = delegate<ZceFnStr>(ZCE_SET_REMOTE_ASSET_BUNDLES_URL)) fn(folder.c_str());
}

void UnityRenderingEngine::loadCharacter(std::int64_t sceneId,
                                         const std::optional<AvatarEngineConfiguration>& configuration) {
  loop_.assertCurrent();
  // Cancels the pause left by a recent unload and restarts the ticks, so that the engine is
  // running when the load request reaches it.
  setPaused(false);
  reviewFrameNumber_ = 0;
  // Held in a local so that the pointer passed below stays valid during the call; without a
  // configuration the engine gets null.
  std::optional<std::string> json;
  if (configuration) json = configuration->toJsonText();
  auto fn = delegate<ZceFnLoadCharacter>(ZCE_LOAD_CHARACTER);
  if (auto id = narrow(sceneId, "scene id"); fn && id) fn(*id, json ? json->c_str() : nullptr);
}

void UnityRenderingEngine::unloadCharacter() {
  loop_.assertCurrent();
  reviewFrameNumber_ = 0;
  if (auto fn = delegate<ZceFnVoid>(ZCE_UNLOAD_CHARACTER)) fn();
  // A second unload restarts the wait: unloads at 0 s and 0.3 s lead to a pause at 0.8 s, not at
  // 0.5 s. The handle is kept in a member so that a load or the destructor can drop the timer,
  // whose callback uses this.
  pauseTask_ = {};
  // The engine rests 0.5 s after an unload unless a load comes first.
  auto timer = loop_.scheduleTimer(std::chrono::milliseconds(500), false, [this] { setPaused(true); });
  pauseTask_ = std::move(timer);
}

std::optional<std::vector<Keyframe>> UnityRenderingEngine::getThreeFrames(float step,
                                                                          const AnimationModifier& modifier) {
  auto fn = delegate<ZceFnGetFrames>(ZCE_GET_THREE_FRAMES);
  if (!fn) return std::nullopt;
  const float* poses = fn(step);
  if (!poses) return std::nullopt;
  std::vector<Keyframe> frames;
  // The three poses lie back to back, so pose i starts at i * kPoseFloats. They are converted and
  // copied here, and the modifier therefore works on the app's units.
  for (int i = 0; i < 3; ++i) frames.push_back(keyframeFromPose(poses + i * kPoseFloats));
  applyModifier(frames, modifier);
  return frames;
}

std::optional<std::array<std::vector<float>, 2>> UnityRenderingEngine::getTwoBlendShapesFrames(float step) {
  auto fn = delegate<ZceFnGetFrames>(ZCE_GET_TWO_BLEND_SHAPES_FRAMES);
  if (!fn) return std::nullopt;
  const float* faces = fn(step);
  if (!faces) return std::nullopt;
  // One block holds both faces: the first BLENDSHAPES_COUNT floats are the first frame, the next
  // BLENDSHAPES_COUNT the second.
  return std::array<std::vector<float>, 2>{std::vector<float>(faces, faces + BLENDSHAPES_COUNT),
                                           std::vector<float>(faces + BLENDSHAPES_COUNT, faces + 2 * BLENDSHAPES_COUNT)};
}

std::optional<std::array<float, 3>> UnityRenderingEngine::getCameraPosition() {
  auto fn = delegate<ZceFnGetVector3>(ZCE_GET_CAMERA_POSITION);
  if (!fn) return std::nullopt;
  SharedVector3 v = fn();
  return std::array<float, 3>{v.x, v.y, v.z};
}

void UnityRenderingEngine::playCharacterSpeech(const std::string& speechID, std::span<const float> samples,
                                               std::int64_t sampleRate, std::span<const float> positions,
                                               std::span<const float> rotations, std::int64_t frameCount,
                                               std::span<const float> blendShapes, std::int64_t blendShapeFrameCount,
                                               std::span<const std::int32_t> emotions,
                                               std::span<const float> emotionActivationTimes,
                                               std::int64_t emotionsCount) {
  // Stored before the engine is called, so a completion raised during the call already names this
  // speech.
  speechID_ = speechID;
  auto fn = delegate<ZceFnPlayCharacterSpeech>(ZCE_PLAY_CHARACTER_SPEECH);
  auto count = narrowCount(samples.size(), "sample count");
  auto rate = narrow(sampleRate, "sample rate");
  auto frames = narrow(frameCount, "frame count");
  auto faceFrames = narrow(blendShapeFrameCount, "blend-shape frame count");
  auto emotionCount = narrow(emotionsCount, "emotion count");
  // All or nothing: one count that does not fit skips the whole speech, so the engine never
  // receives part of it.
  if (!fn || !count || !rate || !frames || !faceFrames || !emotionCount) return;
  // The engine gets bare pointers with counts, so the caller's frame and emotion counts must match
  // the spans.
  fn(samples.data(), *count, *rate, positions.data(), rotations.data(), *frames, blendShapes.data(), *faceFrames,
     emotions.data(), emotionActivationTimes.data(), *emotionCount);
}

void UnityRenderingEngine::appendAudio(std::span<const float> samples) {
  auto fn = delegate<ZceFnFloats>(ZCE_APPEND_AUDIO);
  if (auto count = narrowCount(samples.size(), "sample count"); fn && count) fn(samples.data(), *count);
}

void UnityRenderingEngine::appendAnimationData(std::span<const float> positions, std::span<const float> rotations,
                                               std::int64_t frameCount) {
  auto fn = delegate<ZceFnAppendAnimation>(ZCE_APPEND_ANIMATION);
  if (auto frames = narrow(frameCount, "frame count"); fn && frames) fn(positions.data(), rotations.data(), *frames);
}

void UnityRenderingEngine::appendBlendShapesData(std::span<const float> blendShapes, std::int64_t frameCount) {
  auto fn = delegate<ZceFnFloats>(ZCE_APPEND_BLEND_SHAPES_DATA);
  // The count passed is in frames, whereas appendAudio passes single floats through the same
  // function type.
  if (auto frames = narrow(frameCount, "frame count"); fn && frames) fn(blendShapes.data(), *frames);
}

void UnityRenderingEngine::interruptAndAppend(std::span<const float> positions, std::span<const float> rotations,
                                              std::int64_t frameCount, std::span<const float> blendShapes,
                                              std::int64_t blendShapeFrameCount) {
  auto fn = delegate<ZceFnInterruptAndAppend>(ZCE_INTERRUPT_AND_APPEND);
  auto frames = narrow(frameCount, "frame count");
  auto faceFrames = narrow(blendShapeFrameCount, "blend-shape frame count");
  if (fn && frames && faceFrames) fn(positions.data(), rotations.data(), *frames, blendShapes.data(), *faceFrames);
}

void UnityRenderingEngine::interrupt() {
  if (auto fn = delegate<ZceFnVoid>(ZCE_INTERRUPT)) fn();
}

void UnityRenderingEngine::interruptAndPlay(std::int32_t command, bool flag) {
  if (auto fn = delegate<ZceFnI32Bool>(ZCE_INTERRUPT_AND_PLAY)) fn(command, flag);
}

void UnityRenderingEngine::startReview() {
  loop_.assertCurrent();
  // The meter runs from startReview to stopReview whether or not the engine registered the review
  // functions.
  fpsMeter_->start();
  if (auto fn = delegate<ZceFnVoid>(ZCE_START_REVIEW)) fn();
}

void UnityRenderingEngine::stopReview() {
  loop_.assertCurrent();
  fpsMeter_->stop();
  if (auto fn = delegate<ZceFnVoid>(ZCE_STOP_REVIEW)) fn();
}

void UnityRenderingEngine::playReview() {
  loop_.assertCurrent();
  if (auto fn = delegate<ZceFnVoid>(ZCE_PLAY_REVIEW)) fn();
}

void UnityRenderingEngine::pauseReview() {
  loop_.assertCurrent();
  if (auto fn = delegate<ZceFnVoid>(ZCE_PAUSE_REVIEW)) fn();
}

std::vector<float> UnityRenderingEngine::getReviewAudioSamples() {
  auto countFn = delegate<ZceFnGetI32>(ZCE_GET_REVIEW_AUDIO_SAMPLES_COUNT);
  auto samplesFn = delegate<ZceFnGetFloats>(ZCE_GET_REVIEW_AUDIO_SAMPLES);
  if (!countFn || !samplesFn) return {};
  const std::int32_t count = countFn();
  const float* samples = samplesFn();
  // A null pointer or a count of zero or less yields an empty vector, as does a missing function.
  // Otherwise the samples are copied out of the engine's memory.
  if (count <= 0 || !samples) return {};
  return std::vector<float>(samples, samples + count);
}

void UnityRenderingEngine::setReviewProgress(float progress) {
  if (auto fn = delegate<ZceFnF32>(ZCE_SET_REVIEW_PROGRESS)) fn(progress);
}

float UnityRenderingEngine::getReviewProgress() {
  auto fn = delegate<ZceFnGetF32>(ZCE_GET_REVIEW_PROGRESS);
  return fn ? fn() : 0.0f;
}

// Needs the functions for starting, cancelling and freeing the texture before it begins, because a
// recording may use all three. The result is the processor's file or error.
runtime::Task<Result<std::filesystem::path>> UnityRenderingEngine::startVideoRecording(
    std::shared_ptr<VideoRecorder> recorder, float duration) {
  loop_.assertCurrent();
  auto startFn = delegate<ZceFnStartVideoRecording>(ZCE_START_VIDEO_RECORDING);
  auto cancelFn = delegate<ZceFnVoid>(ZCE_CANCEL_VIDEO_RECORDING);
  auto freeFn = delegate<ZceFnVoid>(ZCE_FREE_RENDER_TEXTURE);
  if (!startFn || !cancelFn || !freeFn) co_return Error("", "the engine cannot record", 0);
  // The processor can outlive the bridge, so its callbacks test this weak pointer before they
  // touch this. It expires when the bridge's alive_ is destroyed.
  std::weak_ptr<bool> alive = alive_;
  VideoProcessor::EngineCalls calls{
      .startVideoRecording = startFn,
      .cancelVideoRecording = cancelFn,
      .freeRenderTexture = freeFn,
      .setDisplayLinkRate = [this, alive](int fps) { if (!alive.expired()) setDisplayLinkRate(fps); },
  };
  auto processor = std::make_shared<VideoProcessor>(loop_, *fpsMeter_, std::move(calls), [this, alive](float p) {
    if (!alive.expired()) emit(engine_event::VideoRecordProgressUpdated{p});
  });
  // Stored before recording starts so that onVideoFrameRendered finds it for the first frame. The
  // local reference keeps the processor alive across the wait even if cancelVideoRecording drops
  // the member.
  videoProcessor_ = processor;
  auto recording = processor->startVideoRecording(std::move(recorder), duration);
  auto result = co_await std::move(recording);
  // No member is touched after the wait, as the bridge may be gone by then.
  co_return result;
}

// The engine is told to cancel within this call, while the processor is cancelled and dropped by a
// task posted to the loop. That task may run after the bridge is destroyed, hence the alive test.
void UnityRenderingEngine::cancelVideoRecording() {
  loop_.assertCurrent();
  std::weak_ptr<bool> alive = alive_;
  loop_.async([this, alive] {
    if (alive.expired() || !videoProcessor_) return;
    videoProcessor_->cancelRecording();
    videoProcessor_.reset();
  });
  if (auto fn = delegate<ZceFnVoid>(ZCE_CANCEL_VIDEO_RECORDING)) fn();
}

// Passes a rendered frame to the current recording on the main loop; without a recording the frame
// is dropped. The weak reference keeps a queued frame from prolonging a processor that has since
// been dropped.
void UnityRenderingEngine::onVideoFrameRendered(const ZceTexture* texture, float dt) {
  if (!texture || !texture->bgra || !videoProcessor_) return;
  // The texture stays the engine's until the free-texture call, so the
  // pointer is handed on and copied by the frame capture.
  std::weak_ptr<VideoProcessor> processor = videoProcessor_;
  loop_.async([processor, texture, dt] {
    if (auto p = processor.lock()) p->enqueueRenderedTexture(texture, dt);
  });
}

void UnityRenderingEngine::updatePersonality(std::int64_t personality) {
  auto fn = delegate<ZceFnI32>(ZCE_UPDATE_PERSONALITY);
  if (auto v = narrow(personality, "personality"); fn && v) fn(*v);
}

std::int64_t UnityRenderingEngine::getLastAudioPlayedTimeMs() {
  auto fn = delegate<ZceFnGetI32>(ZCE_GET_LAST_AUDIO_PLAYED_TIME_MS);
  // 0 stands both for a missing function and for an engine that reports 0.
  return fn ? static_cast<std::int64_t>(fn()) : 0;
}

void UnityRenderingEngine::playEffect(std::int64_t effect, bool flag) {
  auto fn = delegate<ZceFnI32Bool>(ZCE_PLAY_EFFECT);
  if (auto v = narrow(effect, "effect"); fn && v) fn(*v, flag);
}

void UnityRenderingEngine::buffState(std::int64_t state) {
  auto fn = delegate<ZceFnI32>(ZCE_BUFF_STATE);
  if (auto v = narrow(state, "buff state"); fn && v) fn(*v);
}

void UnityRenderingEngine::changeActiveBackground(std::int64_t index) {
  auto fn = delegate<ZceFnI32>(ZCE_CHANGE_ACTIVE_BACKGROUND);
  if (auto v = narrow(index, "background"); fn && v) fn(*v);
}

void UnityRenderingEngine::loadDynamicBackground(const std::string& url1, const std::string& url2, float a, float b) {
  if (auto fn = delegate<ZceFnLoadDynamicBackground>(ZCE_LOAD_DYNAMIC_BACKGROUND)) {
    // Each empty URL is passed as null, independently of the other, so one may be given alone.
    fn(url1.empty() ? nullptr : url1.c_str(), url2.empty() ? nullptr : url2.c_str(), a, b);
  }
}

void UnityRenderingEngine::changeCloth(const std::string& outfitId, bool withEffect) {
  // No outcome is returned here; the engine's outfit callbacks turn its answer into OutfitChanged
  // or OutfitLoadingFailed.
  if (auto fn = delegate<ZceFnStrBool>(ZCE_CHANGE_CLOTH)) fn(outfitId.c_str(), withEffect);
}

void UnityRenderingEngine::changeHair(const std::string& hairId) {
  if (auto fn = delegate<ZceFnStr>(ZCE_CHANGE_HAIR)) fn(hairId.c_str());
}

void UnityRenderingEngine::changeHairColor(float h, float s, float v, float intensity) {
  if (auto fn = delegate<ZceFnF32x4>(ZCE_CHANGE_HAIR_COLOR)) fn(h, s, v, intensity);
}

void UnityRenderingEngine::changeOutfitBackground(const std::string& backgroundId) {
  // The answer arrives as an outfit event of type 99.
  if (auto fn = delegate<ZceFnStr>(ZCE_CHANGE_OUTFIT_BACKGROUND)) fn(backgroundId.c_str());
}

void UnityRenderingEngine::setBackgroundTimingMode(std::int64_t mode) {
  auto fn = delegate<ZceFnI32>(ZCE_SET_BACKGROUND_TIMING_MODE);
  if (auto v = narrow(mode, "timing mode"); fn && v) fn(*v);
}

}  // namespace zorb::companions

// The stand-in companion engine behind the C interface of
// companion_engine_abi.h. One instance at a time; it advances only in
// `tick`. Scenes come from "scene_<id>.json" files in the asset-bundle
// folder; loads and appearance answers arrive after settable delays.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <cairo.h>
#include <nlohmann/json.hpp>

#include "app/companions/animation/companion_engine_abi.h"
#include "tools/companionengine/puppet_drawing.h"

namespace zorb::companion_engine {

namespace {

constexpr int kReviewRate = 24000;
constexpr double kReviewSeconds = 60.0;

struct SceneData {
  PuppetLook look;
  std::map<std::string, std::uint32_t> outfits;
  std::map<std::string, bool> hairStyles;  // id -> long
  std::map<std::string, std::uint32_t> backgrounds;
};

std::uint32_t parseColor(const nlohmann::json& value, std::uint32_t fallback) {
  if (!value.is_string()) return fallback;
  auto text = value.get<std::string>();
  if (text.size() != 7 || text[0] != '#') return fallback;
  try {
    return static_cast<std::uint32_t>(std::stoul(text.substr(1), nullptr, 16));
  } catch (...) {
    return fallback;
  }
}

std::optional<SceneData> readScene(const std::filesystem::path& folder, int id) {
  std::ifstream in(folder / ("scene_" + std::to_string(id) + ".json"));
  if (!in) return std::nullopt;
  auto j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  SceneData s;
  s.look.name = j.value("name", "");
  s.look.skin = parseColor(j.value("skin", nlohmann::json()), s.look.skin);
  s.look.hair = parseColor(j.value("hair", nlohmann::json()), s.look.hair);
  s.look.background = parseColor(j.value("background", nlohmann::json()), s.look.background);
  if (auto o = j.find("outfits"); o != j.end() && o->is_object()) {
    for (auto& [k, v] : o->items()) s.outfits[k] = parseColor(v, s.look.outfit);
  }
  if (auto o = j.find("hairStyles"); o != j.end() && o->is_object()) {
    for (auto& [k, v] : o->items()) s.hairStyles[k] = v == "long";
  }
  if (auto o = j.find("backgrounds"); o != j.end() && o->is_object()) {
    for (auto& [k, v] : o->items()) s.backgrounds[k] = parseColor(v, s.look.background);
  }
  if (!s.outfits.empty()) s.look.outfit = s.outfits.begin()->second;
  if (auto d = j.find("defaultOutfit"); d != j.end() && d->is_string() && s.outfits.contains(d->get<std::string>())) {
    s.look.outfit = s.outfits[d->get<std::string>()];
  }
  return s;
}

const char* delegateName(int id) {
  static const char* names[ZCE_DELEGATE_COUNT] = {
      "switchLogLevel", "setRemoteAssetBundlesURL", "loadCharacter", "unloadCharacter", "getThreeFrames",
      "getTwoBlendShapesFrames", "getCameraPosition", "playCharacterSpeech", "appendAudio", "appendAnimation",
      "appendBlendShapesData", "interruptAndAppend", "interrupt", "interruptAndPlay", "startReview", "stopReview",
      "playReview", "pauseReview", "setReviewProgress", "getReviewProgress", "getReviewAudioSamplesCount",
      "getReviewAudioSamples", "startVideoRecording", "cancelVideoRecording", "freeRenderTexture",
      "updatePersonality", "getLastAudioPlayedTimeMs", "playEffect", "buffState", "changeActiveBackground",
      "loadDynamicBackground", "changeCloth", "changeHair", "changeHairColor", "changeOutfitBackground",
      "setBackgroundTimingMode", "buttonPressed", "loadVRMCharacter", "getReviewPositionsCount",
      "getReviewRotationsCount", "getReviewPositions", "getReviewRotations", "audioSettingsReset",
      "setCameraDistance", "getBackgroundNames", "updateStickerText", "getBindingPoseOffsets", "getVRoidSceneID",
      "switchVolumePreset", "getDeviceModel", "getGraphicsDeviceName"};
  return id >= 0 && id < ZCE_DELEGATE_COUNT ? names[id] : "?";
}

struct Snapshot {
  double time;  // seconds of review audio before it
  PuppetPose pose;
  PuppetLook look;
};

struct Answer {
  double due;
  std::function<void()> send;
};

}  // namespace

}  // namespace zorb::companion_engine

using namespace zorb::companion_engine;

struct ZceEngine {
  ZceNativeCalls calls{};
  bool registered = false;
  bool running = false;
  bool paused = false;
  std::string bundleId;
  // Settings.
  std::filesystem::path assets;
  double loadDelay = 0.5;
  double answerDelay = 0.1;
  std::set<std::string> unregistered;
  bool failAnswers = false;
  bool neverAnswer = false;
  bool neverLoad = false;
  bool failStart = false;
  bool stopRendering = false;
  std::string log;
  // Time.
  double now = 0;
  double fpsWindowStart = 0;
  int fpsFrames = 0;
  int trackingIndex = 0;
  // Scene.
  std::optional<int> loadingScene;
  double loadDue = 0;
  std::optional<int> scene;
  std::optional<std::string> pendingConfiguration;
  SceneData sceneData;
  std::string cloth, hairStyle, outfitBackground;
  std::vector<Answer> answers;
  // Speech.
  std::vector<float> audio;
  int audioRate = 24000;
  double playTime = 0;  // seconds into the speech's animation
  // Seconds of `audio` played: the audio plays as a streaming source does,
  // waiting at its end for more rather than running ahead of it.
  double audioTime = 0;
  std::vector<float> positions, rotations, blend;  // module units
  std::int64_t frames = 0, blendFrames = 0;
  bool speaking = false, audioDone = true, animationDone = true;
  PuppetPose pose;
  std::vector<float> currentPositions = std::vector<float>(ZCE_BONES_COUNT * 3, 0.0f);
  std::vector<float> currentRotations = [] {
    std::vector<float> r(ZCE_BONES_COUNT * 4, 0.0f);
    for (int b = 0; b < ZCE_BONES_COUNT; ++b) r[b * 4] = 1.0f;
    return r;
  }();
  std::vector<float> currentFace = std::vector<float>(ZCE_BLENDSHAPES_COUNT, 0.0f);
  cairo_surface_t* dynamicBackground = nullptr;
  // Review: the last minute.
  std::deque<float> reviewAudio;
  std::deque<Snapshot> snapshots;
  double reviewStart = 0;  // review time of reviewAudio[0]
  bool reviewing = false, reviewPlaying = false;
  double reviewPosition = 0;  // seconds into the review
  std::vector<float> reviewAudioOut;
  // Recording.
  bool recording = false, waitingFree = false;
  double recDuration = 0, recTime = 0, recStart = 0;
  int recW = 0, recH = 0, recFps = 30;
  std::vector<std::uint8_t> recPixels;
  ZceTexture recTexture{};
  // Outputs handed to the app.
  std::vector<float> threeFrames = std::vector<float>(3 * ZCE_POSE_FLOATS);
  std::vector<float> twoFaces = std::vector<float>(2 * ZCE_BLENDSHAPES_COUNT);
  std::vector<std::uint8_t> viewPixels;
  ZceTexture viewTexture{};

  ~ZceEngine() {
    if (dynamicBackground) cairo_surface_destroy(dynamicBackground);
  }
  void record(const char* name) {
    log += name;
    log += '\n';
  }
  double reviewDuration() const { return static_cast<double>(reviewAudio.size()) / kReviewRate; }
};

namespace {

ZceEngine* g = nullptr;
// The holders of `g`: each get_instance is one, each destroy_instance
// releases one, and the last release frees the instance.
int gHolders = 0;

void answerLater(std::function<void()> send) {
  if (g->neverAnswer) return;
  g->answers.push_back({g->now + g->answerDelay, std::move(send)});
}

// Renders `look` and `pose` into `pixels` as BGRA (cairo's ARGB32 on little-endian).
void render(std::vector<std::uint8_t>& pixels, ZceTexture& texture, int w, int h, const PuppetLook& look,
            const PuppetPose& pose) {
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
  pixels.assign(static_cast<std::size_t>(stride) * h, 0);
  cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_ARGB32, w, h, stride);
  cairo_t* cr = cairo_create(surface);
  drawPuppet(cr, w, h, look, pose, g->dynamicBackground);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  texture = {pixels.data(), w, h, stride};
}

PuppetLook currentLook() {
  PuppetLook look = g->sceneData.look;
  if (auto it = g->sceneData.outfits.find(g->cloth); it != g->sceneData.outfits.end()) look.outfit = it->second;
  if (auto it = g->sceneData.hairStyles.find(g->hairStyle); it != g->sceneData.hairStyles.end()) look.longHair = it->second;
  if (auto it = g->sceneData.backgrounds.find(g->outfitBackground); it != g->sceneData.backgrounds.end()) {
    look.background = it->second;
  }
  return look;
}

void applyConfiguration(const char* json) {
  if (!json) return;
  auto j = nlohmann::json::parse(json, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return;
  if (auto o = j.find("outfitConfig"); o != j.end() && o->is_object()) {
    g->cloth = o->value("clothId", g->cloth);
    g->hairStyle = o->value("hairId", g->hairStyle);
    g->outfitBackground = o->value("backgroundId", g->outfitBackground);
  }
  if (auto c = j.find("hairColor"); c != j.end() && c->is_object()) {
    g->sceneData.look.hairH = c->value("h", 0.0f);
    g->sceneData.look.hairS = c->value("s", 0.0f);
    g->sceneData.look.hairV = c->value("v", 0.0f);
    g->sceneData.look.hairIntensity = c->value("intensity", 0.0f);
  }
}

// The pose of frame `index` of the queued animation (module units: positions
// in centimetres, rotations (w, x, y, z)).
void takeFrame(std::int64_t index) {
  if (index < g->frames) {
    std::copy_n(g->positions.begin() + index * ZCE_BONES_COUNT * 3, ZCE_BONES_COUNT * 3, g->currentPositions.begin());
    std::copy_n(g->rotations.begin() + index * ZCE_BONES_COUNT * 4, ZCE_BONES_COUNT * 4, g->currentRotations.begin());
  }
  if (index < g->blendFrames) {
    std::copy_n(g->blend.begin() + index * ZCE_BLENDSHAPES_COUNT, ZCE_BLENDSHAPES_COUNT, g->currentFace.begin());
  }
}

void clearSpeech() {
  g->audio.clear();
  g->positions.clear();
  g->rotations.clear();
  g->blend.clear();
  g->frames = g->blendFrames = 0;
  g->playTime = 0;
  g->audioTime = 0;
  g->speaking = false;
  g->audioDone = g->animationDone = true;
  std::fill(g->currentFace.begin(), g->currentFace.end(), 0.0f);
}

void appendFrames(const float* positions, const float* rotations, std::int32_t count) {
  if (!positions || !rotations || count <= 0) return;
  g->positions.insert(g->positions.end(), positions, positions + static_cast<std::size_t>(count) * ZCE_BONES_COUNT * 3);
  g->rotations.insert(g->rotations.end(), rotations, rotations + static_cast<std::size_t>(count) * ZCE_BONES_COUNT * 4);
  g->frames += count;
  g->animationDone = false;
  g->speaking = true;
}

void appendFaces(const float* faces, std::int32_t count) {
  if (!faces || count <= 0) return;
  g->blend.insert(g->blend.end(), faces, faces + static_cast<std::size_t>(count) * ZCE_BLENDSHAPES_COUNT);
  g->blendFrames += count;
}

// --- The engine's functions, registered with the app. ---

#define ZCE_LOG(name) g->record(name)

void fSwitchLogLevel(int32_t) { ZCE_LOG("switchLogLevel"); }
void fSetRemoteAssetBundlesURL(const char* path) {
  ZCE_LOG("setRemoteAssetBundlesURL");
  if (path) g->assets = path;
}
void fLoadCharacter(int32_t id, const char* json) {
  ZCE_LOG("loadCharacter");
  g->loadingScene = id;
  g->loadDue = g->now + g->loadDelay;
  g->cloth.clear();
  g->hairStyle.clear();
  g->outfitBackground.clear();
  g->pendingConfiguration = json ? std::optional<std::string>(json) : std::nullopt;
}
void fUnloadCharacter() {
  ZCE_LOG("unloadCharacter");
  g->loadingScene.reset();
  clearSpeech();
  if (g->scene) {
    const int id = *g->scene;
    g->scene.reset();
    g->calls.on_character_scene_unloaded(g->calls.context, id);
  }
}
const float* fGetThreeFrames(float) {
  ZCE_LOG("getThreeFrames");
  if (!g->scene) return nullptr;
  // The current pose and where it goes in the next two steps, in engine
  // units: positions in metres, rotations (x, y, z, w).
  for (int k = 0; k < 3; ++k) {
    float* out = g->threeFrames.data() + k * ZCE_POSE_FLOATS;
    for (int i = 0; i < ZCE_BONES_COUNT * 3; ++i) out[i] = g->currentPositions[i] / 100.0f;
    float* r = out + ZCE_BONES_COUNT * 3;
    for (int b = 0; b < ZCE_BONES_COUNT; ++b) {
      r[b * 4 + 0] = g->currentRotations[b * 4 + 1];
      r[b * 4 + 1] = g->currentRotations[b * 4 + 2];
      r[b * 4 + 2] = g->currentRotations[b * 4 + 3];
      r[b * 4 + 3] = g->currentRotations[b * 4 + 0];
    }
  }
  return g->threeFrames.data();
}
const float* fGetTwoBlendShapesFrames(float) {
  ZCE_LOG("getTwoBlendShapesFrames");
  if (!g->scene) return nullptr;
  std::copy(g->currentFace.begin(), g->currentFace.end(), g->twoFaces.begin());
  std::copy(g->currentFace.begin(), g->currentFace.end(), g->twoFaces.begin() + ZCE_BLENDSHAPES_COUNT);
  return g->twoFaces.data();
}
SharedVector3 fGetCameraPosition() {
  ZCE_LOG("getCameraPosition");
  return {0.0f, 1.45f, 1.2f};
}
void fPlayCharacterSpeech(const float* samples, int32_t count, int32_t rate, const float* positions,
                          const float* rotations, int32_t frames, const float* blend, int32_t blendFrames,
                          const int32_t*, const float*, int32_t) {
  ZCE_LOG("playCharacterSpeech");
  clearSpeech();
  if (samples && count > 0) g->audio.assign(samples, samples + count);
  g->audioRate = rate > 0 ? rate : 24000;
  g->audioDone = g->audio.empty();
  appendFrames(positions, rotations, frames);
  appendFaces(blend, blendFrames);
  g->speaking = true;
}
void fAppendAudio(const float* samples, int32_t count) {
  ZCE_LOG("appendAudio");
  if (!samples || count <= 0) return;
  g->audio.insert(g->audio.end(), samples, samples + count);
  g->audioDone = false;
  g->speaking = true;
}
void fAppendAnimation(const float* positions, const float* rotations, int32_t frames) {
  ZCE_LOG("appendAnimation");
  appendFrames(positions, rotations, frames);
}
void fAppendBlendShapes(const float* faces, int32_t frames) {
  ZCE_LOG("appendBlendShapesData");
  appendFaces(faces, frames);
}
void fInterruptAndAppend(const float* positions, const float* rotations, int32_t frames, const float* faces,
                         int32_t faceFrames) {
  ZCE_LOG("interruptAndAppend");
  clearSpeech();
  appendFrames(positions, rotations, frames);
  appendFaces(faces, faceFrames);
}
void fInterrupt() {
  ZCE_LOG("interrupt");
  clearSpeech();
}
// A command (a greeting's spin, a game's move) plays over the speech: the
// speech's audio, which the speaker goes on playing, goes on into the review.
void fInterruptAndPlay(int32_t command, bool) {
  ZCE_LOG("interruptAndPlay");
  g->pose.command = command;
  g->pose.commandAge = 0;
}
void fStartReview() {
  ZCE_LOG("startReview");
  g->reviewing = true;
  g->reviewPlaying = false;
  g->reviewPosition = 0;
}
void fStopReview() {
  ZCE_LOG("stopReview");
  g->reviewing = false;
  g->reviewPlaying = false;
}
void fPlayReview() {
  ZCE_LOG("playReview");
  g->reviewPlaying = true;
}
void fPauseReview() {
  ZCE_LOG("pauseReview");
  g->reviewPlaying = false;
}
void fSetReviewProgress(float p) {
  ZCE_LOG("setReviewProgress");
  g->reviewPosition = std::clamp<double>(p, 0, 1) * g->reviewDuration();
}
float fGetReviewProgress() {
  ZCE_LOG("getReviewProgress");
  const double d = g->reviewDuration();
  return d > 0 ? static_cast<float>(g->reviewPosition / d) : 0.0f;
}
int32_t fGetReviewAudioSamplesCount() {
  ZCE_LOG("getReviewAudioSamplesCount");
  return static_cast<int32_t>(g->reviewAudio.size());
}
const float* fGetReviewAudioSamples() {
  ZCE_LOG("getReviewAudioSamples");
  g->reviewAudioOut.assign(g->reviewAudio.begin(), g->reviewAudio.end());
  return g->reviewAudioOut.empty() ? nullptr : g->reviewAudioOut.data();
}
void fStartVideoRecording(float duration, int32_t w, int32_t h, int32_t fps) {
  ZCE_LOG("startVideoRecording");
  if (w <= 0 || h <= 0 || fps <= 0 || duration <= 0) return;
  g->recording = true;
  g->waitingFree = false;
  g->recDuration = duration;
  g->recTime = 0;
  g->recStart = g->reviewing ? g->reviewPosition : 0;
  g->recW = w;
  g->recH = h;
  g->recFps = fps;
}
void fCancelVideoRecording() {
  ZCE_LOG("cancelVideoRecording");
  g->recording = false;
  g->waitingFree = false;
}
void fFreeRenderTexture() {
  ZCE_LOG("freeRenderTexture");
  g->waitingFree = false;
}
void fUpdatePersonality(int32_t) { ZCE_LOG("updatePersonality"); }
int32_t fGetLastAudioPlayedTimeMs() {
  ZCE_LOG("getLastAudioPlayedTimeMs");
  return static_cast<int32_t>(g->playTime * 1000);
}
void fPlayEffect(int32_t effect, bool) {
  ZCE_LOG("playEffect");
  g->pose.effect = effect;
  g->pose.effectAge = 0;
}
void fBuffState(int32_t state) {
  ZCE_LOG("buffState");
  g->pose.buffState = state;
}
void fChangeActiveBackground(int32_t index) {
  ZCE_LOG("changeActiveBackground");
  g->pose.activeBackground = index;
  if (index == 0 && g->dynamicBackground) {
    cairo_surface_destroy(g->dynamicBackground);
    g->dynamicBackground = nullptr;
  }
}
void fLoadDynamicBackground(const char* url1, const char*, float, float) {
  ZCE_LOG("loadDynamicBackground");
  if (!url1) return;
  std::string path = url1;
  if (path.rfind("file://", 0) == 0) path = path.substr(7);
  cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return;
  }
  if (g->dynamicBackground) cairo_surface_destroy(g->dynamicBackground);
  g->dynamicBackground = image;
}
void fChangeCloth(const char* id, bool) {
  ZCE_LOG("changeCloth");
  const std::string outfit = id ? id : "";
  const bool known = g->scene && g->sceneData.outfits.contains(outfit) && !g->failAnswers;
  answerLater([outfit, known] {
    if (known) {
      g->cloth = outfit;
      g->calls.on_outfit_changed(g->calls.context, outfit.c_str(), 0);
    } else {
      g->calls.on_outfit_loading_failed(g->calls.context, outfit.c_str(), 0);
    }
  });
}
void fChangeHair(const char* id) {
  ZCE_LOG("changeHair");
  const std::string hair = id ? id : "";
  const bool known = g->scene && g->sceneData.hairStyles.contains(hair) && !g->failAnswers;
  answerLater([hair, known] {
    if (known) {
      g->hairStyle = hair;
      g->calls.on_outfit_changed(g->calls.context, hair.c_str(), 1);
    } else {
      g->calls.on_outfit_loading_failed(g->calls.context, hair.c_str(), 1);
    }
  });
}
void fChangeHairColor(float h, float s, float v, float intensity) {
  ZCE_LOG("changeHairColor");
  g->sceneData.look.hairH = h;
  g->sceneData.look.hairS = s;
  g->sceneData.look.hairV = v;
  g->sceneData.look.hairIntensity = intensity;
}
void fChangeOutfitBackground(const char* id) {
  ZCE_LOG("changeOutfitBackground");
  const std::string background = id ? id : "";
  const bool known = g->scene && g->sceneData.backgrounds.contains(background) && !g->failAnswers;
  answerLater([background, known] {
    if (known) {
      g->outfitBackground = background;
      g->calls.on_outfit_background_changed(g->calls.context, background.c_str());
    } else {
      g->calls.on_outfit_background_loading_failed(g->calls.context, background.c_str());
    }
  });
}
void fSetBackgroundTimingMode(int32_t) { ZCE_LOG("setBackgroundTimingMode"); }
void fButtonPressed(bool) { ZCE_LOG("buttonPressed"); }
void fLoadVRMCharacter(const char*) { ZCE_LOG("loadVRMCharacter"); }
int32_t fZero() { return 0; }
const float* fNoFloats() { return nullptr; }
void fNothing() {}
void fSetCameraDistance(float) { ZCE_LOG("setCameraDistance"); }
const char* const* fGetBackgroundNames(int32_t* count) {
  ZCE_LOG("getBackgroundNames");
  if (count) *count = 0;
  return nullptr;
}
void fUpdateStickerText(const char*) { ZCE_LOG("updateStickerText"); }

#undef ZCE_LOG

ZceAnyFn functionFor(int id) {
  switch (id) {
    case ZCE_SWITCH_LOG_LEVEL: return reinterpret_cast<ZceAnyFn>(&fSwitchLogLevel);
    case ZCE_SET_REMOTE_ASSET_BUNDLES_URL: return reinterpret_cast<ZceAnyFn>(&fSetRemoteAssetBundlesURL);
    case ZCE_LOAD_CHARACTER: return reinterpret_cast<ZceAnyFn>(&fLoadCharacter);
    case ZCE_UNLOAD_CHARACTER: return reinterpret_cast<ZceAnyFn>(&fUnloadCharacter);
    case ZCE_GET_THREE_FRAMES: return reinterpret_cast<ZceAnyFn>(&fGetThreeFrames);
    case ZCE_GET_TWO_BLEND_SHAPES_FRAMES: return reinterpret_cast<ZceAnyFn>(&fGetTwoBlendShapesFrames);
    case ZCE_GET_CAMERA_POSITION: return reinterpret_cast<ZceAnyFn>(&fGetCameraPosition);
    case ZCE_PLAY_CHARACTER_SPEECH: return reinterpret_cast<ZceAnyFn>(&fPlayCharacterSpeech);
    case ZCE_APPEND_AUDIO: return reinterpret_cast<ZceAnyFn>(&fAppendAudio);
    case ZCE_APPEND_ANIMATION: return reinterpret_cast<ZceAnyFn>(&fAppendAnimation);
    case ZCE_APPEND_BLEND_SHAPES_DATA: return reinterpret_cast<ZceAnyFn>(&fAppendBlendShapes);
    case ZCE_INTERRUPT_AND_APPEND: return reinterpret_cast<ZceAnyFn>(&fInterruptAndAppend);
    case ZCE_INTERRUPT: return reinterpret_cast<ZceAnyFn>(&fInterrupt);
    case ZCE_INTERRUPT_AND_PLAY: return reinterpret_cast<ZceAnyFn>(&fInterruptAndPlay);
    case ZCE_START_REVIEW: return reinterpret_cast<ZceAnyFn>(&fStartReview);
    case ZCE_STOP_REVIEW: return reinterpret_cast<ZceAnyFn>(&fStopReview);
    case ZCE_PLAY_REVIEW: return reinterpret_cast<ZceAnyFn>(&fPlayReview);
    case ZCE_PAUSE_REVIEW: return reinterpret_cast<ZceAnyFn>(&fPauseReview);
    case ZCE_SET_REVIEW_PROGRESS: return reinterpret_cast<ZceAnyFn>(&fSetReviewProgress);
    case ZCE_GET_REVIEW_PROGRESS: return reinterpret_cast<ZceAnyFn>(&fGetReviewProgress);
    case ZCE_GET_REVIEW_AUDIO_SAMPLES_COUNT: return reinterpret_cast<ZceAnyFn>(&fGetReviewAudioSamplesCount);
    case ZCE_GET_REVIEW_AUDIO_SAMPLES: return reinterpret_cast<ZceAnyFn>(&fGetReviewAudioSamples);
    case ZCE_START_VIDEO_RECORDING: return reinterpret_cast<ZceAnyFn>(&fStartVideoRecording);
    case ZCE_CANCEL_VIDEO_RECORDING: return reinterpret_cast<ZceAnyFn>(&fCancelVideoRecording);
    case ZCE_FREE_RENDER_TEXTURE: return reinterpret_cast<ZceAnyFn>(&fFreeRenderTexture);
    case ZCE_UPDATE_PERSONALITY: return reinterpret_cast<ZceAnyFn>(&fUpdatePersonality);
    case ZCE_GET_LAST_AUDIO_PLAYED_TIME_MS: return reinterpret_cast<ZceAnyFn>(&fGetLastAudioPlayedTimeMs);
    case ZCE_PLAY_EFFECT: return reinterpret_cast<ZceAnyFn>(&fPlayEffect);
    case ZCE_BUFF_STATE: return reinterpret_cast<ZceAnyFn>(&fBuffState);
    case ZCE_CHANGE_ACTIVE_BACKGROUND: return reinterpret_cast<ZceAnyFn>(&fChangeActiveBackground);
    case ZCE_LOAD_DYNAMIC_BACKGROUND: return reinterpret_cast<ZceAnyFn>(&fLoadDynamicBackground);
    case ZCE_CHANGE_CLOTH: return reinterpret_cast<ZceAnyFn>(&fChangeCloth);
    case ZCE_CHANGE_HAIR: return reinterpret_cast<ZceAnyFn>(&fChangeHair);
    case ZCE_CHANGE_HAIR_COLOR: return reinterpret_cast<ZceAnyFn>(&fChangeHairColor);
    case ZCE_CHANGE_OUTFIT_BACKGROUND: return reinterpret_cast<ZceAnyFn>(&fChangeOutfitBackground);
    case ZCE_SET_BACKGROUND_TIMING_MODE: return reinterpret_cast<ZceAnyFn>(&fSetBackgroundTimingMode);
    case ZCE_BUTTON_PRESSED: return reinterpret_cast<ZceAnyFn>(&fButtonPressed);
    case ZCE_LOAD_VRM_CHARACTER: return reinterpret_cast<ZceAnyFn>(&fLoadVRMCharacter);
    case ZCE_GET_REVIEW_POSITIONS_COUNT:
    case ZCE_GET_REVIEW_ROTATIONS_COUNT: return reinterpret_cast<ZceAnyFn>(&fZero);
    case ZCE_GET_REVIEW_POSITIONS:
    case ZCE_GET_REVIEW_ROTATIONS: return reinterpret_cast<ZceAnyFn>(&fNoFloats);
    case ZCE_AUDIO_SETTINGS_RESET: return reinterpret_cast<ZceAnyFn>(&fNothing);
    case ZCE_SET_CAMERA_DISTANCE: return reinterpret_cast<ZceAnyFn>(&fSetCameraDistance);
    case ZCE_GET_BACKGROUND_NAMES: return reinterpret_cast<ZceAnyFn>(&fGetBackgroundNames);
    case ZCE_UPDATE_STICKER_TEXT: return reinterpret_cast<ZceAnyFn>(&fUpdateStickerText);
    default: return reinterpret_cast<ZceAnyFn>(&fNothing);
  }
}

// --- Ticking. ---

void advanceSpeech(double dt) {
  // The audio plays on from where it stopped: samples appended after the
  // queued ones ran out play whole once they arrive, however long the
  // animation went on meanwhile.
  const double audioEnd = static_cast<double>(g->audio.size()) / g->audioRate;
  const double heardFrom = g->audioTime;
  if (g->speaking) {
    g->playTime += dt;
    g->audioTime = std::max(g->audioTime, std::min(g->audioTime + dt, audioEnd));
  }
  // The review keeps what was heard (silence between speeches and while
  // the audio waits for more) at its own rate.
  const auto reviewSamples = static_cast<std::int64_t>(std::llround(dt * kReviewRate));
  for (std::int64_t i = 0; i < reviewSamples; ++i) {
    float sample = 0;
    const double t = heardFrom + dt * static_cast<double>(i) / static_cast<double>(reviewSamples);
    if (g->speaking && t < g->audioTime) {
      const auto at = static_cast<std::int64_t>(t * g->audioRate);
      if (at >= 0 && at < static_cast<std::int64_t>(g->audio.size())) sample = g->audio[at];
    }
    g->reviewAudio.push_back(sample);
  }
  if (!g->speaking) {
    // At rest: the mouth closes, the head comes back.
    for (auto& w : g->currentFace) w *= 0.6f;
    g->currentPositions[0] *= 0.9f;
    return;
  }
  const auto index = static_cast<std::int64_t>(g->playTime * 30.0);
  takeFrame(std::min(index, std::max<std::int64_t>(g->frames, g->blendFrames) - 1));
  if (!g->audioDone && g->audioTime >= audioEnd) {
    g->audioDone = true;
    g->calls.on_audio_is_complete(g->calls.context);
  }
  if (!g->animationDone && index >= g->frames) {
    g->animationDone = true;
    g->calls.on_animation_is_complete(g->calls.context);
  }
  if (g->audioDone && g->animationDone) g->speaking = false;
}

PuppetPose livePose() {
  PuppetPose pose = g->pose;
  pose.time = g->now;
  pose.jaw = g->currentFace[ZCE_BLEND_JAW_OPEN];
  pose.mouthClose = g->speaking ? g->currentFace[ZCE_BLEND_MOUTH_CLOSE] : 1.0f;
  pose.funnel = g->currentFace[ZCE_BLEND_MOUTH_FUNNEL];
  pose.sway = g->currentPositions[0];
  const float w = std::clamp(g->currentRotations[4], -1.0f, 1.0f);
  pose.nod = 2.0f * std::acos(w) * (g->currentRotations[5] < 0 ? -1.0f : 1.0f);
  return pose;
}

void keepReviewWindow() {
  const auto limit = static_cast<std::size_t>(kReviewSeconds * kReviewRate);
  while (g->reviewAudio.size() > limit) {
    const std::size_t drop = g->reviewAudio.size() - limit;
    g->reviewAudio.erase(g->reviewAudio.begin(), g->reviewAudio.begin() + static_cast<std::ptrdiff_t>(drop));
    g->reviewStart += static_cast<double>(drop) / kReviewRate;
  }
  while (!g->snapshots.empty() && g->snapshots.front().time < g->reviewStart) g->snapshots.pop_front();
}

const Snapshot* snapshotAt(double reviewTime) {
  const double t = g->reviewStart + reviewTime;
  const Snapshot* best = nullptr;
  for (const auto& s : g->snapshots) {
    if (s.time <= t + 1e-9) best = &s;
    else break;
  }
  if (!best && !g->snapshots.empty()) best = &g->snapshots.front();
  return best;
}

void tickRecording() {
  if (!g->recording || g->waitingFree || g->stopRendering) return;
  // One frame past the duration, so the frame times cover it whatever the rounding.
  if (g->recTime >= g->recDuration + 1.0 / g->recFps) {
    g->recording = false;
    return;
  }
  const Snapshot* s = snapshotAt(g->recStart + g->recTime);
  PuppetLook look = s ? s->look : currentLook();
  PuppetPose pose = s ? s->pose : livePose();
  render(g->recPixels, g->recTexture, g->recW, g->recH, look, pose);
  g->waitingFree = true;
  const float dt = 1.0f / static_cast<float>(g->recFps);
  g->recTime += dt;
  g->calls.on_review_frame_number_updated(g->calls.context, static_cast<int32_t>(g->recTime * 30));
  g->calls.on_video_frame_rendered(g->calls.context, &g->recTexture, dt);
}

void tick(double dt) {
  g->now += dt;
  ++g->fpsFrames;
  if (g->loadingScene && !g->neverLoad && g->now >= g->loadDue) {
    const int id = *g->loadingScene;
    g->loadingScene.reset();
    if (auto data = readScene(g->assets, id)) {
      g->sceneData = std::move(*data);
      g->scene = id;
      applyConfiguration(g->pendingConfiguration ? g->pendingConfiguration->c_str() : nullptr);
      g->calls.on_character_scene_loaded(g->calls.context, id);
    } else {
      g->calls.on_character_scene_loading_failed(g->calls.context, id, "no such scene in the asset bundles");
    }
  }
  auto due = std::partition(g->answers.begin(), g->answers.end(), [](const Answer& a) { return a.due > g->now; });
  std::vector<Answer> ready(std::make_move_iterator(due), std::make_move_iterator(g->answers.end()));
  g->answers.erase(due, g->answers.end());
  for (auto& a : ready) a.send();

  g->pose.effectAge += dt;
  g->pose.commandAge += dt;
  if (g->reviewing) {
    if (g->reviewPlaying) {
      g->reviewPosition = std::min(g->reviewPosition + dt, g->reviewDuration());
      const double d = g->reviewDuration();
      g->calls.on_review_progress_updated(g->calls.context, d > 0 ? static_cast<float>(g->reviewPosition / d) : 0.0f);
    }
  } else if (g->scene) {
    advanceSpeech(dt);
    g->snapshots.push_back({g->reviewStart + g->reviewDuration(), livePose(), currentLook()});
    keepReviewWindow();
  }
  tickRecording();
  // A frame-rate report every ten seconds with a scene shown.
  if (g->scene && g->now - g->fpsWindowStart >= 10.0) {
    nlohmann::ordered_json report;
    report["averageFps"] = g->fpsFrames / (g->now - g->fpsWindowStart);
    report["criticalFpsRatio"] = 0.0;
    report["qualityPresetName"] = "standin";
    report["timeSinceStartup"] = g->now;
    report["timeSinceTrackingSessionStart"] = g->now - g->fpsWindowStart;
    report["trackingSessionIndex"] = g->trackingIndex++;
    report["sceneId"] = std::to_string(*g->scene);
    if (!g->cloth.empty()) report["clothId"] = g->cloth;
    if (!g->hairStyle.empty()) report["hairId"] = g->hairStyle;
    g->fpsWindowStart = g->now;
    g->fpsFrames = 0;
    const std::string text = report.dump();
    g->calls.on_fps_analytics_event(g->calls.context, text.c_str());
  }
}

// --- The entry. ---

ZceEngine* getInstance() {
  if (!g) g = new ZceEngine();
  ++gHolders;
  return g;
}

void setDataBundleId(ZceEngine* e, const char* id) { e->bundleId = id ? id : ""; }

void registerApi(ZceEngine* e, const ZceNativeCalls* calls) {
  if (!calls) return;
  e->calls = *calls;
  e->registered = true;
}

int32_t runEmbedded(ZceEngine* e, int32_t, char**) {
  if (!e->registered || e->failStart) return 1;
  e->running = true;
  for (int id = 0; id < ZCE_DELEGATE_COUNT; ++id) {
    if (e->unregistered.contains(delegateName(id))) continue;
    e->calls.on_set_delegate(e->calls.context, id, functionFor(id));
  }
  e->calls.on_start_scene_loaded(e->calls.context);
  return 0;
}

void pauseEngine(ZceEngine* e, bool paused) {
  e->paused = paused;
  e->record(paused ? "pause" : "resume");
}

void tickEngine(ZceEngine* e, float dt) {
  if (!e->running || e->paused || !(dt > 0)) return;
  tick(dt);
}

const ZceTexture* rootView(ZceEngine* e, int32_t w, int32_t h) {
  if (!e->running || w <= 0 || h <= 0) return nullptr;
  if (e->scene) {
    render(e->viewPixels, e->viewTexture, w, h, currentLook(), livePose());
  } else {
    PuppetLook empty;
    empty.skin = empty.hair = empty.outfit = empty.background;
    render(e->viewPixels, e->viewTexture, w, h, empty, PuppetPose{});
  }
  return &e->viewTexture;
}

int32_t setOption(ZceEngine* e, const char* name, const char* value) {
  if (!name || !value) return 1;
  const std::string n = name, v = value;
  auto seconds = [&](double& out) {
    try {
      out = std::stod(v) / 1000.0;
      return 0;
    } catch (...) {
      return 1;
    }
  };
  if (n == "asset_bundles") { e->assets = v; return 0; }
  if (n == "load_delay_ms") return seconds(e->loadDelay);
  if (n == "answer_delay_ms") return seconds(e->answerDelay);
  if (n == "fail_answers") { e->failAnswers = v == "1"; return 0; }
  if (n == "never_answer") { e->neverAnswer = v == "1"; return 0; }
  if (n == "never_load") { e->neverLoad = v == "1"; return 0; }
  if (n == "fail_start") { e->failStart = v == "1"; return 0; }
  if (n == "stop_rendering") { e->stopRendering = v == "1"; return 0; }
  if (n == "unregister") {
    e->unregistered.clear();
    std::stringstream list(v);
    for (std::string item; std::getline(list, item, ',');) {
      if (!item.empty()) e->unregistered.insert(item);
    }
    return 0;
  }
  return 1;
}

const char* callLog(ZceEngine* e) { return e->log.c_str(); }

// An instance already freed, or released more often than it was taken, is
// left alone: freeing it again would free it twice.
void destroyInstance(ZceEngine* e) {
  if (!e || e != g || gHolders <= 0) return;
  if (--gHolders > 0) return;
  g = nullptr;
  delete e;
}

const ZceEntry kEntry = {ZCE_ABI_VERSION, &getInstance, &setDataBundleId, &registerApi, &runEmbedded, &pauseEngine,
                         &tickEngine, &rootView, &setOption, &callLog, &destroyInstance};

}  // namespace

extern "C" __attribute__((visibility("default"))) const ZceEntry* zce_entry(void) { return &kEntry; }

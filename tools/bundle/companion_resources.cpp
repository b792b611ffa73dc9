// zorb_companion_resources: makes the companions' bundled resources. Run by
// the build with the development companion configuration:
// - every music track the configuration names, a few seconds of soft chords
//   that loop without a click, and "finger_snap.mp3", a short dry snap, all
//   MPEG layer III through libsndfile;
// - each character's grid portrait, "<imageName>_bg.png", drawn by the
//   companion engine plug-in in a 9:16 frame, and its round picture,
//   "<imageName>.png", a square of the same scene.
//
//   zorb_companion_resources OUT_DIR CONFIG.json ENGINE_PLUGIN RESOURCES_DIR
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/cli/program_options.h"
#include "app/companions/animation/rendering_engine_manager.h"
#include "app/companions/animation/video_recorder.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/core/image_codec.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kRate = 44100;
constexpr int kPortraitWidth = 360;
constexpr int kPortraitHeight = 640;
constexpr int kPictureSide = 512;

bool writeMp3(const fs::path& path, const std::vector<float>& samples) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) {
    std::fprintf(stderr, "zorb_companion_resources: cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
    return false;
  }
  const sf_count_t written = sf_write_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(file);
  return written == static_cast<sf_count_t>(samples.size());
}

// A dry snap: a click of bright noise that dies away in about 80 ms.
std::vector<float> fingerSnap() {
  std::mt19937 noise(7);
  std::uniform_real_distribution<float> uniform(-1, 1);
  std::vector<float> out(kRate / 4, 0.0f);
  float low = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const float white = uniform(noise);
    low += 0.35f * (white - low);
    const float bright = white - low;  // the noise above a few kHz
    const double envelope = std::min(1.0, t / 0.0015) * std::exp(-t / 0.018);
    out[i] = static_cast<float>(0.8 * envelope * bright + 0.25 * envelope * std::sin(2 * std::numbers::pi * 1900 * t));
  }
  return out;
}

// Four chords of two seconds, chosen by the track's name, each note with a
// soft attack and release, so that the end meets the start in silence.
std::vector<float> musicTrack(const std::string& name) {
  static const double kChords[][3] = {{220.00, 277.18, 329.63}, {246.94, 311.13, 369.99}, {196.00, 246.94, 293.66},
                                      {174.61, 220.00, 261.63}, {164.81, 207.65, 246.94}, {185.00, 233.08, 277.18}};
  const std::size_t seed = std::hash<std::string>{}(name);
  constexpr double kChordSeconds = 2;
  std::vector<float> out(static_cast<std::size_t>(4 * kChordSeconds * kRate), 0.0f);
  for (int c = 0; c < 4; ++c) {
    const auto& chord = kChords[(seed / (c + 1) + c) % std::size(kChords)];
    for (std::size_t i = 0; i < static_cast<std::size_t>(kChordSeconds * kRate); ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double envelope = std::min(1.0, t / 0.3) * std::min(1.0, (kChordSeconds - t) / 0.5);
      double v = 0;
      for (double f : chord) v += std::sin(2 * std::numbers::pi * f * t) + 0.2 * std::sin(4 * std::numbers::pi * f * t);
      out[static_cast<std::size_t>(c * kChordSeconds * kRate) + i] = static_cast<float>(0.12 * envelope * v);
    }
  }
  return out;
}

zorb::runtime::Task<void> apply(zorb::companions::RenderingEngineManager& manager,
                                zorb::companions::EngineAppearanceChange change) {
  (void)co_await manager.applyAppearance(std::move(change));
}

// Darkens the lower part of a grid portrait, as a studio picture falls off
// into shadow below the shoulders: the tile's white name and grey
// description are written over it, from about three fifths of the height
// down, so the shadow is already deep there whatever the backdrop's colour.
void shadeFloor(zorb::ui::PixelBuffer& pixels) {
  const int from = pixels.height * 40 / 100;
  const int deepest = pixels.height * 72 / 100;
  for (int y = from; y < pixels.height; ++y) {
    const double t = std::min(1.0, static_cast<double>(y - from) / std::max(1, deepest - from));
    const double keep = 1.0 - 0.8 * t * t * (3 - 2 * t);
    for (int x = 0; x < pixels.width; ++x) {
      std::uint8_t* p = &pixels.rgba[(static_cast<std::size_t>(y) * pixels.width + x) * 4];
      for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(p[c] * keep);
    }
  }
}

// Each character's portrait: the engine's picture of its scene, in the
// outfit the configuration's look names ("guns" for the after-dark Pelko).
bool drawPortraits(const fs::path& out, const nlohmann::json& characters, const fs::path& plugin,
                   const fs::path& resources) {
  using namespace zorb;
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  companions::RenderingEngineManager manager(loop, {.pluginPath = plugin}, {}, [](const std::string&) {});
  if (!manager.isAvailable()) {
    std::fprintf(stderr, "zorb_companion_resources: no companion engine at %s\n", plugin.c_str());
    return false;
  }
  manager.bridge().start();
  manager.bridge().setRemoteAssetBundlesURL(resources / "bundles");
  std::set<std::string> drawn;
  for (const auto& character : characters) {
    if (!character.is_object() || !character.value("imageName", nlohmann::json()).is_string() ||
        !character.value("characterSceneId", nlohmann::json()).is_number_integer()) {
      continue;
    }
    const std::string name = character["imageName"];
    if (name.empty() || name.find('/') != std::string::npos || !drawn.insert(name).second) continue;
    manager.loadCharacter(character["characterSceneId"].get<std::int64_t>(), std::nullopt);
    loop.advance(1s);
    if (!manager.isUnityViewReady()) {
      std::fprintf(stderr, "zorb_companion_resources: the scene of %s did not load\n", name.c_str());
      return false;
    }
    if (name.ends_with("_dark")) {
      auto task = runtime::spawn(loop, apply(manager, {companions::EngineAppearanceChange::Cloth{"guns", false}}));
      loop.advance(500ms);
    }
    for (const auto& [file, width, height] : {std::tuple{name + "_bg.png", kPortraitWidth, kPortraitHeight},
                                              std::tuple{name + ".png", kPictureSide, kPictureSide}}) {
      auto frame = companions::captureDrawablePixelBuffer(&manager.renderingImplementation(), width, height);
      auto image = frame ? companions::makeImage(*frame) : std::nullopt;
      if (image && file.ends_with("_bg.png")) shadeFloor(*image);
      if (!image || !ui::writePngFile(*image, out / file)) {
        std::fprintf(stderr, "zorb_companion_resources: cannot draw %s\n", file.c_str());
        return false;
      }
    }
    manager.unloadCharacter();
    loop.advance(1s);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  zorb::cli::ProgramOptions cli("zorb_companion_resources",
                                "Makes the companions' bundled sounds and grid portraits (run by the build).",
                                "zorb_companion_resources OUT_DIR CONFIG.json ENGINE_PLUGIN RESOURCES_DIR");
  std::string outDirectory;
  std::string configPath;
  std::string enginePlugin;
  std::string resourcesDirectory;
  cli.positional("OUT_DIR", outDirectory, "Where the sounds and portraits go.", true);
  cli.positional("CONFIG", configPath, "The companion configuration (JSON).", true);
  cli.positional("ENGINE_PLUGIN", enginePlugin, "The companion engine plug-in that draws the portraits.", true);
  cli.positional("RESOURCES_DIR", resourcesDirectory, "The characters' resources.", true);
  if (auto status = cli.parse(argc, argv)) return *status;
  const fs::path out = outDirectory;
  std::error_code error;
  fs::create_directories(out, error);
  std::ifstream in(configPath);
  const nlohmann::json values = nlohmann::json::parse(in, nullptr, false);
  const nlohmann::json* config = nullptr;
  if (values.is_object() && values.contains("dynamic_configs") && values["dynamic_configs"].is_object() &&
      values["dynamic_configs"].contains("avatar_config_domric")) {
    config = &values["dynamic_configs"]["avatar_config_domric"];
  }
  if (error || !config || !config->is_object()) {
    std::fprintf(stderr, "zorb_companion_resources: no companion configuration in %s\n", configPath.c_str());
    return 1;
  }
  if (!writeMp3(out / "finger_snap.mp3", fingerSnap())) return 1;
  for (const auto& entry : config->value("music", nlohmann::json::array())) {
    if (!entry.is_object() || !entry.contains("tracks") || !entry["tracks"].is_array()) continue;
    for (const auto& track : entry["tracks"]) {
      if (!track.is_string()) continue;
      const std::string name = track;
      // Names stay inside the folder.
      if (name.empty() || fs::path(name).has_parent_path() || name == "..") continue;
      if (!writeMp3(out / name, musicTrack(name))) return 1;
    }
  }
  if (!drawPortraits(out, config->value("characters", nlohmann::json::array()), enginePlugin, resourcesDirectory)) return 1;
  return 0;
}

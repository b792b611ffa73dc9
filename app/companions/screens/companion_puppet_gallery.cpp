/*
 * Runs the engine through a fixed script on a virtual clock and captures a picture after each of
 * four stages. The stages build on each other, since one engine and one character serve them all
 * and nothing here resets the appearance in between. The first capture that fails ends the run
 * with its error and drops the pictures already taken. The screen function draws the same script
 * at 360 by 640 and shows either the pictures or the error's message.
 */
#include "app/companions/screens/companion_puppet_gallery.h"

#include <chrono>

#include "app/companions/animation/rendering_engine_manager.h"
#include "app/companions/animation/video_recorder.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/core/image.h"

namespace zorb::companions {

namespace {

using namespace std::chrono_literals;

// Drops the result, so a change the engine refuses does not stop the gallery; the next capture
// simply shows whatever was applied. The change is taken by value because the coroutine may
// outlive the caller's copy.
runtime::Task<void> applyAppearance(RenderingEngineManager& m, EngineAppearanceChange change) {
  (void)co_await m.applyAppearance(std::move(change));
}

}  // namespace

Result<std::vector<PuppetPicture>> drawPuppetStates(const PuppetEngine& paths, int width, int height) {
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  RenderingEngineManager manager(loop, {.pluginPath = paths.plugin}, {}, [](const std::string&) {});
  if (!manager.isAvailable()) return *manager.bridge().loadError();
  auto& engine = manager.bridge();
  engine.start();
  engine.setRemoteAssetBundlesURL(paths.resources / "bundles");
  manager.loadCharacter(1, std::nullopt);
  // Virtual time moves only through these advances, so the load has exactly this second to finish
  // before the readiness check.
  loop.advance(1s);
  if (!manager.isUnityViewReady()) return Error("companion_engine", "the character did not load");

  std::vector<PuppetPicture> pictures;
  auto take = [&](const char* caption) -> Result<void> {
    auto frame = captureDrawablePixelBuffer(&engine, width, height);
    auto image = frame ? makeImage(*frame) : std::nullopt;
    if (!image) return Error("companion_engine", "the engine drew nothing");
    pictures.push_back({caption, std::move(*image)});
    return {};
  };
  if (auto r = take("Idle"); !r) return r.error();

  // Speaking: a second of wide-open, half-open frames.
  const int frames = 30;
  // Flat arrays, one block per frame: 213 is 3 floats for each of 71 entries and 284 is 4 for
  // each. Entry 1 of frame 2 thus starts its rotation at 2 * 284 + 4 = 572.
  std::vector<float> positions(frames * 213, 0.0f), rotations(frames * 284, 0.0f), faces(frames * 52, 0.0f);
  for (int f = 0; f < frames; ++f) {
    for (int b = 0; b < 71; ++b) rotations[f * 284 + b * 4] = 1;
    positions[f * 213] = 3.0f;
    faces[f * 52 + 17] = f % 2 ? 0.9f : 0.6f;
  }
  // The 24000 zero samples at a rate of 24000 last as long as the 30 frames, and the capture 100
  // ms in falls inside that second.
  engine.playCharacterSpeech("gallery", std::vector<float>(24000, 0.0f), 24000, positions, rotations, frames, faces,
                             frames, {}, {}, 0);
  loop.advance(100ms);
  if (auto r = take("Speaking"); !r) return r.error();
  engine.interrupt();
  loop.advance(500ms);

  using Change = EngineAppearanceChange;
  for (Change change : {Change{Change::Cloth{"dress", true}}, Change{Change::OutfitBackground{"night"}},
                        Change{Change::HairStyle{"bob"}}, Change{Change::HairColor{{0.12, 0.8, 0.95, 0.9}}}}) {
    // Each change gets 500 ms of its own before the next is spawned, which keeps them in list
    // order.
    auto task = runtime::spawn(loop, applyAppearance(manager, change));
    loop.advance(500ms);
  }
  if (auto r = take("Dress, night, bob"); !r) return r.error();

  engine.loadDynamicBackground((paths.resources / "backgrounds" / "sunset.png").string(), "", 0.85f, 1.0f);
  engine.playEffect(0, true);
  engine.buffState(3);
  engine.interruptAndPlay(5, true);
  loop.advance(300ms);
  if (auto r = take("Generated background"); !r) return r.error();
  manager.unloadCharacter();
  loop.advance(1s);
  return pictures;
}

ui::Node companionPuppetGalleryScreen(const PuppetEngine& engine) {
  using namespace ui::nodes;
  auto pictures = drawPuppetStates(engine, 360, 640);
  if (!pictures) return Text("Companion engine unavailable: " + pictures.error().message()).padding();
  std::vector<ui::Node> columns;
  for (auto& picture : *pictures) {
    columns.push_back(VStack({.spacing = 6}, {ImageNode(ui::Image::fromPixels(std::move(picture.pixels), 4)),
                                              Text(picture.caption).font(ui::Font::preferred(ui::TextStyle::caption1))}));
  }
  // The fixed indexes hold because a successful run returns exactly four pictures; adding or
  // removing a stage means changing this layout too.
  return ScrollView(VStack({.spacing = 16}, {HStack({.spacing = 12}, {columns[0], columns[1]}),
                                             HStack({.spacing = 12}, {columns[2], columns[3]})})
                        .padding());
}

}  // namespace zorb::companions

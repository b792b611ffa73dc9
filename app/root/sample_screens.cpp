/*
 * Gathers the sample screens of the app's folders into one list, and separately draws atmospheric
 * skies off screen, one finished frame per look. The list and the sky drawing share no state: the
 * skies get a thread pool and device of their own for the length of the call. The puppet sample
 * ties in the engine paths, which are looked up when its content is made.
 */
#include "app/root/sample_screens.h"

#include <chrono>
#include <iterator>
#include <memory>
#include <utility>

#include "app/cards/card_gallery_screens.h"
#include "app/cards/kinds/sports/views/sports_screens.h"
#include "app/cards/kinds/weather/weather_screens.h"
#include "app/companions/custom/custom_companion_gallery.h"
#include "app/companions/screens/companion_container_gallery.h"
#include "app/companions/screens/companion_puppet_gallery.h"
#include "app/conversation/artifacts/artifact_gallery.h"
#include "app/conversation/cells/reply_cells_screen.h"
#include "app/conversation/message/message_gallery.h"
#include "app/conversation/reasoning/reasoning_screens.h"
#include "app/conversation/response/reply_gallery.h"
#include "app/imagegen/feed/feed_screens.h"
#include "app/imagegen/input/image_input_gallery.h"
#include "app/imagegen/library/library_gallery_screens.h"
#include "app/imagegen/viewer/viewer_gallery_screens.h"
#include "app/root/companion_call_support.h"
#include "app/root/zorb_app.h"
#include "app/session/screens/atmospheric_renderer.h"
#include "app/shell/settings/settings_gallery.h"
#include "app/shell/sidebar/sidebar_screens.h"
#include "app/ui/ui_gallery_screens.h"
#include "app/voice/screen/voice_gallery_screens.h"
#include "platform/runtime/thread_pool.h"

namespace zorb::root {

std::vector<ui::SampleScreen> appSampleScreens(const SamplePictures& pictures) {
  std::vector<ui::SampleScreen> all;
  auto add = [&all](std::vector<ui::SampleScreen> samples) {
    // The parameter is the helper's own copy, so its screens can be moved out into the list.
    all.insert(all.end(), std::make_move_iterator(samples.begin()), std::make_move_iterator(samples.end()));
  };
  add(appui::uiSampleScreens());
  add(cards::cardSampleScreens());
  add(cards::sportsSampleScreens());
  add(weather::weatherSampleScreens());
  add(conversation::replyCellSampleScreens());
  // The lambda puts off builtPuppetEngine until the screen's content is asked for, so building the
  // list reads no engine settings.
  add({{"companion-puppet", [] { return companions::companionPuppetGalleryScreen(builtPuppetEngine()); },
        "the companion puppet's poses side by side"}});
  add(companions::companionSampleScreens());
  add(companions::customCompanionSampleScreens());
  add(conversation::reasoningSampleScreens());
  add(conversation::artifacts::artifactSampleScreens());
  add(conversation::reply::replySampleScreens());
  add(conversation::message::messageSampleScreens());
  add(sidebar::sidebarSampleScreens());
  add(voice::voiceSampleScreens());
  add(imagegen::imageInputSampleScreens());
  add(imagegen::feedSampleScreens(pictures));
  add(shell::settings::settingsSampleScreens());
  add(imagegen::librarySampleScreens(pictures));
  add(imagegen::viewerSampleScreens());
  return all;
}

companions::PuppetEngine builtPuppetEngine() {
  // Read afresh on each call; nothing is cached here.
  const CompanionPaths paths = companionPathsOf(ZorbAppSettings::fromEnvironment());
  return {.plugin = paths.engine, .resources = paths.resources};
}

Result<void> drawAtmosphericSkies(runtime::MainLoop& loop, const std::vector<SkyLook>& looks,
                                  const std::function<Result<void>(std::size_t index, const ui::Image& sky)>& each,
                                  const std::function<void(const std::string& line)>& log) {
  runtime::ThreadPool pool(2, loop);
  auto device = std::make_shared<metal::Device>(pool);
  session::screens::registerAtmosphericShaders(metal::FunctionLibrary::defaultLibrary());
  // Drops the level and tolerates an empty `log`, so the renderer can be given a callback in
  // either case.
  auto lines = [log](const std::string& line, foundation::LogLevel) {
    if (log) log(line);
  };
  for (std::size_t i = 0; i < looks.size(); ++i) {
    // View and renderer are made anew for each look, so no size, mode or start time carries over
    // to the next; the device is shared.
    metal::MetalKitView view(loop, device);
    view.setDrawableSize(looks[i].size);
    auto renderer = session::screens::AtmosphericRenderer::create(view, loop.clock(), lines);
    if (!renderer) return Error("zorb", "the atmospheric renderer could not be made");
    renderer->isDarkMode = looks[i].dark;
    // Backdating the start fixes the animation's age: with the clock at 10 s the start is 7.5 s,
    // so the frame shows the sky at about 2.5 s. It has to be set before the draw.
    renderer->startTime = loop.clock().now() - std::chrono::milliseconds(2500);
    renderer->drawInView(view);
    if (!renderer->lastCommandBuffer) return Error("zorb", "the atmospheric frame was not drawn");
    // The pixels are read just below, so the frame's commands must have finished first.
    renderer->lastCommandBuffer->waitUntilCompleted();
    // The drawable the frame went to (the view keeps it until its next frame).
    if (auto handed = each(i, ui::Image::fromPixels(view.currentDrawable()->pixels())); !handed) return handed;
  }
  // Reached when each look was drawn and accepted, and also for an empty `looks`. A failure
  // returns earlier, leaving later looks undrawn.
  return {};
}

}  // namespace zorb::root

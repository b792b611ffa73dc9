#include "app/root/sample_screens.h"

#include <iterator>
#include <utility>

#include "app/cards/card_gallery_screens.h"
#include "app/cards/sports/views/sports_screens.h"
#include "app/cards/weather/weather_screens.h"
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
#include "app/shell/settings/settings_gallery.h"
#include "app/shell/sidebar/sidebar_screens.h"
#include "app/ui/ui_gallery_screens.h"
#include "app/voice/screen/voice_gallery_screens.h"

namespace zorb::root {

std::vector<ui::SampleScreen> appSampleScreens(const SamplePictures& pictures) {
  std::vector<ui::SampleScreen> all;
  auto add = [&all](std::vector<ui::SampleScreen> samples) {
    all.insert(all.end(), std::make_move_iterator(samples.begin()), std::make_move_iterator(samples.end()));
  };
  add(appui::uiSampleScreens());
  add(cards::cardSampleScreens());
  add(cards::sportsSampleScreens());
  add(weather::weatherSampleScreens());
  add(conversation::replyCellSampleScreens());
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
  return {.plugin = companionPathFromEnvironment("ZORB_COMPANION_ENGINE", ZORB_COMPANION_ENGINE_DEFAULT_PATH),
          .resources = companionPathFromEnvironment("ZORB_COMPANION_RESOURCES", ZORB_COMPANION_RESOURCES_DIR)};
}

}  // namespace zorb::root

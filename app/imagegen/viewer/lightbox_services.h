// LightboxServices: what a lightbox uses of the image engine, the
// conversation store and the app, as functions handed in from above (the
// engine's link fills the engine's side, the app its own). Every lightbox
// a lightbox opens gets the same services.
//
// The functions come in groups, one per kind of caller: media, generation,
// prompts, the image-edit conversation, favourites, the screens around and
// the logs; each class of the lightbox uses the groups of its callers.
//
// An absent function does nothing: loaders then deliver nothing, queries
// answer empty or false, and publications go nowhere.
//
// Values only; the functions are called on the main loop.
//
//   LightboxServices services = link.services(timeline);
//   services.screens.dismissToFeed = [feed] { feed->dismissAll(); };
//   auto lightbox = LumoraLightboxViewController::make(services, item, false, false);
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "app/imagegen/viewer/lightbox_actions_view.h"
#include "app/imagegen/viewer/lightbox_favorite_services.h"
#include "app/imagegen/viewer/lightbox_generation_services.h"
#include "app/imagegen/viewer/lightbox_image_edit_services.h"
#include "app/imagegen/viewer/lightbox_log_services.h"
#include "app/imagegen/viewer/lightbox_media_services.h"
#include "app/imagegen/viewer/lightbox_prompt_services.h"
#include "app/imagegen/viewer/lightbox_screen_services.h"
#include "platform/runtime/main_loop.h"

namespace zorb::ui {
class Timeline;
}  // namespace zorb::ui

namespace zorb::imagegen {

class LumoraLightboxViewController;

struct LightboxServices {
  // Out of line: the many handlers are copied and destroyed by code compiled
  // once, in the viewer library.
  LightboxServices();
  LightboxServices(const LightboxServices&);
  LightboxServices(LightboxServices&&) noexcept;
  LightboxServices& operator=(const LightboxServices&);
  LightboxServices& operator=(LightboxServices&&) noexcept;
  ~LightboxServices();

  runtime::MainLoop* loop = nullptr;
  ui::Timeline* timeline = nullptr;
  // Feature gates by name, read at each use.
  std::function<bool(std::string_view gate)> checkGate;
  LightboxActionsContext actions;

  // Starts the deliveries of the engine's channels to a new lightbox; the
  // subscriptions end with the lightbox.
  std::function<void(const std::shared_ptr<LumoraLightboxViewController>&)> attach;

  LightboxMediaServices media;
  LightboxGenerationServices generation;
  LightboxPromptServices prompts;
  LightboxImageEditServices imageEdit;
  LightboxFavoriteServices favorites;
  LightboxScreenServices screens;
  LightboxLogServices logs;
};

}  // namespace zorb::imagegen

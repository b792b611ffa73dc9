/*
 * Assembles the reply renderer: its options, its callbacks and the drawing of cards. One method
 * fills the options from the app's settings and parts, creates the renderer and stores it in those
 * parts, or returns the creation error. The window, image loader, asset requests and main view
 * model are reached through closures that look them up when called, so they may be set after this
 * code has run.
 */
#include "app/root/zorb_app.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "app/cards/image_fetcher.h"
#include "app/cards/kinds/weather/weather_unit_store.h"
#include "app/cards/zorb_card_view.h"
#include "app/conversation/artifacts/artifact_services.h"
#include "app/markdown/code_block_view.h"
#include "app/markdown/content/reply_rendering.h"
#include "app/markdown/content/social_network_cards.h"
#include "app/markdown/markdown_view_wrapper.h"
#include "app/root/app_artifact_services.h"
#include "app/root/card_kinds.h"
#include "app/root/zorb_app_parts.h"
#include "app/shell/startup/app_hooks.h"
#include "app/ui/authenticated_asset_requests.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/foundation/json_document.h"
#include "platform/ui/views/window.h"

namespace zorb::root {

namespace {

// What the social-network users card opens, through the app's window once
// there is one.
markdown::CardActions usersCardActions(std::shared_ptr<std::weak_ptr<ui::Window>> slot) {
  // The closures hold the slot weakly, so card views that keep these actions prolong the life of
  // neither the slot nor the window. Each call looks both up again: before a window is put in the
  // slot, or once it is gone, openURL does nothing and canOpenURL answers false.
  std::weak_ptr<std::weak_ptr<ui::Window>> weakSlot = slot;
  auto window = [weakSlot]() -> std::shared_ptr<ui::Window> {
    auto held = weakSlot.lock();
    return held ? held->lock() : nullptr;
  };
  markdown::CardActions actions;
  actions.openURL = [window](const std::string& url) {
    if (auto w = window()) w->system().openURL(url);
  };
  actions.canOpenURL = [window](const std::string& url) {
    auto w = window();
    return w && w->system().canOpenURL(url);
  };
  actions.webOrigin = markdown::MarkdownContentServices{}.socialNetworkWebOrigin;
  return actions;
}

}  // namespace

Result<void> ZorbApp::buildRendering() {
  Parts& p = *parts_;
  // The card kinds built outside the card library, before any card parser
  // (the store's, the backend's) takes the shared decoder; their views are
  // this app's, the users card's opening in this app's window.
  registerCardKinds();
  std::shared_ptr<const cards::CardViews> views = makeCardViews(usersCardActions(p.window));
  auto hooks = p.hooks;
  markdown::ReplyRenderingOptions options;
  options.loop = options_.loop;
  // Every card view, wherever a reply is drawn, with the app's shared card
  // objects in its environment.
  p.cardEnvironment = std::make_shared<CardEnvironment>();
  // The empty owner makes this a non-owning shared_ptr: releasing it never deletes the defaults,
  // so they must outlive the store.
  p.cardEnvironment->units = std::make_shared<weather::WeatherUnitStore>(
      std::shared_ptr<foundation::UserDefaults>(std::shared_ptr<void>(), options_.defaults));
  p.cardEnvironment->images = std::make_shared<cards::ImageCache>();
  // The environment's assets are read on each draw, so asset requests set later reach the cards
  // drawn after that. Until then a card gets just the units and images, and without the
  // environment the bare view.
  options.cardView = [views, weak = std::weak_ptr<CardEnvironment>(p.cardEnvironment)](const models::ZorbCard& card) {
    ui::Node view = cards::ZorbCardView(card, views);
    auto environment = weak.lock();
    if (!environment) return view;
    view = view.environmentObject(environment->units).environmentObject(environment->images);
    return environment->assets ? view.environmentObject(environment->assets) : view;
  };
  options.checkGate = [hooks](const std::string& gate) { return hooks->checkGate(gate); };
  options.log = p.log;
  options.logEvent = [hooks](const std::string& name, const std::map<std::string, std::string>& properties,
                             const telemetry::Trackers&) {
    // Starting from an object keeps an event without properties an empty object rather than null.
    // The trackers are not passed on.
    foundation::Json json = foundation::Json::object();
    for (const auto& [key, value] : properties) json[key] = value;
    hooks->event(name, json);
  };
  // Getters instead of pointers, because parts_->images is filled later, by the scene's
  // configureImagePipeline step; a pointer taken here would miss that loader.
  options.imageLoader = appImageLoader([this] { return parts_->images.get(); },
                                       [this] { return parts_->cardEnvironment->assets.get(); });
  options.mainViewModel = [slot = p.replyMain] { return slot->lock(); };
  options.artifactContentOrigin = options_.settings.artifactContentOrigin;
  options.javaScriptBundles = options_.settings.javaScriptBundles;
  auto rendering = markdown::ReplyRendering::create(std::move(options));
  // On failure p.rendering keeps its former value, although the card environment has already been
  // replaced.
  if (!rendering) return rendering.error();
  p.rendering = std::move(*rendering);
  return {};
}

}  // namespace zorb::root

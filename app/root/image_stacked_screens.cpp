/*
 * Builds the lightbox and library controllers that the feed stacks above itself, and describes
 * such a controller back to the feed. A shared StackedState holds the parts, the engine links and
 * the delegates; the caller's `keep` owns it, while the factories hold it weakly and return null
 * once it is gone. Making a screen also needs the host's window, because its timeline drives the
 * services, so requests before that return null too. Lightboxes asked for by the feed and by the
 * library go through StackedState::lightbox, which prepares keyboards and services before it
 * attaches the controller to the engine link.
 */
#include "app/root/image_stacked_screens.h"

#include <utility>
#include <vector>

#include "app/imagegen/library/library_engine_link.h"
#include "app/imagegen/library/lumora_library_view.h"
#include "app/imagegen/library/media_tile_engine_link.h"
#include "app/imagegen/viewer/lightbox_engine_link.h"
#include "app/imagegen/viewer/lumora_feed_section_view.h"
#include "app/imagegen/viewer/lumora_lightbox_view_controller.h"
#include "app/imagegen/viewer/unfavorite_confirmation_sheet_view.h"
#include "app/input/keyboard_tracking_view_model.h"
#include "platform/ui/views/window.h"

namespace zorb::root {

namespace {

using imagegen::FeedLibraryAnswers;
using imagegen::FeedLightboxAnswers;
using imagegen::LumoraFeedStack;
using imagegen::LumoraImage;
using imagegen::LumoraLightboxViewController;

// A lightbox's calls as the feed answers them.
class FeedLightboxDelegate final : public imagegen::LumoraLightboxViewControllerDelegate {
 public:
  explicit FeedLightboxDelegate(FeedLightboxAnswers answers) : answers_(std::move(answers)) {}
  void lightboxDidLike(const LumoraImage& item, bool isVideo) override {
    if (answers_.didSave) answers_.didSave(item, isVideo);
  }
  void lightboxDidUnlike(const LumoraImage& item) override {
    if (answers_.didUnsave) answers_.didUnsave(item);
  }
  // Runs the same `closed` answer as lightboxDidClose, so a controller that makes both calls
  // reaches the feed twice for one closing; the answer has to bear repetition.
  void lightboxWillClose() override {
    if (answers_.closed) answers_.closed();
  }
  void lightboxDidClose(LumoraLightboxViewController&) override {
    if (answers_.closed) answers_.closed();
  }

 private:
  FeedLightboxAnswers answers_;
};

// The saved-media library as a stacked screen: its view fills the
// controller; closing dismisses it and tells the feed.
class LibraryScreen final : public ui::ViewController, public imagegen::LumoraStackViewController {
 public:
  LibraryScreen(imagegen::LumoraLibraryView::Services services, FeedLibraryAnswers answers,
                std::function<void(const LumoraImage&, LibraryScreen&)> openViewer)
      : services_(std::move(services)), answers_(std::move(answers)), openViewer_(std::move(openViewer)) {}
  std::string className() const override { return "LumoraLibraryViewController"; }

  void loadView() override {
    // Works on a copy, so the callbacks below, which point at this screen, go into the view and
    // services_ stays as it was given.
    auto services = services_;
    // Captures a plain `this`: the callback goes into the view this screen owns, and a strong
    // pointer there could keep the screen alive through its own view.
    services.close = [this] {
      // Dismissing may drop the last outside reference to this screen; `keep` holds it until
      // answers_ has been read and called.
      auto keep = shared_from_this();
      dismiss(true);
      if (answers_.closed) answers_.closed();
    };
    services.openViewer = [this](const LumoraImage& item) {
      if (openViewer_) openViewer_(item, *this);
    };
    // A favourite removed from a tile is confirmed first with the viewer's
    // sheet, presented by this screen.
    services.confirmUnfavorite = [this](std::function<void()> confirmed) {
      imagegen::presentUnfavoriteSheet(*this, std::move(confirmed));
    };
    library_ = std::make_shared<imagegen::LumoraLibraryView>(std::move(services));
    setView(library_);
  }
  const std::shared_ptr<imagegen::LumoraLibraryView>& library() const { return library_; }

  // The prompts and pictures the feed answers go on to the viewer opened
  // above the library, which asked for them; the library itself shows none.
  bool acceptPrompt(const imagegen::LumoraPrompt& prompt) override {
    // A cross-cast from the controller to its stack interface. It gives null when nothing is
    // presented or when the controller has no such interface, and the prompt is then reported as
    // not accepted.
    auto* above = dynamic_cast<imagegen::LumoraStackViewController*>(presentedViewController());
    return above && above->acceptPrompt(prompt);
  }
  bool acceptImageSection(const imagegen::LumoraImageSection& section) override {
    auto* above = dynamic_cast<imagegen::LumoraStackViewController*>(presentedViewController());
    return above && above->acceptImageSection(section);
  }
  // The library is already the screen on show, so there is nothing to open.
  void openLibrary() override {}

 private:
  imagegen::LumoraLibraryView::Services services_;
  FeedLibraryAnswers answers_;
  std::function<void(const LumoraImage&, LibraryScreen&)> openViewer_;
  std::shared_ptr<imagegen::LumoraLibraryView> library_;
};

// What the factories share. They reach it through weak pointers, so it dies with the caller's
// `keep` and not with the last closure.
struct StackedState {
  FeedStackedParts parts;
  std::unique_ptr<imagegen::LightboxEngineLink> lightboxes;
  std::unique_ptr<imagegen::LibraryEngineLink> libraries;
  // Made on the host's window with the first lightbox when the app gave
  // none.
  std::unique_ptr<input::KeyboardTrackingViewModel> ownKeyboardTracking;
  // The feed's section views, made with the first section shown in a window.
  imagegen::FeedSectionViews sectionViews;
  // The feed's delegates of the lightboxes it opened, while they live.
  std::vector<std::pair<std::weak_ptr<ui::ViewController>, std::shared_ptr<FeedLightboxDelegate>>> delegates;

  // Looked up at each request, since the host may be named after the factories are made and may
  // not be in a window yet; null means no screen can be made now.
  ui::Timeline* timeline() const {
    ui::Window* window = parts.host ? parts.host->window() : nullptr;
    return window ? &window->timeline() : nullptr;
  }

  std::shared_ptr<LumoraLightboxViewController> lightbox(const LumoraImage& item, bool liked, bool hasParent) {
    ui::Timeline* t = timeline();
    if (!t) return nullptr;
    // Comes before the services are built, so the link already knows the keyboard tracking when
    // the lightbox is made from it.
    followKeyboards();
    auto made = LumoraLightboxViewController::make(services(*t), item, liked, hasParent);
    lightboxes->attach(made);
    return made;
  }

  imagegen::LightboxServices services(ui::Timeline& t) {
    // The tiles and their player factory are bound to a timeline and set on the link once; later
    // lightboxes and section views reuse them.
    if (!tilesSet) {
      auto tiles = std::make_shared<imagegen::MediaTileServices>();
      tiles->timeline = &t;
      tiles->makePlayer = imagegen::DecodedVideoPlayer::factory(t);
      lightboxes->setTiles(std::move(tiles), nullptr);
      tilesSet = true;
    }
    auto made = lightboxes->services(t);
    // Wrapped so that the services can call the printer without a test: with no printer given, the
    // line is dropped here.
    made.logs.print = [print = parts.print](std::string_view line) {
      if (print) print(line);
    };
    made.generation.cancelVideoConversation = parts.cancelVideoConversation;
    // The gate goes to two places, the services and their actions, and both have to get the same
    // one or they could answer differently. Without a gate the link's own values stay.
    if (parts.checkGate) {
      made.checkGate = parts.checkGate;
      made.actions.checkGate = parts.checkGate;
    }
    if (parts.mainViewModelExists) made.screens.mainViewModelExists = parts.mainViewModelExists;
    made.media.photoSaving = parts.photoSaving;
    if (parts.videoModeFacts) made.actions.video.facts = parts.videoModeFacts;
    return made;
  }
  bool tilesSet = false;

  void followKeyboards() {
    // The app's tracking wins, then the one made here, then null. The own one is made at most once
    // and only when the host has a window.
    input::KeyboardTrackingViewModel* tracking = parts.keyboardTracking;
    if (!tracking && !ownKeyboardTracking && parts.host && parts.host->window()) {
      ownKeyboardTracking = std::make_unique<input::KeyboardTrackingViewModel>(*parts.host->window());
    }
    if (!tracking) tracking = ownKeyboardTracking.get();
    lightboxes->setKeyboardTracking(tracking);
  }
};

}  // namespace

imagegen::FeedStackedScreens makeFeedStackedScreens(FeedStackedParts parts, std::shared_ptr<void>& keep) {
  auto state = std::make_shared<StackedState>();
  // Copied, not moved, because the lines below still read `parts`.
  state->parts = parts;
  // The loop and the manager are dereferenced at once, so both must be set; a missing assets
  // server becomes a function that returns an empty string.
  state->lightboxes = std::make_unique<imagegen::LightboxEngineLink>(*parts.loop, *parts.manager, parts.channels,
                                                                     parts.assetsServer ? parts.assetsServer
                                                                                        : [] { return std::string(); });
  state->libraries = std::make_unique<imagegen::LibraryEngineLink>(*parts.loop, parts.manager->posts());
  keep = state;
  std::weak_ptr<StackedState> weak = state;

  imagegen::FeedStackedScreens screens;
  screens.makeLightbox = [weak](const LumoraFeedStack::LightboxRequest& request, ui::ViewController* delegate,
                                FeedLightboxAnswers answers) -> std::shared_ptr<ui::ViewController> {
    auto s = weak.lock();
    if (!s) return nullptr;
    // Any delegate counts as a parent; a lightbox the feed opens itself comes with none.
    auto made = s->lightbox(request.item, request.liked, delegate != nullptr);
    if (!made) return nullptr;
    if (request.withInputBarSpace) made->displayLayout = imagegen::DisplayLayout::fullScreenWithInputBarSpace;
    // With a presenting controller, that controller is the delegate and `answers` goes unused;
    // otherwise the feed's answers are wrapped in a delegate of their own. shared_from_this
    // requires the presenter to be owned by a shared pointer.
    if (auto shared = delegate ? delegate->shared_from_this() : nullptr) {
      // A lightbox answers the lightboxes it presents through its navigation.
      auto presenter = std::dynamic_pointer_cast<LumoraLightboxViewController>(shared);
      made->delegate = presenter ? presenter->navigation().shared()
                                 : std::dynamic_pointer_cast<imagegen::LumoraLightboxViewControllerDelegate>(shared);
    } else {
      // The list owns the feed delegates, each paired with a weak pointer to its lightbox. Entries
      // of dead lightboxes go when the next one opens: with three entries and two lightboxes gone,
      // one stays and the new one makes two.
      std::erase_if(s->delegates, [](const auto& entry) { return entry.first.expired(); });
      auto answering = std::make_shared<FeedLightboxDelegate>(std::move(answers));
      s->delegates.emplace_back(made, answering);
      made->delegate = answering;
    }
    return made;
  };
  screens.makeLibrary = [weak](FeedLibraryAnswers answers) -> std::shared_ptr<ui::ViewController> {
    auto s = weak.lock();
    ui::Timeline* t = s ? s->timeline() : nullptr;
    if (!t) return nullptr;
    imagegen::ImageGenerationManager* manager = s->parts.manager;
    auto services = s->libraries->services(
        *t, *manager, std::make_shared<imagegen::EngineMediaTileEngine>(*s->parts.loop, *manager));
    // A saved item opens in a lightbox above the library.
    auto screen = std::make_shared<LibraryScreen>(std::move(services), std::move(answers),
                                                  [weak](const LumoraImage& item, LibraryScreen& library) {
                                                    // Locked again when an item is tapped, since the
                                                    // library can outlive the shared state. The item
                                                    // counts as liked because it comes from the saved
                                                    // library, and as having a parent.
                                                    auto s = weak.lock();
                                                    if (!s) return;
                                                    auto lightbox = s->lightbox(item, true, true);
                                                    if (!lightbox) return;
                                                    lightbox->modalPresentationStyle =
                                                        ui::ModalPresentationStyle::overFullScreen;
                                                    library.present(lightbox, true);
                                                  });
    // library() is null until loadView has run, and the attach below needs the view.
    screen->viewShared();  // makes the library view
    s->libraries->attach(screen->library());
    return screen;
  };
  // Tells the kinds apart by dynamic type; any other controller yields a default Presented. The
  // pointers in the answer don't own the controller, so they hold only while it lives.
  screens.describe = [](ui::ViewController& controller) {
    LumoraFeedStack::Presented presented;
    if (auto* lightbox = dynamic_cast<LumoraLightboxViewController*>(&controller)) {
      presented.kind = LumoraFeedStack::Presented::Kind::lightbox;
      presented.stack = lightbox;
      presented.pausePlayers = [lightbox] { lightbox->pausePlayers(); };
    } else if (auto* library = dynamic_cast<LibraryScreen*>(&controller)) {
      presented.kind = LumoraFeedStack::Presented::Kind::library;
      presented.stack = library;
    }
    return presented;
  };
  return screens;
}

// The cast is unchecked: `keep` must be the pointer filled by makeFeedStackedScreens. An empty one
// is ignored.
void setFeedStackedHost(const std::shared_ptr<void>& keep, ui::ViewController* host) {
  if (keep) std::static_pointer_cast<StackedState>(keep)->parts.host = host;
}

imagegen::FeedSectionViews makeFeedSectionViews(const std::shared_ptr<void>& keep) {
  std::weak_ptr<StackedState> weak = std::static_pointer_cast<StackedState>(keep);
  imagegen::FeedSectionViews views;
  views.make = [weak](const imagegen::FeedPromptSection& record,
                      imagegen::FeedSectionCalls calls) -> std::shared_ptr<imagegen::FeedSectionView> {
    auto s = weak.lock();
    ui::Timeline* t = s ? s->timeline() : nullptr;
    // Before the feed is in a window the section is drawn from its record.
    if (!t) return nullptr;
    // Built with the first section that has a window and then reused, so all sections share one
    // set of services.
    if (!s->sectionViews) s->sectionViews = imagegen::lumoraFeedSectionViews(s->services(*t));
    return s->sectionViews.make(record, std::move(calls));
  };
  return views;
}

}  // namespace zorb::root

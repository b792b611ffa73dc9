/*
 * Keeps a snapshot of everything the bar shows and turns its taps, drags and measurements into
 * actions elsewhere in the app. Each published change edits the snapshot and then rebuilds the
 * whole tree from it; the tree's callbacks report back here, and a measurement that differs causes
 * one more rebuild. Page changes are only requested from the sidebars manager, and the bar follows
 * when the manager publishes the new page. The controller must be subscribed before it is drawn,
 * since the glass tabs' model that each rebuild uses is made during subscription.
 */
#include "app/shell/navigation/navigation_bar_view_controller.h"

#include "app/chat/user/appearance_settings.h"
#include "app/chat/user/companion_settings.h"
#include "app/chat/user/imagegen_settings.h"
#include "app/chat/user/user_settings.h"
#include "app/shell/main/main_view_model.h"
#include "app/voice/session/voice_manager.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/combine_latest.h"

namespace zorb::shell::navigation {

using appui::HorizontalPagerDetentID;
using appui::SidebarLayout;

namespace {
// Used both when no threshold source is given and when the source has no value.
constexpr long kDefaultCompanionsBadgeThreshold = 5;
}  // namespace

// Lets touches beside the bar through to what lies below, although this view may be far larger
// than the bar. The point is converted to window coordinates because the bar's frame was reported
// in them; until a first report an empty rectangle stands in.
ui::View* NavigationBarPassthroughView::hitTest(ui::Point p) {
  if (fadedOut_) return nullptr;
  const ui::Rect frame = model_->navigationBarContentFrame.value().value_or(ui::Rect{});
  if (!frame.contains(convert(p, nullptr))) return nullptr;
  return ui::View::hitTest(p);
}

// Two steps, because subscribing takes a weak pointer from shared_from_this, which works only once
// a shared pointer owns the object.
std::shared_ptr<NavigationBarViewController> NavigationBarViewController::create(NavigationBarDependencies deps) {
  std::shared_ptr<NavigationBarViewController> controller(new NavigationBarViewController(std::move(deps)));
  controller->subscribe();
  return controller;
}

NavigationBarViewController::NavigationBarViewController(NavigationBarDependencies dependencies)
    : deps_(std::move(dependencies)) {
  // The font and the padding are taken once, at construction; later rebuilds reuse these values.
  snapshot_.font = deps_.navigationBarViewModel->navigationBarFont;
  snapshot_.outerPadding = deps_.navigationBarViewModel->navigationBarOuterPadding;
}

void NavigationBarViewController::subscribe() {
  std::weak_ptr<NavigationBarViewController> weak =
      std::static_pointer_cast<NavigationBarViewController>(shared_from_this());
  // Wraps a change to the snapshot so that it runs only while the controller lives and is followed
  // by a rebuild. The change comes first, so the new tree shows it. The weak pointer keeps the
  // subscriptions, which the controller itself holds, from keeping it alive.
  auto update = [weak](auto change) {
    return [weak, change](const auto& value) {
      if (auto self = weak.lock()) {
        change(*self, value);
        self->rebuild();
      }
    };
  };
  auto& main = *deps_.mainViewModel;
  auto sidebars = main.sidebarsManager();
  auto& bar = *deps_.navigationBarViewModel;
  // Made before the first subscription because each update ends in a rebuild, which uses this
  // model. The tabs count positions on their own scale: a choice is converted to the pager's
  // before it is written, and the pager's progress is converted back before it is passed on.
  glass_ = std::make_unique<GlassSegmentsModel>(
      main.loop(),
      [weak](double position) {
        if (auto self = weak.lock()) self->writeSelection(pageForSegmentPosition(position));
      },
      [weak] {
        if (auto self = weak.lock()) self->rebuild();
      });
  // A plain pointer that is copied into the trees along with the callbacks; the model must stay in
  // place as long as a tree built with it can be evaluated.
  callbacks_.glass = glass_.get();
  snapshot_.glassGate = deps_.checkGate && deps_.checkGate("ios_26_glass_navigation_bar_enabled");

  // The row follows the page unless a main page is pending.
  cancellables_.push_back(sidebars->isSidebarShown.sink(update([](NavigationBarViewController& self, SidebarLayout page) {
    // The visit is recorded even while a main page is pending; only the row's page has to wait.
    self.markPageVisited(page);
    self.refreshCompanionTitle();
    if (!self.deps_.mainViewModel->sidebarsManager()->overrideMainDetentID) self.snapshot_.page = page;
  })));
  // The segments follow the pager's progress, also mid-swipe.
  cancellables_.push_back(runtime::combineLatest(runtime::Publisher<double>(sidebars->leftbarShownPercent),
                                                 runtime::Publisher<double>(sidebars->rightbarShownPercent))
                              .sink(update([](NavigationBarViewController& self, const std::tuple<double, double>& lr) {
                                // Opening the sidebar from Lumora or Companions first jumps to the
                                // main page. Without this check the indicator would run along with
                                // that jump.
                                if (self.deps_.mainViewModel->sidebarsManager()->overrideMainDetentID) return;
                                self.snapshot_.position = shownPosition(std::get<0>(lr), std::get<1>(lr));
                                self.glass_->externalChanged(segmentPosition(self.snapshot_.position));
                              })));
  cancellables_.push_back(
      main.presentation().isCharactersGridPresented().sink(update([](NavigationBarViewController& self, bool v) {
        self.snapshot_.gridPresented = v;
        self.refreshCompanionTitle();
      })));
  // A screen that hides the bar (the image tab's viewer) takes it away,
  // touches too, until it shows it again.
  cancellables_.push_back(bar.showNavigationBar.sink([weak](bool shown) {
    // No rebuild is needed, since only the root view's alpha changes. If the view is not loaded
    // yet nothing is lost: loadView reads the same value.
    auto self = weak.lock();
    if (self && self->isViewLoaded()) self->view()->setAlpha(shown ? 1 : 0);
  }));
  cancellables_.push_back(main.presentation().isVoicePresented().sink(
      update([](NavigationBarViewController& self, bool v) { self.snapshot_.voicePresented = v; })));
  cancellables_.push_back(main.presentation().isCharacterPresented().sink(
      update([](NavigationBarViewController& self, bool v) { self.snapshot_.characterPresented = v; })));
  cancellables_.push_back(main.presentation().isFullscreenModeEnabled().sink(
      update([](NavigationBarViewController& self, bool v) {
        self.snapshot_.fullscreen = v;
        // The cast holds because loadView installs exactly this type. A change that arrives before
        // loading is kept in the snapshot and applied there.
        if (self.isViewLoaded()) static_cast<NavigationBarPassthroughView*>(self.view())->setFadedOut(v);
      })));
  cancellables_.push_back(main.companionsSwitch().enableAvatarsPublisher().sink(
      update([](NavigationBarViewController& self, bool v) { self.snapshot_.enableAvatars = v; })));
  cancellables_.push_back(bar.showBackgroundBlur.sink(
      update([](NavigationBarViewController& self, bool v) { self.snapshot_.showBackgroundBlur = v; })));
  // Without a conversation store the companion flags stay false and the compose slot counts its
  // conversation as empty.
  if (auto store = main.conversationsManager()) {
    cancellables_.push_back(store->list().selectedCompanionID().sink(update(
        [](NavigationBarViewController& self, const std::optional<std::string>& id) {
          self.snapshot_.companionSelected = id.has_value();
          self.refreshCompanionTitle();
        })));
    // The compose slot and the companion title follow each announced
    // selection.
    cancellables_.push_back(store->list().selectedConversationChanged().sink(
        update([](NavigationBarViewController& self, const models::Conversation& c) {
          self.refreshComposeSlot(c);
          // Taken when a conversation is announced, unlike companionSelected, which changes as
          // soon as the companion id does. The compose slot thus switches together with the
          // conversation it belongs to.
          self.snapshot_.companionConversation =
              self.deps_.mainViewModel->conversationsManager()->list().selectedCompanionID().value().has_value();
          self.refreshCompanionTitle();
        })));
    // Covers the conversation that is selected already, without waiting for an announcement.
    refreshComposeSlot(store->list().selectedConversation());
  }
  // Without a credentials source the bar stays signed out and shows the title.
  if (deps_.credentials) {
    cancellables_.push_back(deps_.credentials->sink(update(
        [](NavigationBarViewController& self, const std::optional<session::Credentials>& credentials) {
          self.snapshot_.signedIn = credentials && credentials->isAuthed();
          // The title takes the strip's place: nothing to keep pans off.
          if (!self.snapshot_.signedIn) self.deps_.mainViewModel->horizontalPagerManager()->voiceSwitcherFrame.reset();
        })));
  }
  if (deps_.isTemporaryChat) {
    cancellables_.push_back(deps_.isTemporaryChat->sink(
        update([](NavigationBarViewController& self, bool v) { self.snapshot_.temporaryChat = v; })));
  }

  // The callbacks end up in the tree, which the controller owns through its host; a strong pointer
  // in them would make a cycle and neither would be freed.
  callbacks_.tapped = [weak](BarButton button) {
    if (auto self = weak.lock()) self->tap(button);
  };
  callbacks_.segmentTapped = [weak](int position) {
    if (auto self = weak.lock()) self->tapSegment(position);
  };
  callbacks_.segmentsDragChanged = [weak](ui::Point p) {
    if (auto self = weak.lock()) self->dragSegments(p);
  };
  callbacks_.segmentsDragEnded = [weak](ui::Point p) {
    if (auto self = weak.lock()) self->endSegmentsDrag(p);
  };
  callbacks_.segmentFrame = [weak](int position, ui::Rect frame) {
    auto self = weak.lock();
    if (!self) return;
    // A position other than 1 or 2 is stored as the Companions frame.
    auto& slot = position == 1 ? self->snapshot_.askFrame
                               : (position == 2 ? self->snapshot_.lumoraFrame : self->snapshot_.companionsFrame);
    // Ends the loop of measuring and rebuilding: a rebuild that lays the segment out in the same
    // place reports an equal frame and stops here.
    if (slot == frame) return;
    slot = frame;
    self->rebuild();
  };
  // A pan that starts on the strip works the segments instead of paging.
  callbacks_.segmentsFrame = [weak](ui::Rect frame) {
    // The signed-in check keeps a late report of the old strip from putting back the frame that
    // signing out has cleared.
    auto self = weak.lock();
    if (self && self->snapshot_.signedIn)
      self->deps_.mainViewModel->horizontalPagerManager()->voiceSwitcherFrame = frame;
  };
  callbacks_.sideWidth = [weak](bool leading, double width) {
    auto self = weak.lock();
    if (!self) return;
    auto& slot = leading ? self->snapshot_.leadingWidth : self->snapshot_.trailingWidth;
    // An unmeasured slot equals no width, so the first report is stored even when it is 0.
    if (slot == width) return;
    slot = width;
    self->rebuild();
  };
  auto model = deps_.navigationBarViewModel;
  callbacks_.barFrame = [model](ui::Rect frame) {
    // Sent at each report, equal or not; the root view's hit test reads this value.
    model->navigationBarContentFrame.send(frame);
    // The material behind the bar reaches from the window's top to the
    // bar's bottom edge.
    const ui::Size withSafeArea{frame.width(), frame.maxY()};
    // A bar 393 wide at y 59 and 50 high gives 393 by 109: the strip above the bar counts too,
    // whereas the content size below leaves it out.
    if (model->navigationBarTotalContentWithSafeAreaSize.value() != withSafeArea) {
      model->navigationBarTotalContentWithSafeAreaSize.send(withSafeArea);
    }
  };
  callbacks_.contentSize = [model](ui::Size size) {
    if (model->navigationBarTotalContentSize.value() != size) model->navigationBarTotalContentSize.send(size);
    if (model->navigationBarMainContentSize.value() != size) model->navigationBarMainContentSize.send(size);
  };
  // Only fills in the snapshot; the badges appear with the next rebuild, at the latest the one at
  // the end of loadView.
  refreshBadges();
}

// Brings the new view up to what has been published so far, then draws for the first time.
// Rebuilds before this point only updated the glass tabs, as there was no host to draw into.
void NavigationBarViewController::loadView() {
  auto root = std::make_shared<NavigationBarPassthroughView>(deps_.navigationBarViewModel);
  root->setAlpha(deps_.navigationBarViewModel->showNavigationBar.value() ? 1 : 0);
  root->setFadedOut(snapshot_.fullscreen);
  setView(root);
  host_ = std::make_shared<ui::HostingController>();
  // The host is added as a child before its view enters the hierarchy and is told of its parent
  // afterwards, the usual order for a contained controller.
  addChild(host_);
  host_->view()->setFrame(root->bounds());
  host_->view()->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  // No background, so the page shows through wherever the bar draws nothing.
  host_->view()->setBackgroundColor(std::nullopt);
  root->addSubview(host_->viewShared());
  host_->didMoveToParent(this);
  rebuild();
}

void NavigationBarViewController::viewDidLayoutSubviews() { ui::ViewController::viewDidLayoutSubviews(); }

// Hands the segments to the glass tabs, asks the gates again and replaces the host's root with a
// new tree. The flag turns away nested calls, for instance from the tabs asking for a redraw while
// their segments are being set. Values that such a call left in the snapshot before the tree is
// built are still drawn by the outer one; later ones wait for the next rebuild.
void NavigationBarViewController::rebuild() {
  if (rebuilding_) return;
  rebuilding_ = true;
  std::weak_ptr<NavigationBarViewController> weak =
      std::static_pointer_cast<NavigationBarViewController>(shared_from_this());
  GlassSegmentInputs inputs;
  inputs.enableAvatars = snapshot_.enableAvatars;
  inputs.lumoraBadge = snapshot_.lumoraBadge;
  inputs.companionsBadge = snapshot_.companionsBadge;
  inputs.companionsTitle = snapshot_.companionTitle;
  // The glass tabs do not go through tapSegment, so the event that it sends for the classic Lumora
  // segment is sent from here.
  inputs.lumoraTapped = [weak] {
    if (auto self = weak.lock())
      self->deps_.mainViewModel->context().event("image_feed_opened", foundation::Json{{"source", "tabbar"}});
  };
  glass_->setSegments(glassNavigationSegments(inputs));
  // Both gates are asked at every drawing.
  snapshot_.glassGate = deps_.checkGate && deps_.checkGate("ios_26_glass_navigation_bar_enabled");
  snapshot_.textCompanionsGate = deps_.checkGate && deps_.checkGate("ios_text_companions");
  if (host_) {
    ui::Node bar = NavigationBarView(snapshot_, callbacks_);
    // Overrides the version by which the view chooses between glass tabs and classic segments;
    // when empty, the environment's own value holds.
    if (deps_.systemVersion) bar = bar.environment(ui::SystemVersion::key(), *deps_.systemVersion);
    host_->setRoot(bar);
  }
  rebuilding_ = false;
}

// Works out both badges from the user's stored values without redrawing; the caller rebuilds. With
// no user manager the Lumora tab counts as not yet tapped, while the Companions badge is simply
// off.
void NavigationBarViewController::refreshBadges() {
  auto users = deps_.mainViewModel->userManager();
  const bool hidden = deps_.checkGate && deps_.checkGate("ios_navigation_lumora_badge_hidden");
  // A source that returns 3 gives 3; a source that returns nothing, or no source, gives 5.
  const long threshold = deps_.companionsBadgeThreshold ? deps_.companionsBadgeThreshold().value_or(kDefaultCompanionsBadgeThreshold)
                                                        : kDefaultCompanionsBadgeThreshold;
  snapshot_.lumoraBadge = lumoraBadgeActive(hidden, users && users->get(chat::keys::hasTappedOnLumoraTab));
  snapshot_.companionsBadge = users && companionsBadgeActive(users->get(chat::keys::appOpenCount), threshold,
                                                             users->get(chat::keys::hasTappedOnCompanionsTab));
}

void NavigationBarViewController::refreshComposeSlot(const models::Conversation& selected) {
  snapshot_.messagesEmpty = selected.messages.empty();
}

// Collects what the title depends on from five places and leaves the choice to companionTitle. It
// reads current values instead of taking them as arguments, so each subscription that touches one
// of them can call it, before its rebuild.
void NavigationBarViewController::refreshCompanionTitle() {
  auto& main = *deps_.mainViewModel;
  CompanionTitleInputs in;
  in.companionsPageShown = main.sidebarsManager()->isSidebarShown.value() == SidebarLayout::companions;
  in.gridPresented = main.presentation().isCharactersGridPresented().value();
  if (auto selected = main.companionSessions().selectedCompanion()) in.selectedCompanionName = selected->name;
  if (auto users = main.userManager()) {
    // The stored companion is free-form JSON: the id and the name are each taken only if present
    // and a string, and one may be missing without the other being dropped.
    if (auto last = users->get(chat::keys::lastCompanion); last && last->is_object()) {
      if (last->contains("id") && (*last)["id"].is_string()) in.lastCompanionID = (*last)["id"].get<std::string>();
      if (last->contains("name") && (*last)["name"].is_string()) in.lastCompanionName = (*last)["name"].get<std::string>();
    }
  }
  // The list stays unset until a configuration exists, which keeps "not known yet" apart from a
  // configuration with no characters.
  if (auto* companions = main.context().companions(); companions && companions->hasConfiguration()) {
    std::vector<std::pair<std::string, std::string>> configured;
    for (const auto& c : companions->characters()) configured.emplace_back(c.id, c.name);
    in.configuredCharacters = std::move(configured);
  }
  snapshot_.companionTitle = companionTitle(in);
}

// Needs the impact function, a user manager and the user's general haptics setting; lacking one of
// them it does nothing.
void NavigationBarViewController::haptic() {
  auto users = deps_.mainViewModel->userManager();
  if (deps_.lightImpact && users && users->get(chat::keys::hapticFeedbackGeneral)) deps_.lightImpact();
}

// Runs for each page the sidebars manager publishes, so arriving by swipe clears a badge just as a
// tap does. The flags are stored before the badges are worked out again, so the badge goes in the
// same rebuild.
void NavigationBarViewController::markPageVisited(SidebarLayout page) {
  auto users = deps_.mainViewModel->userManager();
  if (page == SidebarLayout::lumora) {
    // The flag is lowered after the first event, so further visits to the page do not send it
    // again.
    if (showLumoraSparkles_) {
      deps_.mainViewModel->context().event("image_tab_sparkles_hidden", foundation::Json::object());
      showLumoraSparkles_ = false;
    }
    if (users) users->set(chat::keys::hasTappedOnLumoraTab, true);
  } else if (page == SidebarLayout::companions) {
    if (users) users->set(chat::keys::hasTappedOnCompanionsTab, true);
  }
  refreshBadges();
}

// The common way out for taps, drags and the glass tabs. A position that matches no page is
// ignored. The snapshot is not touched: the row changes when the requested page is published.
void NavigationBarViewController::writeSelection(double position) {
  auto page = pageForSelection(position);
  if (!page) return;
  // The entry point is set only on a voice manager that exists already; choosing a tab must not
  // create one.
  if (*page == SidebarLayout::lumora || *page == SidebarLayout::companions) {
    if (auto* voice = deps_.mainViewModel->voiceMode().voiceManagerIfMade())
      voice->setEntryPoint(voice::VoiceModeEntryPoint::topbar);
  }
  deps_.mainViewModel->sidebarsManager()->triggerDetentShown.send(*page);
}

// The strip's drag runs together with the segments' own presses, so one slide could select twice.
// Presses are therefore refused during a slide and for a short while after it.
void NavigationBarViewController::tapSegment(int position) {
  if (!allowButtonPress_) return;
  if (position == 2) deps_.mainViewModel->context().event("image_feed_opened", foundation::Json{{"source", "tabbar"}});
  writeSelection(position);
}

void NavigationBarViewController::dragSegments(ui::Point location) {
  allowButtonPress_ = false;
  // The Companions frame stays in the snapshot after the segment is gone, so without avatars it is
  // withheld; otherwise a finger could pick a segment that is not there.
  const auto under = segmentIndexAt(snapshot_.askFrame, snapshot_.lumoraFrame,
                                    snapshot_.enableAvatars ? snapshot_.companionsFrame : std::nullopt, location);
  // Over a gap the indicator stays where it was.
  if (!under || under == snapshot_.draggedPosition) return;
  // Only a change of segment gets here: sliding from Ask to Lumora rebuilds once for 1 and once
  // for 2, however many locations are reported between.
  snapshot_.draggedPosition = under;
  rebuild();
}

// Selects the segment where the finger is lifted, not the last one highlighted. Lifted over a gap,
// nothing is selected and the indicator returns to the pager's position.
void NavigationBarViewController::endSegmentsDrag(ui::Point location) {
  const auto under = segmentIndexAt(snapshot_.askFrame, snapshot_.lumoraFrame,
                                    snapshot_.enableAvatars ? snapshot_.companionsFrame : std::nullopt, location);
  // Remembered before the reset, so that a slide which never reached a segment costs no rebuild.
  const bool wasDragged = snapshot_.draggedPosition.has_value();
  snapshot_.draggedPosition.reset();
  if (under) writeSelection(*under);
  std::weak_ptr<NavigationBarViewController> weak =
      std::static_pointer_cast<NavigationBarViewController>(shared_from_this());
  // The press that ends with the same lift may be delivered after this call; waiting 100 ms keeps
  // it from being taken as a tap.
  deps_.mainViewModel->loop().asyncAfter(std::chrono::milliseconds(100), [weak] {
    if (auto self = weak.lock()) self->allowButtonPress_ = true;
  });
  if (wasDragged) rebuild();
}

// Carries out a tap on the button as it was resolved for drawing. Most cases only send requests or
// flags, and the bar changes when these come back through the subscriptions.
void NavigationBarViewController::tap(BarButton button) {
  auto& main = *deps_.mainViewModel;
  auto sidebars = main.sidebarsManager();
  auto store = main.conversationsManager();
  if (button != BarButton::none && button != BarButton::signIn) haptic();
  switch (button) {
    case BarButton::none: return;
    case BarButton::sidebar: {
      // Drops the keyboard before the sidebar moves in.
      if (store) store->channels().askInputFieldFocus(false);
      const SidebarLayout shown = sidebars->isSidebarShown.value();
      // None stands for the main page here, from which the sidebar can slide in directly. From
      // Lumora or Companions two moves are needed; for other values the tap does nothing more.
      if (shown == SidebarLayout::none) {
        sidebars->triggerDetentShown.send(SidebarLayout::left);
      } else if (shown == SidebarLayout::lumora || shown == SidebarLayout::companions) {
        // Come back to this page once the sidebar is closed again.
        sidebars->overrideMainDetentID =
            shown == SidebarLayout::lumora ? HorizontalPagerDetentID::lumora : HorizontalPagerDetentID::companions;
        main.horizontalPagerManager()->triggeringSidebarProgrammatically = true;
        sidebars->triggerDetentShownWithoutAnimation.send(SidebarLayout::none);
        sidebars->triggerDetentShown.send(SidebarLayout::left);
      }
      return;
    }
    case BarButton::newConversation:
    case BarButton::compose:
      if (store) {
        // Listeners are told to prepare while the old conversation is still the selected one.
        store->channels().askToPrepareForNewConversation();
        store->startNewConversation();
      }
      // A new conversation never starts as a temporary one, even if the last one was.
      if (deps_.isTemporaryChat) deps_.isTemporaryChat->send(false);
      // Voice mode goes on in the new conversation; else the composer
      // takes the keyboard.
      if (main.presentation().isVoicePresented().value()) {
        main.voiceMode().startNewAudioConversation(voice::VoiceModeEntryPoint::newConversation);
      } else if (store) {
        store->channels().askInputFieldFocus(true);
      }
      return;
    case BarButton::temporaryChat:
      if (deps_.isTemporaryChat) deps_.isTemporaryChat->send(!deps_.isTemporaryChat->value());
      return;
    case BarButton::closeConversation:
      // Unlike a new conversation, closing a companion's ends voice mode instead of carrying it
      // over, and does not ask for the keyboard.
      main.voiceMode().closeAudioMode(false);
      if (store) {
        store->channels().askToPrepareForNewConversation();
        store->startNewConversation();
      }
      if (deps_.isTemporaryChat) deps_.isTemporaryChat->send(false);
      // Gives horizontal paging back, in case it was disabled during the companion's conversation.
      sidebars->disableHorizontalPaging.send(false);
      return;
    case BarButton::canvas:
      main.context().event("image_feed_reset", foundation::Json::object());
      // The reset hook may be empty, so it is checked before the call; the event is sent either
      // way.
      if (main.context().imageGeneration().reset) main.context().imageGeneration().reset();
      return;
    // The flag returns through its subscription, and the rebuild that follows removes this button
    // while the grid is shown.
    case BarButton::companion: main.presentation().isCharactersGridPresented().send(true); return;
    case BarButton::signIn:
      if (deps_.signIn) deps_.signIn();
      return;
  }
}

}  // namespace zorb::shell::navigation

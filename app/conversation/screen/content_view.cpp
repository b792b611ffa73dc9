/*
 * Turns requests published on subjects into sheets, overlays and alerts around the chat screen.
 * ContentRoot::start() subscribes to those subjects; a subscription writes one field of the root
 * and calls changed(), and ContentView, which observes the root, draws again from the fields.
 * Dismissals travel the other way: a sheet's or alert's binding clears the field, or calls the
 * step that does. The view itself starts and stops the root's subscriptions, so a root that is
 * created but not drawn receives nothing unless start() is called on it. Handlers hold the root
 * weakly and do nothing once it is gone.
 */
#include "app/conversation/screen/content_view.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/chat/store_channels.h"
#include "app/conversation/container/shared_content_handoff.h"
#include "app/session/zorb_model.h"
#include "app/ui/view_utilities.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/color_scheme_override.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::conversation::screen {

using namespace ui::nodes;
using ui::Node;

namespace {

constexpr const char* kAppOpenCountKey = "appOpenCount";

// Keeps the first item for each key and the order of the rest: keys a, b, a give the first and
// second items. The seen keys are searched linearly, so the cost grows with the square of the
// list's length.
template <class T>
std::vector<T> withoutRepeatsBy(const std::vector<T>& items, std::function<std::string(const T&)> key) {
  std::vector<T> out;
  std::vector<std::string> seen;
  for (const auto& item : items) {
    const std::string k = key(item);
    if (std::find(seen.begin(), seen.end(), k) != seen.end()) continue;
    seen.push_back(k);
    out.push_back(item);
  }
  return out;
}

}  // namespace

// The arms are tested in order and the first unset one wins: with both `sources` and `tasks` unset
// the answer is "sources sheet". A field added to ContentPresentations needs an arm here too, or
// create() accepts it empty and the first call of the empty std::function throws.
const char* missingPresentation(const ContentPresentations& p) {
  return !p.webPage              ? "web page"
         : !p.sources            ? "sources sheet"
         : !p.lightbox           ? "lightbox"
         : !p.customize          ? "Customize Zorb sheet"
         : !p.whatsNew           ? "what's-new sheet"
         : !p.tasks              ? "tasks screen"
         : !p.sidebar            ? "sidebar sheet"
         : !p.pushPermission     ? "push-permission prompt"
         : !p.imageGallery       ? "image gallery"
         : !p.imageTabIntroSheet ? "image tab's intro sheet"
                                 : nullptr;
}

std::shared_ptr<ContentRoot> ContentRoot::create(ContentViewParts parts) {
  // Falls through to the presentations once the root's own parts are present; null means complete.
  // The optional parts are not tested here, so code that uses them has to test them first, as the
  // constructor does with `settings`.
  const char* missing = !parts.mainViewModel        ? "main view model"
                        : !parts.chatViewModel      ? "chat view model"
                        : !parts.session            ? "session model"
                        : !parts.chatScreen         ? "chat screen"
                        : !parts.sharedConversation ? "shared conversation's dependencies"
                        : !parts.makeTranscript     ? "shared conversation's transcript"
                                                    : missingPresentation(parts.presentations);
  if (missing) {
    std::fprintf(stderr, "ContentView: made without its %s\n", missing);
    std::abort();
  }
  // The constructor is private, which rules out make_shared. The root must be owned by a
  // shared_ptr, because start() and handOff() rely on weak_from_this().
  return std::shared_ptr<ContentRoot>(new ContentRoot(std::move(parts)));
}

// Packs what the intro needs into closures and publishers, so that LumoraIntro does not have to
// know this class. The argument has been moved from by the time the body runs, so the body reads
// `parts_`.
ContentRoot::ContentRoot(ContentViewParts parts) : parts_(std::move(parts)) {
  auto main = parts_.mainViewModel;
  auto settings = parts_.settings;
  std::weak_ptr<chat::ChatViewModel> chat = parts_.chatViewModel;
  // Shared by the two closures below. A plain bool captured by value would give each its own copy,
  // and marking the intro as seen would not reach the closure that asks.
  auto seenInMemory = std::make_shared<bool>(false);
  LumoraIntroInputs intro;
  intro.loop = &parts_.loop;
  intro.gate = main->iosShowTryItNowImageTabToAltavo;
  intro.sidebarLayout = main->isSidebarShown;
  intro.currentSidebarLayout = [main] { return main->isSidebarShown.value(); };
  // The stored flag decides when there are settings; otherwise the in-memory one does, and a new
  // root then starts again with the intro unseen.
  intro.hasSeenIntro = [settings, seenInMemory] {
    return settings ? settings->boolValue(kLumoraIntroSeenKey) : *seenInMemory;
  };
  intro.markIntroSeen = [settings, seenInMemory] {
    *seenInMemory = true;
    if (settings) settings->set(kLumoraIntroSeenKey, true);
  };
  intro.isAlertPresented = parts_.isPushAlertPresented;
  // Without settings the count reads as 0, whatever the number of real openings.
  intro.appOpenCount = [settings] { return settings ? static_cast<int>(settings->integer(kAppOpenCountKey)) : 0; };
  intro.openingsParameter = parts_.lumoraOpeningsParameter;
  intro.lowerKeyboard = [main] {
    if (auto primary = main->primaryChat.lock()) primary->compositionManager()->becomeFirstResponder(false);
  };
  intro.isShowingIntro = main->isShowingImageTabAvailableToAltavo;
  // A session state that is not known yet counts as signed out, as does any kind other than
  // `authed`.
  intro.signedIn = parts_.session->zorbState.map(
      [](const std::optional<session::ZorbState>& state) { return state && state->kind == session::ZorbState::Kind::authed; });
  intro.makeSheet = parts_.presentations.imageTabIntroSheet;
  intro.showLumoraPage = [chat] {
    if (auto c = chat.lock()) c->sidebarsManager()->triggerDetentShown.send(chat::SidebarLayout::lumora);
  };
  lumoraIntro_ = std::make_unique<LumoraIntro>(std::move(intro));
}

ContentRoot::~ContentRoot() = default;

// Calling it again while started changes nothing, so subscriptions are not doubled. After stop()
// it subscribes afresh.
void ContentRoot::start() {
  parts_.loop.assertCurrent();
  if (started_) return;
  started_ = true;
  // The subscriptions live in `cancellables_`, a member of the root. A strong pointer in their
  // closures would make a cycle that keeps the root alive; `with` locks the weak one for each
  // value and drops the value if the root has gone.
  std::weak_ptr<ContentRoot> weak = weak_from_this();
  auto with = [weak](auto step) {
    return [weak, step](const auto& value) {
      if (auto self = weak.lock()) step(*self, value);
    };
  };
  auto& main = *parts_.mainViewModel;
  auto& chat = *parts_.chatViewModel;
  auto& channels = chat.conversationsManager()->channels();

  // An unchanged percentage is ignored, which spares a redraw of the whole page.
  main.sidebarShownPercent.sink(with([](ContentRoot& self, double p) {
    if (self.sidebarShownPercent == p) return;
    self.sidebarShownPercent = p;
    self.changed();
  })).store(cancellables_);
  // The first value delivered after each start() is skipped, so `isImageGallery` keeps what it had
  // until another value arrives.
  main.showImageGallery.dropFirst().sink(with([](ContentRoot& self, bool on) {
    self.isImageGallery = on;
    self.changed();
  })).store(cancellables_);
  // An empty id closes the shared conversation, and the id already shown is ignored, so its model
  // survives a repeated value.
  channels.loadShareLinkConversation().sink(with([](ContentRoot& self, const std::optional<std::string>& id) {
    std::optional<chat::ShareLinkIDWrapper> item;
    if (id) item = chat::ShareLinkIDWrapper{*id};
    if (item == self.shareLinkIDWrapper) return;
    self.shareLinkIDWrapper = item;
    // Dismissing the sheet clears the item but leaves the model cached. Dropping it here gives a
    // link that is reopened under the same id a fresh model.
    self.shared_.reset();
    self.changed();
  })).store(cancellables_);
  chat.loadShareContentRepresentations().sink(
      with([](ContentRoot& self, const std::optional<std::vector<models::ShareContentRepresentation>>& items) {
        if (items) self.handOff(*items);
      })).store(cancellables_);
  chat.openWebView()
      .sink(with([](ContentRoot& self, const std::string& url) { self.openWebPage(url); }))
      .store(cancellables_);
  main.showCustomizeZorb.sink(with([](ContentRoot& self, const std::monostate&) {
    self.isShowingCustomizeZorb = true;
    self.changed();
  })).store(cancellables_);
  main.showWhatsNew.sink(with([](ContentRoot& self, const WhatsNewPresentation& sheet) { self.whatsNewPublished(sheet); }))
      .store(cancellables_);
  main.triggerSidebarShownInSheet.sink(with([](ContentRoot& self, bool shown) {
    self.showSidebarInSheet = shown;
    self.changed();
  })).store(cancellables_);
  channels.openSources().sink(with([](ContentRoot& self, const chat::SourcesIDWrapper& item) {
    self.sourcesIDWrapper = item;
    self.changed();
  })).store(cancellables_);
  channels.openImageLightbox().sink(with([](ContentRoot& self, const chat::ImageLightBoxIDWrapper& item) {
    self.imageLightBoxIDWrapper = item;
    self.changed();
  })).store(cancellables_);
  // The change and its notification both happen inside withAnimation so that the resulting redraw
  // is animated. The test before it keeps a repeated value from starting an animation with nothing
  // to show.
  parts_.session->showNotificationsRequest.sink(with([](ContentRoot& self, bool wanted) {
    if (self.showNotificationsRequest == wanted) return;
    ui::withAnimation(ui::Animation::easeInOut(1), [&] {
      self.showNotificationsRequest = wanted;
      self.changed();
    });
  })).store(cancellables_);
  main.showTasks.sink(with([](ContentRoot& self, const std::monostate&) {
    self.isTasksManagerPresented = true;
    self.changed();
  })).store(cancellables_);
  main.showVoiceModeInactivity.sink(with([](ContentRoot& self, const std::monostate&) {
    self.showVoiceModeEndedAlert = true;
    self.changed();
  })).store(cancellables_);
  main.showVoiceModeMaxLimit.sink(with([](ContentRoot& self, const std::monostate&) {
    self.showVoiceModeMaxLimitAlert = true;
    self.changed();
  })).store(cancellables_);
  lumoraIntro_->start();
  // This subscription is what writes the flag; the sheet's binding in ContentView merely reads it
  // and reports a dismissal to the intro.
  lumoraIntro_->showSheet().sink(with([](ContentRoot& self, bool shown) {
    if (self.showImageTabAvailableToAltavo == shown) return;
    self.showImageTabAvailableToAltavo = shown;
    self.changed();
  })).store(cancellables_);
}

// Ends the subscriptions but leaves the state fields alone, so an item or flag that was set is
// still set at the next start().
void ContentRoot::stop() {
  parts_.loop.assertCurrent();
  started_ = false;
  cancellables_.clear();
}

void ContentRoot::appeared() { parts_.session->openPendingAccountLink(); }

// The primary chat's composition gives up first responder before the page is requested, so the
// keyboard does not stay up for it. With no primary chat the page still opens. A second address
// replaces the first.
void ContentRoot::openWebPage(const std::string& url) {
  parts_.loop.assertCurrent();
  if (auto primary = parts_.mainViewModel->primaryChat.lock()) {
    primary->compositionManager()->becomeFirstResponder(false);
  }
  webViewURL = chat::WebURLIDWrapper{url};
  changed();
}

// An announcement already on screen is not replaced by another with the same id. Once dismissed,
// the content is empty, so the same id would be shown again if published; filtering out dismissed
// ids is left to whoever publishes.
void ContentRoot::whatsNewPublished(const WhatsNewPresentation& sheet) {
  parts_.loop.assertCurrent();
  if (whatsNewContent && whatsNewContent->id == sheet.id) return;
  whatsNewContent = sheet;
  // Kept apart from the content because whatsNewDismissed() clears the content before it records
  // the id.
  whatsNewSheetID = sheet.id;
  changed();
}

std::vector<std::string> ContentRoot::dismissedWhatsNewIDs() const {
  return parts_.whatsNewDismissals ? parts_.whatsNewDismissals->dismissedWhatsNewIDs() : dismissedInMemory_;
}

// Clears the sheet first, then records its id once. With a stored and b dismissed the list becomes
// a, b; a second call for b finds it there and writes nothing, which matters because
// `whatsNewSheetID` is not cleared.
void ContentRoot::whatsNewDismissed() {
  parts_.loop.assertCurrent();
  whatsNewContent.reset();
  changed();
  if (!whatsNewSheetID) return;
  auto ids = dismissedWhatsNewIDs();
  if (std::find(ids.begin(), ids.end(), *whatsNewSheetID) != ids.end()) return;
  ids.push_back(*whatsNewSheetID);
  if (parts_.whatsNewDismissals) {
    parts_.whatsNewDismissals->setDismissedWhatsNewIDs(ids);
  } else {
    dismissedInMemory_ = std::move(ids);
  }
}

void ContentRoot::handOff(std::vector<models::ShareContentRepresentation> items) {
  parts_.loop.assertCurrent();
  // With no activity publisher there is nothing to wait for, so the content is applied during this
  // call.
  if (!parts_.sceneIsActive) {
    applyHandOff(items);
    return;
  }
  // Applied once the scene is active (at once when it already is); the
  // subscription then stays idle until the root goes.
  std::weak_ptr<ContentRoot> weak = weak_from_this();
  // Limits the hand-off to one application: for the activity values false, true, false, true the
  // items are applied at the first true and the later one is ignored. Without it, each return to
  // the foreground would start the composition over.
  auto applied = std::make_shared<bool>(false);
  parts_.sceneIsActive->sink([weak, items, applied](bool active) {
    if (!active || *applied) return;
    *applied = true;
    if (auto self = weak.lock()) self->applyHandOff(items);
  }).store(cancellables_);
}

// Several files may be refused, but a single alert is raised, with the first message. Without an
// `alert` function refusals pass silently.
void ContentRoot::applyHandOff(const std::vector<models::ShareContentRepresentation>& items) {
  auto refused = applySharedContent(*parts_.chatViewModel, items, parts_.shareTransferFolder, parts_.addAttachments);
  if (!refused.empty() && parts_.alert) parts_.alert("Error", refused.front());
}

// This is the path of the "Ok" button. The alert's binding clears the same flag but does not close
// audio mode, so the closing has to happen here.
void ContentRoot::voiceModeEndedConfirmed() {
  parts_.loop.assertCurrent();
  showVoiceModeEndedAlert = false;
  if (parts_.mainViewModel->closeAudioMode) parts_.mainViewModel->closeAudioMode(false);
  changed();
}

// Clears the seven sheets that need nothing more than an empty field, then redraws once. What's
// new is left out: its dismissal goes through whatsNewDismissed(), which also records the id. The
// alerts, the push-permission request, the intro and the gallery keep their state as well.
void ContentRoot::dismissAll() {
  parts_.loop.assertCurrent();
  webViewURL.reset();
  shareLinkIDWrapper.reset();
  sourcesIDWrapper.reset();
  imageLightBoxIDWrapper.reset();
  isShowingCustomizeZorb = false;
  isTasksManagerPresented = false;
  showSidebarInSheet = false;
  changed();
}

// Called while the sheet is being drawn, hence the cache: a redraw must get the same model back,
// or the conversation would be set up again each time. Three draws of id a make one model; id b
// then makes a second. Null when no link is shown.
std::shared_ptr<SharedConversationModel> ContentRoot::sharedConversationModel() {
  parts_.loop.assertCurrent();
  if (!shareLinkIDWrapper) return nullptr;
  if (!shared_ || shared_->shareLinkID() != shareLinkIDWrapper->shareLinkID) {
    SharedConversationModel::Dependencies deps = parts_.sharedConversation();
    // Set after the factory has run, so it replaces any parent the factory supplied.
    deps.parent = parts_.chatViewModel;
    shared_ = SharedConversationModel::create(std::move(deps), shareLinkIDWrapper->shareLinkID);
  }
  return shared_;
}

// ---- The view ----

namespace {

// A sheet bound to an optional item of the root: shown while it holds one,
// cleared by any dismissal.
template <class T>
Node itemSheet(Node content, const std::shared_ptr<ContentRoot>& root, std::optional<T> ContentRoot::*item,
               std::function<Node(const T&)> body, std::vector<double> detents = {},
               std::function<void()> onDismiss = {}, std::optional<Node::FixedSheet> fixed = std::nullopt) {
  std::weak_ptr<ContentRoot> weak = root;
  ui::Binding<bool> shown(
      [weak, item] {
        auto self = weak.lock();
        return self && ((*self).*item).has_value();
      },
      [weak, item, onDismiss](bool on) {
        auto self = weak.lock();
        // A request to show is ignored, since a bare `true` carries no item to present.
        if (!self || on) return;
        // The callback replaces the default reset, so it has to clear the item and announce the
        // change itself, as whatsNewDismissed() does.
        if (onDismiss) return onDismiss();
        ((*self).*item).reset();
        self->changed();
      });
  // The sheet's own close and action buttons dismiss it as a swipe does.
  std::function<void()> dismiss = [shown] { shown.set(false); };
  // Reads the item when the sheet is drawn instead of capturing it, so a replaced item shows its
  // new content. The item can already be gone when a closing sheet is drawn again, hence the empty
  // node.
  std::function<Node()> sheet = [weak, item, body, dismiss] {
    auto self = weak.lock();
    if (!self || !((*self).*item)) return EmptyNode();
    return body(*((*self).*item)).environment(appui::PresentationEnvironment::dismiss(), dismiss);
  };
  // Fixed heights take precedence; `detents` is then unused.
  if (fixed) return content.sheet(shown, std::move(sheet), std::move(*fixed));
  return content.sheet(shown, std::move(sheet), std::move(detents));
}

// A height no sheet reaches: a sheet never stands higher than its window
// allows, so this rest is its full height.
constexpr double kFullSheetHeight = 1e6;

// The what's-new sheet's rests: the full height, and the smaller rest the
// published sheet names (half the full height, or its measured height).
std::vector<double> whatsNewDetentFractions(const std::optional<WhatsNewPresentation>& sheet) {
  // A sheet that rests at a measured height gets an empty list here and its heights from
  // whatsNewFixedRests(), so at most one of the two functions supplies rests.
  if (sheet && sheet->smallerRest == WhatsNewPresentation::SmallerRest::medium) return {0.5, 1.0};
  return {};
}
std::optional<Node::FixedSheet> whatsNewFixedRests(const std::optional<WhatsNewPresentation>& sheet) {
  if (!sheet || sheet->smallerRest != WhatsNewPresentation::SmallerRest::height) return std::nullopt;
  // A rest height of 420 gives the heights 420 and 1e6, the second being cut down to what the
  // window allows.
  return Node::FixedSheet{.heights = {sheet->restHeight, kFullSheetHeight}};
}

// The flag counterpart of itemSheet(). As a flag needs no item, the binding can set it as well as
// clear it; writing the value it already has causes no redraw.
Node flagSheet(Node content, const std::shared_ptr<ContentRoot>& root, bool ContentRoot::*flag,
               std::function<Node()> body, std::vector<double> detents = {}, ui::SheetStyle style = {}) {
  std::weak_ptr<ContentRoot> weak = root;
  ui::Binding<bool> shown(
      [weak, flag] {
        auto self = weak.lock();
        return self && (*self).*flag;
      },
      [weak, flag](bool on) {
        auto self = weak.lock();
        if (!self || (*self).*flag == on) return;
        (*self).*flag = on;
        self->changed();
      });
  // The sheet's own close and save buttons dismiss it as a swipe does.
  std::function<void()> dismiss = [shown] { shown.set(false); };
  std::function<Node()> sheet = [body, dismiss] {
    return body().environment(appui::PresentationEnvironment::dismiss(), dismiss);
  };
  return content.sheet(shown, std::move(sheet), std::move(detents), style);
}

// Web results are compared by address and posts by id. The work is done on a copy, so the root's
// item keeps its full lists.
Node sourcesSheet(const ContentPresentations& presentations, const chat::SourcesIDWrapper& item) {
  chat::SourcesIDWrapper shown = item;
  shown.webResults = withoutRepeatsBy<models::WebSearchResult>(item.webResults,
                                                               [](const models::WebSearchResult& r) { return r.url; });
  shown.posts = withoutRepeatsBy<models::Post>(item.posts, [](const models::Post& p) { return p.postId; });
  return presentations.sources(shown);
}

}  // namespace

// The component holds the root strongly and so keeps it alive while the page exists; the handlers
// inside take `weak`. Observing the root is what makes changed() run this function again.
Node ContentView(std::shared_ptr<ContentRoot> root) {
  return Component([root](ui::BuildContext& ctx) {
    ctx.observe(root);
    const ContentViewParts& parts = root->parts();
    const ContentPresentations& presentations = parts.presentations;
    const bool gallery = root->isImageGallery;

    Node main = gallery ? presentations.imageGallery() : parts.chatScreen();
    main = appui::ZorbDynamicTypeSizeModifier(std::move(main), parts.textSize).ignoresSafeArea();
    // The overlays keep their slots when they show nothing, so the chat
    // screen under them keeps its place (and its controller).
    const bool header = !gallery && parts.checkGate && parts.checkGate(kUIKitChatGate);
    Node wordmark = EmptyNode();
    if (header) {
      WordmarkModel model = wordmarkModel(parts.chatViewModel);
      // Must come before the model is moved into the view, which is built from the completed
      // values.
      if (parts.completeHeader) parts.completeHeader(model);
      wordmark = WordmarkView(std::move(model));
    }
    main = main.overlay(wordmark);
    const double p = root->sidebarShownPercent;
    // At p = 0.25 the blur is 5 and the opacity 0.75; at p = 1 they are 20 and 0. The max keeps
    // the opacity from going negative should p pass 1. Both are applied before the sheets and the
    // push prompt are attached, so those are not blurred or faded with the chat screen.
    main = main.blur(p * 20).opacity(std::max(0.0, 1 - p));
    std::weak_ptr<ContentRoot> weak = root;
    main = main.onAppear([weak] {
      if (auto self = weak.lock()) self->appeared();
    });

    // The sheets, innermost first.
    main = itemSheet<chat::WebURLIDWrapper>(main, root, &ContentRoot::webViewURL, [presentations](const chat::WebURLIDWrapper& item) {
      return presentations.webPage(item.webURL);
    });
    main = itemSheet<chat::ShareLinkIDWrapper>(main, root, &ContentRoot::shareLinkIDWrapper,
                                         [weak, parts](const chat::ShareLinkIDWrapper&) {
                                           auto self = weak.lock();
                                           auto model = self ? self->sharedConversationModel() : nullptr;
                                           if (!model) return EmptyNode();
                                           return SharedConversationView(model, parts.makeTranscript, [weak] {
                                             if (auto s = weak.lock()) {
                                               s->shareLinkIDWrapper.reset();
                                               s->changed();
                                             }
                                           });
                                         });
    main = itemSheet<chat::SourcesIDWrapper>(
        main, root, &ContentRoot::sourcesIDWrapper,
        [presentations](const chat::SourcesIDWrapper& item) { return sourcesSheet(presentations, item); },
        root->sourcesIDWrapper && root->sourcesIDWrapper->isCollapsible ? std::vector<double>{0.5, 1.0}
                                                                         : std::vector<double>{0.99});
    main = itemSheet<chat::ImageLightBoxIDWrapper>(
        main, root, &ContentRoot::imageLightBoxIDWrapper,
        [presentations](const chat::ImageLightBoxIDWrapper& item) { return Group({presentations.lightbox(item)}); }, {0.99});
    main = flagSheet(main, root, &ContentRoot::isShowingCustomizeZorb, presentations.customize, {1.0},
                     {.cornerRadius = 32});
    main = itemSheet<WhatsNewPresentation>(
        main, root, &ContentRoot::whatsNewContent,
        [presentations](const WhatsNewPresentation& sheet) { return presentations.whatsNew(sheet); },
        whatsNewDetentFractions(root->whatsNewContent),
        [weak] {
          // Goes through the root's step instead of the plain reset, so that a swipe and the
          // sheet's own buttons both record the announcement as dismissed.
          if (auto self = weak.lock()) self->whatsNewDismissed();
        },
        whatsNewFixedRests(root->whatsNewContent));
    main = flagSheet(main, root, &ContentRoot::isTasksManagerPresented, presentations.tasks);
    main = flagSheet(main, root, &ContentRoot::showSidebarInSheet, presentations.sidebar);
    // The overlay is added in both cases, with an empty node when there is no prompt, so the tree
    // keeps its shape as the prompt comes and goes.
    main = main.overlay(root->pushPermissionShown() ? presentations.pushPermission() : EmptyNode());

    // The voice-mode alerts and the image page's intro.
    ui::Binding<bool> ended([weak] { auto s = weak.lock(); return s && s->showVoiceModeEndedAlert; },
                            [weak](bool on) {
                              auto s = weak.lock();
                              if (!s || on) return;
                              s->showVoiceModeEndedAlert = false;
                              s->changed();
                            });
    main = main.alert("Voice Mode ended due to inactivity", ended,
                      {ui::AlertButton{"Ok", ui::AlertButton::Role::none, [weak] {
                                         if (auto s = weak.lock()) s->voiceModeEndedConfirmed();
                                       }}});
    // "Ok" has no action of its own here; the flag is cleared when the alert's dismissal writes
    // false through this binding.
    ui::Binding<bool> limit([weak] { auto s = weak.lock(); return s && s->showVoiceModeMaxLimitAlert; },
                            [weak](bool on) {
                              auto s = weak.lock();
                              if (!s || on) return;
                              s->showVoiceModeMaxLimitAlert = false;
                              s->changed();
                            });
    main = main.alert("You've reached the max session length. Feel free to start a new call.", limit,
                      {ui::AlertButton{"Ok", ui::AlertButton::Role::none, {}}});
    ui::Binding<bool> intro([weak] { auto s = weak.lock(); return s && s->showImageTabAvailableToAltavo; },
                            [weak](bool on) {
                              auto s = weak.lock();
                              if (!s || on) return;
                              // The flag is not cleared here. The intro is told, and the flag
                              // follows from its showSheet() publisher through the subscription
                              // made in start().
                              if (auto* i = s->lumoraIntro()) i->dismissed();
                            });
    main = main.sheet(intro, [weak] {
      // The image tab's sheet, filled by the intro with its texts and its
      // two actions.
      auto s = weak.lock();
      auto* i = s ? s->lumoraIntro() : nullptr;
      if (!i) return EmptyNode();
      // The intro's sheet is drawn dark whatever the current appearance.
      return ui::nodes::ColorSchemeOverride(ui::UserInterfaceStyle::dark, i->sheet());
    });

    // Ties the root's subscriptions to the view: the outer function starts them and the function
    // it returns stops them.
    return main.onReceive([weak]() -> std::function<void()> {
      if (auto self = weak.lock()) self->start();
      return [weak] {
        if (auto self = weak.lock()) self->stop();
      };
    });
  });
}

}  // namespace zorb::conversation::screen

/*
 * Builds the main screen's sidebar and adapts the main view model to what the sidebar expects.
 * makeMainSidebar() checks the dependencies, makes a host, a backend and a started controller, and
 * wraps them in a view controller whose view holds the column. The host keeps little state of its
 * own: it forwards reads and requests to the user manager, the sidebars manager, the companion
 * sessions or an optional callback, and republishes sign-in and profile changes. The container
 * view sizes the column from the host's sidebar width, dims the rest under a context menu and
 * corrects the column's safe area.
 */
#include "app/shell/main/main_sidebar.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/chat/user/appearance_settings.h"
#include "app/chat/user/companion_settings.h"
#include "app/chat/user/user_settings.h"
#include "app/shell/main/main_view_model.h"
#include "app/shell/sidebar/sidebar_passthrough_view.h"
#include "app/shell/sidebar/sidebar_view.h"
#include "platform/foundation/json_text.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/views/window.h"

namespace zorb::shell {

namespace {

// Whether the companion strip of the sidebar is unfolded.
inline const chat::keys::BoolSetting friendsConversationsExpandedSetting{"friendsConversationsExpanded", true};

// The touch-passing container with the column at its leading edge, as wide
// as the pager's sidebar page (the whole container until the pager has
// resolved its pages).
//
// While the column shows a context menu, the width beside it is dimmed as
// the column dims itself under the menu: the system's context menu dims
// the whole window, the page beside the open sidebar too. The dimming
// takes no touch.
class SidebarContainerView final : public sidebar::SidebarPassthroughView {
 public:
  // The base is initialised before the members, so it gets its copy of `host` before the parameter
  // is moved into host_. The dimming view is added after the column and therefore lies above it.
  SidebarContainerView(std::shared_ptr<MainSidebarHost> host, std::shared_ptr<ui::View> column)
      : SidebarPassthroughView(host), host_(std::move(host)), column_(std::move(column)),
        dimming_(std::make_shared<ui::View>()) {
    addSubview(column_);
    dimming_->setBackgroundColor(ui::Color::black().withAlphaComponent(sidebar::kContextMenuDimming));
    dimming_->setUserInteractionEnabled(false);
    dimming_->setAccessibilityIdentifier("sidebar-menu-dimming");
    dimming_->setHidden(true);
    addSubview(dimming_);
    // The handler uses `this`, so its subscription is kept in a member and must not outlive the
    // view.
    menuShown_ = host_->contextMenuShown().sink([this](bool shown) { dimming_->setHidden(!shown); });
  }
  // Code that asks for the class name sees the base's name, not SidebarContainerView.
  std::string className() const override { return "SidebarPassthroughView"; }

  void layoutSubviews() override {
    SidebarPassthroughView::layoutSubviews();
    const ui::Rect b = bounds();
    const double width = host_->sidebarWidth();
    // A width of zero, or one not smaller than the container, gives the column everything. In a
    // container 390 wide, a sidebar width of 320 gives a column of 320 and a dimmed strip of 70
    // starting at 320; a width of 0 gives a column of 390 and a strip of no width.
    const double columnWidth = width > 0 && width < b.width() ? width : b.width();
    column_->setFrame({0, 0, columnWidth, b.height()});
    dimming_->setFrame({columnWidth, 0, b.width() - columnWidth, b.height()});
    // Has to come after the frames are set, because it works from the column's new bounds.
    keepRestingSafeArea();
  }

 private:
  // The pager slides the sidebar with a transform on a container above
  // this view, which moves the column sideways off the window's safe area:
  // taken as handed, the hidden column's safe area would be nothing wide
  // and its content would shrink to its smallest width, centred on the
  // column's trailing edge and spilling onto the chat. The column keeps
  // the top and bottom edges it is handed and, sideways, the window's
  // unsafe edges it covers where it rests when shown, at the screen's
  // leading edge.
  void keepRestingSafeArea() {
    const ui::Window* w = window();
    // Without a window the insets are zero and the container's own width stands for the screen, so
    // the sideways correction just cancels what the column was handed.
    const ui::EdgeInsets windowInsets = w ? w->windowSafeAreaInsets() : ui::EdgeInsets{};
    const double screenWidth = w ? w->bounds().width() : bounds().width();
    const ui::EdgeInsets now = column_->safeAreaInsets();
    const ui::EdgeInsets added = column_->additionalSafeAreaInsets();
    // The column's safe area already contains what an earlier pass added. Taking that off gives
    // the part handed down from above; otherwise each pass would correct its own correction.
    const double handedLeft = now.left - added.left;
    const double handedRight = now.right - added.right;
    // How far the resting column reaches into the unsafe strip at the screen's right edge. On a
    // screen 844 wide with a right inset of 47 the strip starts at 797: a column of 820 covers 23
    // of it, one of 844 covers 47, and one of 320 gives a negative number that is raised to 0.
    const double restingRight = std::max(0.0, column_->bounds().width() - (screenWidth - windowInsets.right));
    // Adds the difference between the wanted and the handed inset, so the two sum to the wanted
    // one. With a window inset of 47 on the left, a column handed 0 gets 47 more, and one handed
    // 47 gets nothing. Top and bottom add 0 and so stay as handed.
    const ui::EdgeInsets wanted{0, windowInsets.left - handedLeft, 0, std::min(restingRight, windowInsets.right) - handedRight};
    // New insets can cause another layout pass, which comes back here; setting them on a change
    // alone lets the layout settle.
    if (wanted != added) column_->setAdditionalSafeAreaInsets(wanted);
  }

  std::shared_ptr<MainSidebarHost> host_;
  std::shared_ptr<ui::View> column_;
  std::shared_ptr<ui::View> dimming_;
  runtime::Cancellable menuShown_;
};

}  // namespace

// sidebars_ is read through main_, since the parameter has already been moved from. This needs
// main_ to be initialised first, so the two members must keep that declaration order.
MainSidebarHost::MainSidebarHost(std::shared_ptr<MainViewModel> mainViewModel, MainSidebarDependencies dependencies)
    : main_(std::move(mainViewModel)), sidebars_(main_->sidebarsManager()), deps_(std::move(dependencies)) {
  if (deps_.credentials) {
    credentialsSubscription_ = deps_.credentials->sink([this](const std::optional<session::Credentials>& credentials) {
      // Credentials without an authenticated part count as signed out, just like no credentials.
      const bool account = credentials && credentials->authedCredentials() != nullptr;
      // Sent on a change alone, so renewed credentials for a user who is already signed in do not
      // make the sidebar update.
      if (account != signedIn_.value()) signedIn_.send(account);
    });
  }
  if (const auto& users = main_->userManager()) {
    // The user manager's profile as it publishes it: none ("Guest") until
    // one was fetched, then each later one.
    profile_.send(users->userProfile.value());
    // The current profile was sent just above; without dropFirst() the subscription would send it
    // a second time.
    profileSubscription_ = users->userProfile.dropFirst().sink(
        [this](const std::optional<models::UserProfile>& profile) { profile_.send(profile); });
  }
}

MainSidebarHost::~MainSidebarHost() = default;

runtime::Task<void> MainSidebarHost::fetchUserProfile() {
  // The manager is held across the request (the host may go meanwhile);
  // the profile subscription passes the result on.
  std::shared_ptr<chat::UserManager> users = main_->userManager();
  if (!users) co_return;
  co_await users->fetchUserProfile();
}

void MainSidebarHost::setLastConversationId(std::string conversationID) {
  main_->navigation().setLastConversationId(std::move(conversationID));
}

// Without a user manager the setting's own fallback is used, so the host answers as it would for a
// setting that was not stored.
bool MainSidebarHost::hapticFeedbackGeneral() const {
  const auto& users = main_->userManager();
  return users ? users->get(chat::keys::hapticFeedbackGeneral) : chat::keys::hapticFeedbackGeneral.fallback;
}

void MainSidebarHost::playLightImpact() {
  if (deps_.playLightImpact) deps_.playLightImpact();
}

bool MainSidebarHost::enableCharacters() const {
  const auto& users = main_->userManager();
  return users ? users->get(chat::keys::enableCharacters) : chat::keys::enableCharacters.fallback;
}

std::optional<std::string> MainSidebarHost::assetBundleVersionLoaded() const {
  const auto& users = main_->userManager();
  return users ? users->get(chat::keys::assetBundleVersionLoaded) : std::nullopt;
}

std::vector<models::FriendConversation> MainSidebarHost::friendsConversations() const {
  const auto& users = main_->userManager();
  return users ? users->get(chat::keys::friendsConversations) : std::vector<models::FriendConversation>{};
}

bool MainSidebarHost::friendsConversationsExpanded() const {
  const auto& users = main_->userManager();
  // Repeats the `true` given to friendsConversationsExpandedSetting; a change to one needs the
  // same change to the other.
  return users ? users->get(friendsConversationsExpandedSetting) : true;
}

void MainSidebarHost::setFriendsConversationsExpanded(bool expanded) {
  if (const auto& users = main_->userManager()) users->set(friendsConversationsExpandedSetting, expanded);
}

// An unset callback reads as false. makeMainSidebar() refuses to run without this one, so the
// check matters for a host made directly.
bool MainSidebarHost::customEnvironmentInUse() const {
  return deps_.customEnvironmentInUse && deps_.customEnvironmentInUse();
}

bool MainSidebarHost::checkGate(const std::string& gate) const { return deps_.checkGate && deps_.checkGate(gate); }

// The publisher belongs to the sidebars manager, which the host keeps alive; the reference must
// not be used after both are gone.
const runtime::CurrentValuePublisher<appui::SidebarLayout>& MainSidebarHost::isSidebarShown() const {
  return sidebars_->isSidebarShown;
}

const runtime::Publisher<appui::SidebarLayout>& MainSidebarHost::triggerDetentShown() const {
  return sidebars_->triggerDetentShown;
}

const runtime::CurrentValuePublisher<double>& MainSidebarHost::sidebarShownPercent() const {
  return sidebars_->sidebarShownPercent;
}

double MainSidebarHost::sidebarWidth() const { return sidebars_->sidebarWidth; }

// Sends on the subject that triggerDetentShown() hands out, so observers of the host see its own
// requests along with those from elsewhere.
void MainSidebarHost::showLayout(appui::SidebarLayout layout) { sidebars_->triggerDetentShown.send(layout); }

void MainSidebarHost::clearOverrideMainDetent() { sidebars_->overrideMainDetentID.reset(); }

// A cancelled opening (a newer row was tapped) opens nothing.
runtime::Task<void> MainSidebarHost::openHistoryConversation(std::string conversationID) {
  const bool cancelled = co_await runtime::isCancelled();
  if (cancelled) co_return;
  // The local copy keeps the view model alive while the opening is suspended, even if the host is
  // released meanwhile; from here on the coroutine does not use the host.
  auto main = main_;
  co_await main->navigation().openConversation(std::move(conversationID));
  co_return;
}

bool MainSidebarHost::isVoicePresented() const { return main_->presentation().isVoicePresented().value(); }

void MainSidebarHost::startNewAudioConversation() {
  if (deps_.startNewAudioConversation) deps_.startNewAudioConversation();
}

void MainSidebarHost::showTasks() {
  if (deps_.showTasks) deps_.showTasks();
}

void MainSidebarHost::presentDebug() {
  if (deps_.presentDebug) deps_.presentDebug();
}

void MainSidebarHost::presentSettings() {
  if (deps_.presentSettings) deps_.presentSettings();
}

void MainSidebarHost::checkAuthStatus(int retries) {
  if (deps_.checkAuthStatus) deps_.checkAuthStatus(retries);
}

// Maps the companions to the sidebar's rows in the order they come. Without companion objects the
// list is empty, and hasAvatarViewModel() is what tells that case from having no visible
// companions.
std::vector<sidebar::SidebarCompanion> MainSidebarHost::visibleCharacters() const {
  std::vector<sidebar::SidebarCompanion> shown;
  MainCompanions* companions = main_->context().companions();
  if (!companions) return shown;
  for (const auto& c : companions->visibleCharacters()) {
    // The id serves as the image name until the record supplies one, so a row has a name to look
    // up even with a broken record.
    sidebar::SidebarCompanion s{.id = c.id, .name = c.name, .imageName = c.id, .bubbleText = std::nullopt, .nsfw = c.nsfw};
    // The portrait and the teaser line come from the configured record.
    const nlohmann::json record = foundation::parsePlainJsonOrDiscarded(c.recordJSON);
    if (record.is_object()) {
      // A field replaces its default when it is present and a string. `{"imageName": "x"}` gives
      // the image x and no bubble text; `{"imageName": 5}` keeps the id; text that does not parse
      // is no object and keeps both defaults.
      if (auto it = record.find("imageName"); it != record.end() && it->is_string()) s.imageName = it->get<std::string>();
      if (auto it = record.find("bubbleText"); it != record.end() && it->is_string()) s.bubbleText = it->get<std::string>();
    }
    shown.push_back(std::move(s));
  }
  return shown;
}

bool MainSidebarHost::hasAvatarViewModel() const { return main_->context().companions() != nullptr; }

runtime::Task<Result<void>> MainSidebarHost::startCompanionCallByID(std::string avatarID,
                                                                    models::CompanionPresentationSource source) {
  // A call started from the sidebar carries no follow-up, hence the nullopt; the result goes back
  // to the caller unchanged.
  co_return co_await main_->companionSessions().startCompanionCallByID(std::move(avatarID), std::nullopt, source);
}

runtime::Task<Result<void>> MainSidebarHost::startCompanionChatByID(std::string avatarID,
                                                                    models::CompanionPresentationSource source) {
  co_return co_await main_->companionSessions().startCompanionChatByID(std::move(avatarID), source);
}

void MainSidebarHost::removeFriendConversation(std::string avatarID) {
  main_->companionSessions().removeFriendConversation(avatarID);
}

runtime::Task<void> MainSidebarHost::verifyAgeForCompanion() {
  co_await main_->ageGate().verifyAgeForCompanion(AgeVerificationSource::sidebar);
  co_return;
}

std::optional<appui::HorizontalPagerDetentID> MainSidebarHost::overrideMainDetentID() const {
  return sidebars_->overrideMainDetentID;
}

void MainSidebarHost::setOverrideMainDetentID(std::optional<appui::HorizontalPagerDetentID> detent) {
  // Passing none clears the override, the same as clearOverrideMainDetent().
  sidebars_->overrideMainDetentID = detent;
}

void MainSidebarHost::showLayoutWithoutAnimation(appui::SidebarLayout layout) {
  sidebars_->triggerDetentShownWithoutAnimation.send(layout);
}

void MainSidebarHost::markPagerMovedByProgram() {
  // Raises the flag and moves nothing; the move itself is a separate request, such as
  // showLayout().
  main_->horizontalPagerManager()->triggeringSidebarProgrammatically = true;
}

SidebarViewController::SidebarViewController(runtime::MainLoop& loop,
                                             std::shared_ptr<sidebar::SidebarController> sidebar,
                                             std::shared_ptr<MainSidebarHost> host,
                                             appui::TextSizeOverride textSize)
    : loop_(&loop), sidebar_(std::move(sidebar)), host_(std::move(host)), textSize_(std::move(textSize)) {}

void SidebarViewController::loadView() {
  // The closure takes the loop's pointer and not `this`, so the column does not depend on this
  // controller, but the loop must outlive the column. The time comes from the loop's clock, so the
  // sidebar's dates follow whatever clock the loop runs on.
  runtime::MainLoop* loop = loop_;
  auto column = std::make_shared<ui::HostingView>(appui::ZorbDynamicTypeSizeModifier(
      sidebar::SidebarRoot(sidebar_, [loop] { return models::Date::now(loop->clock()); }, 0), textSize_));
  setView(std::make_shared<SidebarContainerView>(host_, column));
}

// The three callbacks checked first are required, and making the sidebar without one ends the
// program. The host would otherwise treat a missing one as false or as nothing to do, which would
// be hard to notice. The remaining callbacks may be left unset.
std::shared_ptr<SidebarViewController> makeMainSidebar(const std::shared_ptr<MainViewModel>& mainViewModel,
                                                       MainSidebarDependencies dependencies) {
  std::string missing;
  auto need = [&](bool set, const char* name) {
    // Joins the names with commas: with the last two unset the message ends in "checkAuthStatus,
    // playLightImpact", so one run reports every gap.
    if (!set) missing += (missing.empty() ? "" : ", ") + std::string(name);
  };
  need(bool(dependencies.customEnvironmentInUse), "customEnvironmentInUse");
  need(bool(dependencies.checkAuthStatus), "checkAuthStatus");
  need(bool(dependencies.playLightImpact), "playLightImpact");
  if (!missing.empty()) {
    std::fprintf(stderr, "the main sidebar: made without %s\n", missing.c_str());
    std::fflush(stderr);
    std::abort();
  }
  auto store = mainViewModel->conversationsManager();
  // Copied out before `dependencies` is moved into the host on the next line.
  auto textSize = dependencies.textSize;
  auto host = std::make_shared<MainSidebarHost>(mainViewModel, std::move(dependencies));
  // The backend is looked up through the store on each request and not once here, so a change of
  // session is picked up. The closure holds the store strongly.
  auto backend = std::make_shared<sidebar::ZorbSidebarBackend>(
      [store]() -> std::shared_ptr<backend::ZorbBackendProtocol> { return store->context().backend(); });
  // The sidebar's controller and the view controller below share one host, so the rows and the
  // container's layout read the same state.
  auto controller = sidebar::SidebarController::create(store, sidebar::SidebarViewModel::create(store, backend), host);
  controller->start();
  return std::make_shared<SidebarViewController>(mainViewModel->loop(), std::move(controller), std::move(host),
                                                 std::move(textSize));
}

}  // namespace zorb::shell

// MainViewController: the root controller of the main screen, signed in or
// anonymous. Bottom to top it layers an invisible horizontal pager that
// turns pans anywhere on the screen into a page position, the animated
// background, a content container with the chat screen (and the top bar
// over it), a sidebar container with the conversation history, and the
// control-menu host. It moves the pager for sidebar requests, slides and
// dims the containers by the pager's progress, publishes that progress on
// the sidebars manager, and reports the screen the user is on.
//
// Lives on the main loop; created once by the root controller's factory and
// kept for the app's life. Layers above this folder (the chat screen, the
// top bar, the sidebar) are handed in as factories.
//
//   auto main = std::make_shared<MainViewController>(dependencies);
//   main->reloadSession(true);
//   main->showSidebarLayout(appui::SidebarLayout::lumora, true);
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app/chat/store_context.h"
#include "app/shell/main/app_screen_state_reporter.h"
#include "app/shell/startup/age_verification_modifier.h"
#include "app/shell/view_model.h"
#include "app/ui/control_menu_host_view_controller.h"
#include "app/ui/main_horizontal_pager_view_controller.h"
#include "app/ui/zorb_dynamic_type_size_modifier.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"

namespace zorb::shell {

class MainViewModel;

struct MainViewControllerDependencies {
  std::shared_ptr<MainViewModel> mainViewModel;
  // The app-wide window model (scene activity); none reads as always active.
  ViewModel* viewModel = nullptr;
  // Whether the session is signed in (not anonymous): picks the pager's pages.
  std::function<bool()> isSignedIn;
  // The chat screen, the top bar over it, and the sidebar's content.
  std::function<std::shared_ptr<ui::ViewController>(const std::shared_ptr<MainViewModel>&)> makeContent;
  std::function<std::shared_ptr<ui::ViewController>(const std::shared_ptr<MainViewModel>&)> makeNavigationBar;
  std::function<std::shared_ptr<ui::ViewController>(const std::shared_ptr<MainViewModel>&)> makeSidebar;
  // The session's backend, for the clone of a conversation begun before
  // sign-in; the product's web host its share links live on; the error
  // alert ("Error" with one "Ok").
  chat::BackendProvider backend;
  std::string webHost;
  std::function<void(std::string title, std::string message)> presentAlert;
  // Scrolls the chat's transcript to its end; run 0.15 s after a clone has
  // opened its conversation. None: no scroll.
  std::function<void()> scrollChatToBottom;
  // Makes the top bar's drop-down panel window in the scene of `window`;
  // called once, when the screen first appears in a window.
  std::function<void(ui::Window& window)> makeSupplementaryWindow;
  // The user's text-size setting: a chosen size is forced on every view of
  // the screen's window (its sheets too), none leaves the system's size.
  appui::TextSizeOverride textSize;
  // The session model's reload requests (each value reloads with that
  // repositioning) and its authentication refresh; none: neither.
  std::optional<runtime::Publisher<bool>> reloadData;
  std::function<void()> refreshAuthStatus;
  // Gives the feature-flag client an anonymous user with only the device's
  // locale (an anonymous session's reload).
  std::function<void()> useAnonymousFlagUser;
  std::function<bool(const std::string& gate)> checkGate;
  // The birth-year sheet and its alert, shown from the screen's background
  // layer when the session asks for a birth year; none: no sheet.
  std::shared_ptr<const AgeVerificationModifierServices> ageVerification;
  // The app's control-menu host, which the screen's overlay registers
  // with; none: the overlay shows no source's menus.
  std::shared_ptr<appui::ControlMenuHost> controlMenus;
};

class MainViewController : public ui::ViewController {
 public:
  explicit MainViewController(MainViewControllerDependencies dependencies);
  ~MainViewController() override;
  std::string className() const override { return "MainViewController"; }

  const std::shared_ptr<MainViewModel>& mainViewModel() const { return deps_.mainViewModel; }
  appui::MainHorizontalPagerViewController* horizontalPager() const { return pager_.get(); }
  // The top bar's controller, once the screen has loaded.
  const std::shared_ptr<ui::ViewController>& navigationBar() const { return navigationBar_; }
  ui::View& contentContainer() const { return *contentContainer_; }
  ui::View& sidebarContainer() const { return *sidebarContainer_; }
  ui::ViewController* contentViewController() const { return content_.get(); }
  // The sidebar's controller; null until the screen has loaded.
  ui::ViewController* sidebarViewController() const { return sidebar_.get(); }
  appui::ControlMenuHostViewController* controlMenuHost() const { return controlMenuHost_.get(); }

  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  bool prefersStatusBarHidden() const;

  // Moves the pager to the page of `layout`; an animated move does not
  // dismiss the composer's keyboard while it runs.
  void showSidebarLayout(appui::SidebarLayout layout, bool animated);
  // Drops the previous user's conversations and gives the pager the pages
  // of the current session; with `repositionPager` back on the chat.
  void reloadSession(bool repositionPager);
  // Copies the conversation behind a share link saved before sign-in into
  // the account, lists it first and opens it; a failure is logged and shown
  // and changes nothing. Only links of the product's web host are used.
  runtime::Task<void> cloneAnonymousConversation(std::string link);
  // The pager's progress applied to the containers and the sidebars manager.
  void applyPagerProgress(const appui::HorizontalPagerIntermediateDetentID& position);
  // A main page asked for while the pager moved, applied once it rests.
  void applyPendingMainDetent();
  // Once the pager rests: a text field the pages carried out of the window
  // (the chat's composer beside the image or companions page) gives up the
  // keyboard, as keys typed then would reach a field no one sees.
  void resignFieldOutOfSight();

 private:
  void setUpHorizontalPager(ui::View& root);
  void bind();
  void loadForSession(bool signedIn);
  std::vector<appui::HorizontalPagerDetent> pagesForSession() const;

  MainViewControllerDependencies deps_;
  std::shared_ptr<appui::MainHorizontalPagerViewController> pager_;
  std::shared_ptr<ui::View> container_;
  std::shared_ptr<ui::View> contentContainer_;
  bool madeSupplementaryWindow_ = false;
  void makeSupplementaryWindowOnce();
  // Once in a window: the text-size setting followed on it until this
  // screen goes.
  void followTextSizeOnce();
  std::weak_ptr<ui::View> textSizeWindow_;
  std::shared_ptr<ui::View> sidebarContainer_;
  std::shared_ptr<ui::ViewController> background_;
  std::shared_ptr<ui::ViewController> content_;
  std::shared_ptr<ui::ViewController> navigationBar_;
  std::shared_ptr<ui::ViewController> sidebar_;
  std::shared_ptr<appui::ControlMenuHostViewController> controlMenuHost_;
  runtime::Cancellable authRefreshTimer_;
  AppScreenStateReporter screenState_;
  runtime::CancellableSet cancellables_;
  runtime::CancellableSet pagerCancellables_;
};

}  // namespace zorb::shell

// ViewModel: the app-wide model of the window and the scene. A bulletin
// board of subjects and a few values: scene activity, size classes and
// layout measurements, feature-flag signals, the requests that arrive from
// outside the app (links, widget links, share hand-offs, notification taps)
// and must wait for a session, the anonymous conversation's share URL kept
// across sign-in, the car-account sign-in hand-off, and weak references to
// the window and the root view controller. It decides nothing itself.
//
// The `authenticateAnd...` subjects are the contract between the ways into
// the app and the session: a sender publishes a request as soon as it has
// parsed it; the root view controller, the one subscriber, makes sure a
// session exists and then carries it out. They keep no value: a request
// sent before the root controller subscribed is lost, so start-up makes the
// window visible before it routes anything.
//
// Threading: no lock of its own; subjects deliver on the sending thread. The
// shell sends on the main loop and its listeners expect the main loop.
// Ownership: one instance for the app, made and owned by the app's
// composition root and handed to what needs it; it goes with the app.
//
//   auto sub = viewModel.authenticateAndLoadConversation.sink(
//       [](const std::string& id) { open(id); });
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/chat/app_view_model.h"
#include "app/models/companion_models.h"
#include "app/models/share_content_representation.h"
#include "app/shell/ttft_store.h"
#include "platform/foundation/base64.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/core/edge_insets.h"
#include "platform/ui/core/size.h"

namespace zorb::ui {
class View;
class ViewController;
}  // namespace zorb::ui

namespace zorb::shell {

enum class SizeClass { compact, regular };

// Image bytes handed in by a link, with where they came from.
struct LinkedImageData {
  foundation::Data data;
  std::string source;
};

class ViewModel : public chat::AppViewModel, public std::enable_shared_from_this<ViewModel> {
 public:
  using Signal = std::monostate;

  // The time-to-first-token store keeps its file in `documents` (none: in
  // memory only), runs on `loop` and tells `notice` its two notices (the
  // app's log: diagnostics, never the reply on standard output; none: they
  // are dropped).
  ViewModel(std::optional<std::filesystem::path> documents, runtime::MainLoop* loop,
            TTFTStore::Report notice = {});
  ViewModel(const ViewModel&) = delete;
  ViewModel& operator=(const ViewModel&) = delete;

  TTFTStore ttftStore;
  // sceneIsActive and sceneDidBecomeActive come from chat::AppViewModel.
  runtime::PassthroughSubject<Signal> sceneWillResignActive;
  runtime::PassthroughSubject<Signal> contextMenuDismissed;
  runtime::CurrentValueSubject<SizeClass> verticalSizeClass{SizeClass::regular};
  runtime::CurrentValueSubject<SizeClass> horizontalSizeClass{SizeClass::regular};
  runtime::CurrentValueSubject<ui::Size> toolbarContentSize{ui::Size{}};
  runtime::CurrentValueSubject<std::optional<ui::Size>> imageModeControlsContentSize{std::nullopt};
  runtime::PassthroughSubject<Signal> featureFlagsUpdated;
  runtime::CurrentValueSubject<bool> didLoadFeatureFlags{false};
  runtime::PassthroughSubject<Signal> personalitiesUpdated;

  // Requests from outside the app (see the header comment).
  runtime::PassthroughSubject<std::string> authenticateAndLoadShareLinkConversation;
  runtime::PassthroughSubject<std::string> authenticateAndLoadLumoraPost;
  runtime::PassthroughSubject<LinkedImageData> authenticateAndLoadLumoraImageData;
  runtime::PassthroughSubject<std::string> authenticateAndLoadConversation;
  runtime::PassthroughSubject<std::vector<models::ShareContentRepresentation>>
      authenticateAndLoadShareContentRepresentations;
  runtime::PassthroughSubject<std::optional<std::string>> authenticateAndLaunchVoiceMode;
  runtime::PassthroughSubject<std::optional<std::string>> authenticateAndOpenLumora;
  runtime::PassthroughSubject<std::optional<std::string>> authenticateAndOpenLumoraUpload;
  runtime::PassthroughSubject<Signal> authenticateAndLaunchNewConversation;
  runtime::PassthroughSubject<models::CompanionFollowup> authenticateAndOpenCompanionFollowup;
  runtime::PassthroughSubject<std::string> authenticateAndLoadAvatar;

  // savedAnonConversationURL comes from chat::AppViewModel.
  // The car-account sign-in hand-off; the session model uses and clears them.
  runtime::CurrentValueSubject<std::optional<std::string>> voltaraEnvironment{std::nullopt};
  runtime::CurrentValueSubject<std::optional<std::string>> voltaraRedirectID{std::nullopt};

  std::weak_ptr<ui::View> window;
  std::weak_ptr<ui::ViewController> rootViewController;
  runtime::CurrentValueSubject<std::optional<ui::EdgeInsets>> safeAreaInsets{std::nullopt};
};

}  // namespace zorb::shell

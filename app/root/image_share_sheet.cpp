/*
 * Assembles the media share sheet: a hosting controller whose tree is drawn from a shared state
 * object holding the share actions, the copy-link row and the Instagram hand-off. A tap runs an
 * action or the row, then posts a redraw that builds a new tree from their current state.
 * Ownership runs one way, from controller to tree to handlers to state, and the links back are
 * weak. The state has to be filled before the first tree is built.
 */
#include "app/root/image_share_sheet.h"

#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/imagegen/share/copy_link_row.h"
#include "app/imagegen/share/instagram_hand_off.h"
#include "app/imagegen/share/media_share_sheet_view.h"
#include "app/imagegen/share/share_destinations.h"
#include "app/imagegen/share/shareable_media.h"
#include "platform/foundation/url.h"
#include "platform/ui/declarative/color_scheme_override.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::root {

namespace {

using imagegen::ShareDestination;

constexpr double kSheetHeightWithMoreRow = 390;
constexpr double kSheetHeight = 310;
constexpr double kSheetCornerRadius = 44;

// What one presented sheet keeps; its tree's handlers hold it.
struct SheetState {
  // The actions hold this one by plain pointer, so it is declared before them and is destroyed
  // after them.
  std::shared_ptr<imagegen::InstagramHandOff> instagram;
  std::shared_ptr<imagegen::MediaShareActions> actions;
  std::shared_ptr<imagegen::CopyLinkRow> copyRow;
  imagegen::ShareSheetEntries entries;
  // A strong pointer here would close a cycle through the tree's handlers, and neither the
  // controller nor the state would ever be freed.
  std::weak_ptr<ui::HostingController> controller;
  runtime::MainLoop* loop = nullptr;

  // The sheet's tree; its handlers hold the state, so the presented
  // controller keeps it (the state holds the controller weakly).
  static ui::Node node(const std::shared_ptr<SheetState>& s) {
    // Each handler captures the state strongly; these captures are what keep it alive once the
    // function that made the sheet has returned.
    imagegen::MediaShareSheetHandlers handlers{
        .destination =
            [s](ShareDestination d) {
              switch (d) {
                case ShareDestination::vane: s->actions->shareOnVane(s->actions->media().postID); break;
                case ShareDestination::instagram: s->actions->shareToInstagram(); break;
                case ShareDestination::tiktok: s->actions->shareToTikTok(); break;
                case ShareDestination::more: s->actions->shareMore(); break;
              }
              // Runs after every destination, since the tree holds only a snapshot of the loading
              // flags and would not show a change by itself.
              refresh(s);
            },
        .copyLink =
            [s] {
              s->copyRow->tap();
              refresh(s);
            }};
    // The entries, the row's state and both loading flags are read once, while this node is built.
    return ui::nodes::ColorSchemeOverride(
        ui::UserInterfaceStyle::dark,
        imagegen::MediaShareSheetView({s->entries, s->copyRow->state(), s->actions->isVaneLoading(),
                                       s->actions->isTikTokLoading()},
                                      std::move(handlers)));
  }

  // The sheet redrawn from the actions' and the row's state, on the next
  // turn (their flags change after the handler that started them).
  static void refresh(const std::shared_ptr<SheetState>& s) {
    // The posted job holds the state weakly, so a waiting redraw does not prolong a closed sheet.
    // If the state or the controller is gone by then, the job does nothing.
    std::weak_ptr<SheetState> weak = s;
    s->loop->post([weak] {
      auto state = weak.lock();
      if (auto c = state ? state->controller.lock() : nullptr) c->setRoot(node(state));
    });
  }
};

// The copy row's attempt: the actions' copy, then the sheet redrawn with
// the row's outcome (the row takes it in as the attempt returns).
runtime::Task<Result<void>> copyAndRedraw(std::weak_ptr<SheetState> weak) {
  // Only the actions are held across the wait, not the state: the sheet can be freed during the
  // copy while the copy itself runs to its end.
  std::shared_ptr<imagegen::MediaShareActions> actions;
  if (auto s = weak.lock()) actions = s->actions;
  if (!actions) co_return Error("share", "the sheet is gone");
  Result<void> copied = co_await actions->copyPostLink();
  // Locked afresh, because the sheet may have gone while the copy was suspended; the result is
  // returned either way.
  if (auto s = weak.lock()) SheetState::refresh(s);
  co_return copied;
}

// The engine names its file by a file URL; the sheet's media names the
// file by its path (the photo library and the hand-offs read paths).
imagegen::ShareableMedia shareableMedia(const imagegen::MediaShareRequest& request) {
  auto url = foundation::Url::parse(request.fileURL);
  const std::string path = url && url->isFileUrl() ? url->path() : request.fileURL;
  if (request.isVideo) return imagegen::ShareableMedia::video(path, request.postID, request.mediaURL);
  // A request without a picture still gives an image item, with an empty picture in its place.
  return imagegen::ShareableMedia::image(path, request.picture.value_or(ui::Image()), request.postID, request.mediaURL);
}

}  // namespace

foundation::Json analyticsProperties(const std::map<std::string, std::optional<std::string>>& properties) {
  // Starting from an explicit object makes an empty map come out as {} and not as null.
  foundation::Json json = foundation::Json::object();
  // An absent value keeps its key: an entry "a" without a value and "b" holding "x" give {"a":
  // null, "b": "x"}.
  for (const auto& [key, value] : properties) json[key] = value ? foundation::Json(*value) : foundation::Json();
  return json;
}

// The loop must not be null, as it is dereferenced here. The window's system and timeline are kept
// by address, so they have to outlive the sheet and any flow still running. The callbacks are
// copied, so `parts` itself may go after the call.
std::shared_ptr<ui::ViewController> makeImageShareSheet(const ImageShareSheetParts& parts,
                                                         const imagegen::MediaShareRequest& request,
                                                         ui::Window& window) {
  auto state = std::make_shared<SheetState>();
  state->loop = parts.loop;
  auto log = parts.log;
  auto info = [log](const std::string& line) {
    if (log) log(line, foundation::LogLevel::info);
  };
  // Made before the actions, which take its raw pointer below.
  state->instagram = std::make_shared<imagegen::InstagramHandOff>(window.system(), parts.instagramApplicationID, info);
  auto controller = std::make_shared<ui::HostingController>();
  // The dismiss callback uses this weak pointer, because the controller reaches the actions
  // through its tree and a strong one would make a cycle.
  std::weak_ptr<ui::HostingController> weakController = controller;
  state->controller = weakController;
  ui::SystemRecorder* system = &window.system();
  state->actions = std::make_shared<imagegen::MediaShareActions>(
      *parts.loop,
      imagegen::MediaShareActions::Services{
          .system = system,
          .timeline = &window.timeline(),
          .checkGate = parts.isGateOn,
          .lumoraParameters = parts.lumoraParameters,
          .backend = parts.backend,
          .photos = parts.photos,
          .identifiers = parts.identifiers,
          .addEndCard = {},
          .shortVideo = parts.shortVideo,
          .instagram = state->instagram.get(),
          .logEvent =
              [event = parts.event](const std::string& name, const imagegen::ShareEventProperties& properties) {
                if (event) event(name, analyticsProperties(properties));
              },
          .console = info,
          .log = info,
          // Also keeps the hand-off for as long as the actions: a flow
          // may outlive the sheet.
          .dismiss =
              [weakController, instagram = state->instagram] {
                if (auto c = weakController.lock()) c->dismiss(true);
              }},
      shareableMedia(request), request.prompt, request.item);
  auto hapticsEnabled = parts.hapticsEnabled;
  std::weak_ptr<SheetState> weakState = state;
  // The row belongs to the state, so its attempt captures the state weakly. With no haptics
  // setting supplied, haptics count as enabled.
  state->copyRow = std::make_shared<imagegen::CopyLinkRow>(
      *parts.loop, window.timeline(), [weakState] { return copyAndRedraw(weakState); },
      imagegen::CopyLinkRow::Haptics{.enabled = [hapticsEnabled] { return !hapticsEnabled || hapticsEnabled(); },
                                     .play = [system](ui::HapticKind kind) { system->haptics.push_back(kind); }});
  // The defaults go the other way here: without a gate callback every gate reads as off, and
  // without a `canOpenURL` callback no scheme counts as openable.
  auto gate = parts.isGateOn;
  state->entries = imagegen::shareSheetEntries(
      [system](std::string_view scheme) { return system->canOpenURL && system->canOpenURL(std::string(scheme)); },
      [gate](std::string_view name) { return gate && gate(name); }, request.isVideo
                                                                        ? imagegen::ShareableMedia::Kind::video
                                                                        : imagegen::ShareableMedia::Kind::image,
      request.moreOnSeparateLine);
  // Needs the actions, the copy row and the entries in place, since building the node dereferences
  // them. From here the controller's tree keeps the state alive.
  controller->setRoot(SheetState::node(state));

  // The same request flag shaped the entries above, so the height and the row layout agree: 390
  // when "More" has its own line, 310 when it does not.
  const double height = request.moreOnSeparateLine ? kSheetHeightWithMoreRow : kSheetHeight;
  controller->modalPresentationStyle = ui::ModalPresentationStyle::pageSheet;
  controller->setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::dark);
  controller->preferredContentSize = ui::Size{window.bounds().width(), height};
  ui::SheetPresentation& sheet = controller->sheetPresentationController();
  // The detent ignores the value it is given and always answers the chosen height, the same one
  // set as the preferred content height.
  sheet.detents = {ui::SheetDetent::custom("mediaShare", [height](double) { return height; })};
  sheet.prefersGrabberVisible = true;
  sheet.preferredCornerRadius = kSheetCornerRadius;
  return controller;
}

}  // namespace zorb::root

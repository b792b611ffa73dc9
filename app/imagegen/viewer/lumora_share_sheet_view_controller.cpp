/*
 * Shows a row of share buttons for one generated image and turns a tap into a file or link for the
 * system's activity sheet. `viewDidLoad` offers only the options that apply to the image, and
 * `didTapButton` logs the tap and starts the matching share. Links are shared at once, while
 * pictures and videos run as coroutines on the video view model's loop: load, write or mix to a
 * temporary file, then present. A step that yields nothing, or a cancelled task, ends the share
 * without a sheet. The video view model must be set, as its loop, clock and audio choices are used
 * without a check.
 */
#include "app/imagegen/viewer/lumora_share_sheet_view_controller.h"

#include "app/ui/share_image_file.h"
#include "platform/foundation/uuid.h"
#include "platform/media/video_audio_mixer.h"
#include "platform/ui/core/font.h"
#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/views/layout_guide.h"

namespace zorb::imagegen {

namespace fs = std::filesystem;

// The text serves three purposes: button title, accessibility identifier and the `type` of the
// logged event. Changing the wording therefore changes all of them.
std::string shareOptionTitle(ShareOption option) {
  switch (option) {
    case ShareOption::image: return "Share Image";     // share option for the picture
    case ShareOption::onVane: return "Share on Vane";  // share option for the Vane platform
    case ShareOption::video: return "Share Video";     // share option for the video
    case ShareOption::link: return "Share as Link";    // share option for a link
  }
  return {};
}

namespace {

ui::Image shareOptionIcon(ShareOption option) {
  switch (option) {
    case ShareOption::image: return ui::Image::systemNamed("photo", 24);
    case ShareOption::onVane: return ui::Image::named("Vane", {26, 26});
    case ShareOption::video: return ui::Image::systemNamed("film", 24);
    case ShareOption::link: return ui::Image::systemNamed("link", 24);
  }
  return {};
}

}  // namespace

// The height limit of 1e9 is in effect no limit, so the title may wrap to as many lines as the
// width requires. A 24 by 24 icon over a title 70 wide and 14 high gives 70 wide and 38 plus
// `kImagePadding` high. The cast is there because the title label is reached through a non-const
// accessor.
ui::Size ShareButton::sizeThatFits(ui::Size size) const {
  auto* self = const_cast<ShareButton*>(this);
  const ui::Size title = self->titleLabel().sizeThatFits({size.width, 1e9});
  const auto image = currentImage();
  const ui::Size icon = image ? image->size() : ui::Size{};
  return {std::max(title.width, icon.width), icon.height + kImagePadding + title.height};
}

void ShareButton::layoutSubviews() {
  // The base layout runs first so that the frames set below are the ones that stay.
  Button::layoutSubviews();
  const ui::Rect b = bounds();
  const auto image = currentImage();
  const ui::Size icon = image ? image->size() : ui::Size{};
  const ui::Size title = titleLabel().sizeThatFits({b.width(), 1e9});
  // Centres icon, gap and title as one block. When the button is too short the top is held at 0,
  // so the block overflows at the bottom and the icon stays in view. The gap counts even without
  // an icon.
  const double top = std::max(0.0, (b.height() - icon.height - kImagePadding - title.height) / 2);
  imageView().setFrame({(b.width() - icon.width) / 2, top, icon.width, icon.height});
  titleLabel().setFrame({(b.width() - std::min(title.width, b.width())) / 2, top + icon.height + kImagePadding,
                         std::min(title.width, b.width()), title.height});
}

// `shareOnVane` builds its exclusion list from these, so an activity type not listed here is not
// hidden from that sheet. The list is built once and the returned reference stays valid.
const std::vector<std::string>& LumoraShareSheetViewController::allActivityTypes() {
  static const std::vector<std::string> types{
      "com.apple.UIKit.activity.PostToFacebook",  kPostToQuillet,
      "com.apple.UIKit.activity.PostToWeibo",     "com.apple.UIKit.activity.Message",
      "com.apple.UIKit.activity.Mail",            "com.apple.UIKit.activity.Print",
      "com.apple.UIKit.activity.CopyToPasteboard", "com.apple.UIKit.activity.AssignToContact",
      "com.apple.UIKit.activity.SaveToCameraRoll", "com.apple.UIKit.activity.AddToReadingList",
      "com.apple.UIKit.activity.PostToFlickr",    "com.apple.UIKit.activity.PostToVimeo",
      "com.apple.UIKit.activity.TencentWeibo",    "com.apple.UIKit.activity.AirDrop",
      "com.apple.UIKit.activity.OpenInIBooks",    "com.apple.UIKit.activity.MarkupAsPDF",
      "com.apple.UIKit.activity.SharePlay",       "com.apple.UIKit.activity.CollaborationInviteWithLink",
      "com.apple.UIKit.activity.CollaborationCopyLink", "com.apple.UIKit.activity.AddToHomeScreen"};
  return types;
}

LumoraShareSheetViewController::LumoraShareSheetViewController(
    ShareSheetServices services, std::shared_ptr<LumoraLightboxVideoViewModel> videoViewModel, LumoraImage image)
    : services_(std::move(services)), videoViewModel_(std::move(videoViewModel)), image_(std::move(image)) {}

std::vector<std::shared_ptr<ShareButton>> LumoraShareSheetViewController::buttons() const {
  std::vector<std::shared_ptr<ShareButton>> out;
  // The stack is made in `viewDidLoad`, so before that the list is empty.
  if (!stack_) return out;
  for (const auto& v : stack_->arrangedSubviews()) {
    if (auto b = std::dynamic_pointer_cast<ShareButton>(v)) out.push_back(b);
  }
  return out;
}

void LumoraShareSheetViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::dark);
  view()->setBackgroundColor(ui::Color::black());
  stack_ = std::make_shared<ui::StackView>();
  stack_->axis = ui::LayoutAxis::horizontal;
  stack_->distribution = ui::StackDistribution::fillEqually;
  stack_->alignment = ui::StackAlignment::trailing;  // bottom, across a row
  stack_->spacing = 8;
  // Turned off so that no constraints derived from the frame compete with the ones activated
  // below. The stack is also added to the view first, because constraints between two views need a
  // common ancestor.
  stack_->setTranslatesAutoresizingMaskIntoConstraints(false);
  view()->addSubview(stack_);
  const auto& safe = view()->safeAreaLayoutGuide();
  // The constants are added to the anchor's position, so the negative ones on the bottom and
  // trailing edges also move inwards. In a safe area 390 wide the stack gets 358, and three
  // buttons with two gaps of 8 are 114 wide each.
  ui::LayoutConstraint::activate({
      stack_->topAnchor().constraintEqualTo(safe->topAnchor(), 32),
      stack_->bottomAnchor().constraintEqualTo(safe->bottomAnchor(), -16),
      stack_->leadingAnchor().constraintEqualTo(safe->leadingAnchor(), 16),
      stack_->trailingAnchor().constraintEqualTo(safe->trailingAnchor(), -16),
  });
  // The order of the pushes is the order of the buttons. Sharing the picture is offered for every
  // image, the others only when their condition holds, so the row has one to four buttons.
  std::vector<ShareOption> options{ShareOption::image};
  if (services_.canOpenURL && services_.canOpenURL("quillet://")) options.push_back(ShareOption::onVane);
  if (image_.videoURL || image_.localVideoURL) options.push_back(ShareOption::video);
  if (image_.associatedPost) options.push_back(ShareOption::link);
  for (ShareOption option : options) {
    auto button = std::make_shared<ShareButton>();
    button->setTitle(shareOptionTitle(option));
    button->titleLabel().setFont(ui::Font::preferred(ui::TextStyle::caption1));
    button->setTitleColor(ui::Color::white());
    button->setTintColor(ui::Color::white());
    button->setImage(shareOptionIcon(option));
    button->setBackgroundColor(ui::Color::clear());
    button->shareOption = option;
    button->setAccessibilityIdentifier(shareOptionTitle(option));
    // The action keeps a plain pointer because the button owns the action: a shared pointer to
    // itself in there would keep the button alive for good.
    ShareButton* raw = button.get();
    button->addAction(ui::ControlEvent::touchUpInside, [this, raw](ui::Control&) { didTapButton(raw); });
    stack_->addArrangedSubview(button);
  }
}

void LumoraShareSheetViewController::didTapButton(ui::View* sender) {
  auto* button = dynamic_cast<ShareButton*>(sender);
  // A null sender, another kind of view or a button without an option ends here, before anything
  // is logged.
  if (!button || !button->shareOption) return;
  const ShareOption option = *button->shareOption;
  // Logged before the share starts, so the event counts taps, including those whose load later
  // fails or is cancelled.
  if (services_.logEvent) {
    services_.logEvent("image_feed_image_shared", {{"source", "lightbox"},
                                                   {"type", shareOptionTitle(option)},
                                                   {"videoGenerationMode", image_.videoGenerationMode}});
  }
  switch (option) {
    case ShareOption::link: shareLink(); return;
    // The spawned task is kept in `tasks_` rather than dropped, since the coroutine goes on using
    // this controller's members after this method has returned.
    case ShareOption::image: tasks_.push_back(runtime::spawn(videoViewModel_->loop(), shareImage())); return;
    case ShareOption::onVane: tasks_.push_back(runtime::spawn(videoViewModel_->loop(), shareOnVane())); return;
    case ShareOption::video: tasks_.push_back(runtime::spawn(videoViewModel_->loop(), shareVideo())); return;
  }
}

void LumoraShareSheetViewController::presentActivitySheet(std::vector<std::string> items,
                                                          std::optional<std::vector<std::string>> excluded) {
  ActivitySheetRequest request{std::move(items), std::move(excluded), std::nullopt};
  // On a pad the sheet appears as a popover and needs a place to point at: an empty rectangle in
  // the middle of the view, at (417, 300) for a view of 834 by 600. Elsewhere the request carries
  // no rectangle.
  if (view()->traitCollection().userInterfaceIdiom == ui::UserInterfaceIdiom::pad) {
    const ui::Rect b = view()->bounds();
    request.popoverSourceRect = ui::Rect{b.midX(), b.midY(), 0, 0};
  }
  if (services_.presentActivitySheet) services_.presentActivitySheet(request);
}

runtime::Task<std::optional<ui::Image>> LumoraShareSheetViewController::loadImageAsync() {
  if (!services_.loadImage) co_return std::nullopt;
  co_return co_await services_.loadImage(image_);
}

runtime::Task<std::optional<std::string>> LumoraShareSheetViewController::loadVideoAsync() {
  if (!image_.videoURL || !services_.loadVideo) co_return std::nullopt;
  co_return co_await services_.loadVideo(image_);
}

void LumoraShareSheetViewController::shareLink() {
  const std::optional<std::string> id = image_.associatedPostID();
  if (!id) return;
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix. The path is appended with its own leading slash, so the origin is expected to end
  // without one.
  if (services_.webOrigin.rfind("https://", 0) != 0 || id->empty()) return;  // not a URL
  presentActivitySheet({services_.webOrigin + "/media/post/" + *id}, std::nullopt);
}

std::optional<std::string> LumoraShareSheetViewController::pictureFile(const ui::Image& picture) const {
  // The time comes from the loop's clock, not directly from the system, so it follows whatever
  // clock that loop runs on.
  auto file = appui::writeImageToTemporaryFile(picture, services_.temporaryDirectory, foundation::Date::now(videoViewModel_->loop().clock()));
  if (!file) return std::nullopt;
  return file->string();
}

// Takes the path by value so that the coroutine owns its copy across the suspension. The audio
// choices are read when mixing starts, after the video has loaded, so a change made during the
// load still counts. The selected track goes first and the speech second; either may be missing,
// and with neither the mixer gets an empty list.
runtime::Task<std::optional<std::string>> LumoraShareSheetViewController::mixedVideo(std::string video) {
  std::vector<fs::path> audios;
  if (auto selected = videoViewModel_->selectedAudioURL.value(); selected && selected->localAudioURL) {
    audios.push_back(localFilePath(*selected->localAudioURL));
  }
  if (auto tts = videoViewModel_->ttsAudioURL.value()) audios.push_back(localFilePath(*tts));
  // A random name for each mix keeps two shares in progress from writing to the same file.
  const fs::path output = services_.temporaryDirectory / ("Zorb-Video-" + foundation::Uuid::random().uuidString() + ".mov");
  if (!services_.workers) co_return std::nullopt;
  const bool mixed = co_await media::VideoAudioMixer::combine(*services_.workers, localFilePath(video), audios, output);
  // A failed mix yields no path, so the callers stop instead of sharing an incomplete file.
  if (!mixed) co_return std::nullopt;
  co_return output.string();
}

runtime::Task<void> LumoraShareSheetViewController::shareImage() {
  auto picture = co_await loadImageAsync();
  // Checked after the wait, because the task may have been cancelled while the picture was
  // loading; no file is then written and no sheet appears.
  if (co_await runtime::isCancelled() || !picture) co_return;
  auto file = pictureFile(*picture);
  if (!file) co_return;
  presentActivitySheet({*file}, std::nullopt);
}

runtime::Task<void> LumoraShareSheetViewController::shareOnVane() {
  std::vector<std::string> items{"Generated with Zorb!"};  // text shared with generated content
  std::vector<std::string> excluded;
  for (const auto& type : allActivityTypes()) {
    // Of the 20 listed types this excludes 19, leaving `kPostToQuillet` as the only listed one on
    // offer.
    if (type != kPostToQuillet) excluded.push_back(type);
  }
  // An image with a video is shared as the video. If that cannot be loaded or mixed the share
  // ends; it does not fall back to the still picture.
  if (image_.localVideoURL || image_.videoURL) {
    auto video = co_await loadVideoAsync();
    if (co_await runtime::isCancelled() || !video) co_return;
    auto mixed = co_await mixedVideo(*video);
    if (co_await runtime::isCancelled() || !mixed) co_return;
    items.push_back(*mixed);
  } else {
    auto picture = co_await loadImageAsync();
    if (co_await runtime::isCancelled() || !picture) co_return;
    auto file = pictureFile(*picture);
    if (!file) co_return;
    items.push_back(*file);
  }
  presentActivitySheet(items, excluded);
}

runtime::Task<void> LumoraShareSheetViewController::shareVideo() {
  auto video = co_await loadVideoAsync();
  if (co_await runtime::isCancelled() || !video) co_return;
  auto mixed = co_await mixedVideo(*video);
  // Mixing is a second wait, so cancellation is tested again before the sheet is shown.
  if (co_await runtime::isCancelled() || !mixed) co_return;
  presentActivitySheet({*mixed}, std::nullopt);
}

}  // namespace zorb::imagegen

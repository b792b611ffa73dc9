// InstagramHandOff: hands a picture to Instagram Stories and a video to
// Instagram Reels through one general-pasteboard item (expiring after 300
// seconds) and the app's share URL scheme.
//
// The URL opened is the scheme's base, "?source_application=" and the
// photo-sharing app's identifier for this app (a setting). Nothing is
// written or opened when Instagram cannot take the media; the reason goes
// to the console sink. Lives on the main loop; the recorder must outlive it.
//
//   InstagramHandOff handOff(window->system(), "1234567890123456");
//   handOff.shareImageToInstagramStories(picture);
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/core/image.h"
#include "platform/ui/views/system_recorder.h"

namespace zorb::imagegen {

inline constexpr std::string_view kInstagramStoriesURL = "instagram-stories://share";
inline constexpr std::string_view kInstagramReelsURL = "instagram-reels://share";
inline constexpr std::string_view kStickerBackgroundImageType = "com.instagram.sharedSticker.backgroundImage";
inline constexpr std::string_view kStickerBackgroundVideoType = "com.instagram.sharedSticker.backgroundVideo";
inline constexpr std::string_view kStickerAppIDType = "com.instagram.sharedSticker.appID";
inline constexpr double kInstagramPasteboardLifetime = 300;

// The size a picture of `size` is redrawn at to be at least min width by
// min height with its proportions kept; no value when it is big enough
// already or a side or a minimum is not positive (the picture goes on as
// it is).
std::optional<ui::Size> scaledUpSize(ui::Size size, double minWidth, double minHeight);

// The picture redrawn at scaledUpSize, or itself.
ui::Image scaledUp(const ui::Image& image, double minWidth, double minHeight,
                   const std::function<void(const std::string&)>& console);

class InstagramHandOff {
 public:
  using Console = std::function<void(const std::string&)>;
  using WallClock = std::function<std::chrono::system_clock::time_point()>;

  InstagramHandOff(ui::SystemRecorder& system, std::string applicationIdentifier, Console console = {},
                   WallClock now = {});

  // The full share URL for `base` when Instagram can open it.
  std::optional<std::string> instagramShareURL(std::string_view base) const;
  void shareImageToInstagramStories(const ui::Image& image);
  void shareVideoToInstagramReels(const std::string& videoPath);
  // Replaces the pasteboard's contents with `items`, expiring 300 s from now.
  void setInstagramPasteboardItems(std::vector<ui::Pasteboard::Item> items);

  // When the last item written expires.
  std::optional<std::chrono::system_clock::time_point> pasteboardExpiration() const { return expiration_; }

 private:
  ui::SystemRecorder& system_;
  std::string applicationIdentifier_;
  Console console_;
  WallClock now_;
  std::optional<std::chrono::system_clock::time_point> expiration_;
};

}  // namespace zorb::imagegen

/*
 * Builds sample screens that show the image library's controls in fixed states, without an engine
 * behind them. Small helpers make coloured pictures, items and captioned controls; each screen
 * function arranges them, and the list at the end pairs every screen with a name and a
 * description. Controls that need time share one manual clock, which moves only when a sample
 * advances it, so a passing state holds still long enough to be looked at. Set-up steps run before
 * a control is drawn, and their order often decides which state is seen.
 */
#include "app/imagegen/library/library_gallery_screens.h"

#include <memory>
#include <vector>

#include "app/imagegen/library/circle_icon_button.h"
#include "app/imagegen/library/custom_video_button.h"
#include "app/imagegen/library/image_gallery_view.h"
#include "app/imagegen/library/image_tab_toast_view.h"
#include "app/imagegen/library/library_button_view.h"
#include "app/imagegen/library/lumora_image_view.h"
#include "app/imagegen/library/lumora_library_view.h"
#include "app/imagegen/share/media_share_sheet_view.h"
#include "platform/ui/core/font.h"
#include "platform/ui/declarative/color_scheme_override.h"

namespace zorb::imagegen {

using namespace ui::nodes;

namespace {

// A soft two-colour picture standing in for generated media.
ui::Image samplePicture(int width, int height, std::array<std::uint8_t, 3> from, std::array<std::uint8_t, 3> to) {
  ui::PixelBuffer pixels(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The blend is the mean of the two relative positions, so colour runs diagonally from the
      // top left. In a 60 by 90 picture, pixel (30, 45) gives (0.5 + 0.5) / 2 = 0.5, and a red
      // channel going from 236 to 93 becomes 164.5, cut to 164. The blend stays below 1, so each
      // channel stays between its two end values and the cast cannot overflow.
      const double t = (static_cast<double>(x) / width + static_cast<double>(y) / height) / 2;
      pixels.set(x, y,
                 {static_cast<std::uint8_t>(from[0] + (to[0] - from[0]) * t),
                  static_cast<std::uint8_t>(from[1] + (to[1] - from[1]) * t),
                  static_cast<std::uint8_t>(from[2] + (to[2] - from[2]) * t), 255});
    }
  }
  return ui::Image::fromPixels(std::move(pixels));
}

// Neighbouring colours are paired and the table wraps: number 3 runs from the last colour back to
// the first, and number 4 looks the same as number 0.
ui::Image pictureNumber(std::size_t i) {
  static const std::array<std::array<std::uint8_t, 3>, 4> colours = {
      {{236, 112, 99}, {93, 173, 226}, {88, 214, 141}, {245, 176, 65}}};
  return samplePicture(60, 90, colours[i % 4], colours[(i + 1) % 4]);
}

ui::Node caption(const std::string& text) {
  return Text(text).font(ui::Font::preferred(ui::TextStyle::caption1)).foregroundColor(
      ui::Color::system(ui::SystemColor::secondaryLabel));
}

// Takes a function that makes the view, not a finished view. The side given here should equal the
// size the button itself is made with, as the frame is set separately.
ui::Node hostedButton(std::function<std::shared_ptr<ui::View>()> make, double side, const std::string& id) {
  return Hosted(std::move(make)).frame(side, side).accessibilityIdentifier(id);
}

// One clock for all the samples in these screens, created on first use and kept until the program
// ends, so views and states may refer to it freely. Advancing it for one sample also moves time
// for every other control built on it that is still alive.
ui::ManualTimeline& galleryClock() {
  static ui::ManualTimeline clock;
  return clock;
}

// The index becomes both the identity and the grid index, and the sample pictures of the library
// button and library screen are chosen by that grid index. Video progress is a percent here: 0
// means no video under way, while a value such as 40 makes the item count as pending.
LumoraImage sampleItem(std::size_t i, double videoProgress = 0) {
  LumoraImage item;
  item.stableID = "item-" + std::to_string(i);
  item.gridIndex = static_cast<std::int64_t>(i);
  item.videoProgress = videoProgress;
  return item;
}

// The set-up runs before the button is built, because the node copies what it shows. The state is
// released when this function returns, so the sample never changes afterwards.
ui::Node libraryButton(const std::string& title, const std::function<void(LibraryButtonState&)>& setUp) {
  auto state = std::make_shared<LibraryButtonState>(galleryClock());
  setUp(*state);
  return VStack({.spacing = 6},
                {LibraryButtonView(*state, [](const LumoraImage& item) { return std::optional(pictureNumber(static_cast<std::size_t>(item.gridIndex))); }, [] {}),
                 caption(title)});
}

// The redo flag is set on the control and also on its inner animate button, before the progress is
// applied. The view is made inside the closure, so the values are captured by copy.
ui::Node makeVideo(const std::string& id, bool withMenu, double progress, bool redo) {
  return Hosted([withMenu, progress, redo] {
           VideoButtonContext context{.timeline = &galleryClock()};
           auto control = std::make_shared<CustomVideoButton>(LumoraImage{}, context);
           control->allowMenuButton = withMenu;
           control->isReanimate = redo;
           control->animateButton()->isReanimate = redo;
           control->animateButton()->updateProgressState(progress, true);
           return std::static_pointer_cast<ui::View>(control);
         })
      .accessibilityIdentifier("make-video-" + id);
}


// Answers a sample tile at once: a picture unless `picture` is off, liked
// when `liked` is set; no video.
class SampleTileOwner : public LumoraImageViewDelegate {
 public:
  SampleTileOwner(std::size_t number, bool picture, bool liked) : number_(number), picture_(picture), liked_(liked) {}
  void imageViewDidTap(LumoraImageView&, const LumoraImage&) override {}
  void imageViewDidDoubleTap(const LumoraImage&) override {}
  // Calls back before returning, so the tile gets its answer during the request itself and no
  // loading step remains to wait for.
  void loadImage(const LumoraImage&, std::function<void(std::optional<ui::Image>)> done) override {
    done(picture_ ? std::optional(pictureNumber(number_)) : std::nullopt);
  }
  void loadVideo(const LumoraImage&, std::function<void(std::optional<std::string>)> done) override {
    done(std::nullopt);
  }
  bool isImageLiked(const LumoraImage&) override { return liked_; }
  void saveImage(const LumoraImage&, const ui::Image&) override {}
  void likeImage(const LumoraImage&) override {}
  void unlikeImage(const LumoraImage&) override {}
  void makeVideo(const LumoraImage&) override {}
  void makeVideoWithMode(const LumoraImage&, const std::string&) override {}

 private:
  std::size_t number_;
  bool picture_;
  bool liked_;
};

// Samples are written as positional lists, so the order of these fields matters: the two adjacent
// flags could be swapped without the compiler noticing. The defaults describe a tile with a
// picture, not liked, without label text and 150 points wide.
struct SampleTile {
  std::string id;
  std::string title;
  LumoraImage item;
  bool picture = true;
  bool liked = false;
  std::optional<std::string> makeVideoLabel;
  double width = 150;
};

// The picture follows `number`, the sample's position in the list, and not the item's grid index.
// The sample is captured by value because the closure makes the tile on its own, apart from the
// caller's list.
ui::Node sampleTile(const SampleTile& sample, std::size_t number) {
  return VStack({.spacing = 4},
                {Hosted([sample, number] {
                   auto services = std::make_shared<MediaTileServices>();
                   services->timeline = &galleryClock();
                   auto app = std::make_shared<MediaTileAppState>();
                   // The label text is sent before the tile is created, so the tile starts out
                   // with it.
                   app->makeVideoLabelText.send(sample.makeVideoLabel);
                   auto tile = std::make_shared<LumoraImageView>(services, app);
                   auto owner = std::make_shared<SampleTileOwner>(number, sample.picture, sample.liked);
                   // The delegate must be in place before configure, since it is the one that
                   // answers the tile's requests for a picture and for the liked mark.
                   tile->delegate = owner;
                   tile->configure(sample.item, false);
                   // The owner lives as long as the tile's first answer needs it.
                   static std::vector<std::shared_ptr<SampleTileOwner>> owners;
                   // The local owner pointer ends with this closure; the static list keeps the
                   // object alive beyond it.
                   owners.push_back(owner);
                   return std::static_pointer_cast<ui::View>(tile);
                 })
                     .frame(sample.width, 225)
                     .accessibilityIdentifier("tile-" + sample.id),
                 caption(sample.title)});
}

}  // namespace

ui::Node imageButtonsGalleryScreen() {
  // A function that returns a view maker: the outer call fixes the state, the inner one creates
  // the button when asked. The done button goes straight to its finished face without first being
  // set to loading.
  auto loading = [](bool done) {
    return [done] {
      auto button = std::make_shared<LoadableCircleIconButton>("square.and.arrow.down", false, 40, galleryClock());
      if (done) {
        button->finishLoading();
      } else {
        button->setLoading(true);
      }
      return std::static_pointer_cast<ui::View>(button);
    };
  };
  return VStack({.spacing = 24},
                {Spacer(),
                 HStack({.spacing = 20},
                        {hostedButton([] { return std::make_shared<CircleIconButton>("zorb-like", true, std::make_shared<ui::VisualEffectView>(ui::BlurStyle::systemThickMaterial), 40); }, 40, "button-heart-40"),
                         hostedButton([] { return std::make_shared<CircleIconButton>("xmark", false, std::make_shared<ui::VisualEffectView>(ui::BlurStyle::systemThickMaterial), 34); }, 34, "button-close-34"),
                         hostedButton([] { return std::make_shared<LargeCircleIconButton>("zorb-save", true, 72); }, 72, "button-large-72")}),
                 HStack({.spacing = 20},
                        {hostedButton([] { return std::make_shared<LoadableCircleIconButton>("square.and.arrow.down", false, 40, galleryClock()); }, 40, "button-loadable-idle"),
                         hostedButton(loading(false), 40, "button-loadable-loading"),
                         hostedButton(loading(true), 40, "button-loadable-done")}),
                 caption("Round, large and loadable buttons"),
                 makeVideo("make", true, 0, false), makeVideo("redo", false, 100, true),
                 makeVideo("generating", true, 37, false), caption("Make-video control: make, redo, generating"),
                 Spacer()});
}

ui::Node mediaTilesGalleryScreen() {
  // Starts from a complete item: full progress, a job and an image address. The samples below then
  // change only what their tile face depends on, such as progress 40 for the placeholder or the
  // moderated flag.
  auto finished = [](std::size_t i, double videoProgress = 0) {
    LumoraImage item = sampleItem(i, videoProgress);
    item.progress = 100;
    item.jobId = "job-" + std::to_string(i);
    item.imageURL = "https://assets.zorb.dev/lumora/images/" + std::to_string(i) + ".png";
    return item;
  };
  LumoraImage generating = finished(0);
  generating.progress = 40;
  LumoraImage moderated = finished(1);
  moderated.isModerated = true;
  const std::vector<SampleTile> samples = {
      {"placeholder", "placeholder", generating, false},
      {"moderated", "moderated", moderated, false},
      {"liked", "liked", finished(2), true, true},
      {"pill-icon", "make video", finished(3)},
      // A tile as wide as a phone's feed column: the text face needs more
      // than a narrow tile offers (there the pill keeps to the icon).
      {"pill-text", "make video, with text", finished(4), true, false, "Make Video", 170},
      {"pill-percent", "video at 37%", finished(5, 37)},
  };
  std::vector<ui::Node> rows;
  // Two tiles go in each row and the second is read without a check, so the list must keep an even
  // length. The six samples give the rows 0 and 1, 2 and 3, 4 and 5.
  for (std::size_t i = 0; i < samples.size(); i += 2) {
    rows.push_back(HStack({.spacing = 12}, {sampleTile(samples[i], i), sampleTile(samples[i + 1], i + 1)}));
  }
  return ScrollView(VStack({.spacing = 16}, std::move(rows)).padding(ui::EdgeInsets{16, 16, 16, 16}));
}

ui::Node imageToastsGalleryScreen() {
  using Kind = LumoraToastMessage::Kind;
  // The second argument is passed as the toast's internal flag; only the moderated sample turns it
  // on. Samples that name no kind use the message type's default.
  auto toast = [](LumoraToastMessage m, bool internal = false) {
    return ImageTabToastView(m, internal, {});
  };
  ui::Node inputRow = Capsule()
                          .fill(ui::Color::system(ui::SystemColor::secondarySystemFill))
                          .frame(std::nullopt, 48)
                          .overlay(Text("Describe an image").foregroundColor(ui::Color::system(ui::SystemColor::placeholderText)))
                          .accessibilityIdentifier("input-row");
  return VStack({.spacing = 12},
                {Spacer(),
                 toast({.kind = Kind::rateLimitImage, .message = "Image limit reached."}),
                 toast({.kind = Kind::loadingMediaPost, .message = "Loading..."}),
                 toast({.kind = Kind::success, .message = "Video saved to Photos"}),
                 toast({.message = "Video generation failed.", .videoGenerationErrorDetails = "The server returned 503."}),
                 toast({.message = "This image was moderated.", .moderatedPrompt = "a castle at night"}, true),
                 toast({.message = "Failed to start video generation. Please try again.", .retryHandler = [] {}})
                     .accessibilityIdentifier("toast-above-input"),
                 inputRow})
      .padding(ui::EdgeInsets{0, 16, 24, 16});
}

ui::Node libraryButtonGalleryScreen() {
  // Four items despite the name: the button keeps the last three, so this sample shows items 1, 2
  // and 3 and leaves item 0 out.
  std::vector<LumoraImage> three = {sampleItem(0), sampleItem(1), sampleItem(2), sampleItem(3)};
  return VStack({.spacing = 28},
                {Spacer(),
                 HStack({.spacing = 28},
                        {libraryButton("empty", [](LibraryButtonState&) {}),
                         libraryButton("one", [](LibraryButtonState& s) { s.fill({sampleItem(0)}); }),
                         libraryButton("two", [](LibraryButtonState& s) { s.fill({sampleItem(0), sampleItem(1)}); }),
                         libraryButton("three", [three](LibraryButtonState& s) { s.fill(three); })}),
                 HStack({.spacing = 28},
                        {libraryButton("badge", [](LibraryButtonState& s) {
                           // Items 1 and 2 lie between 0 and 100 percent, so the badge reads 2.
                           s.update({sampleItem(0), sampleItem(1, 40), sampleItem(2, 70)});
                           // One second is more than the 0.3 s bump, so the button is drawn at its
                           // resting size. The samples in a braced list are built from left to
                           // right, so this step comes before the checkmark sample exists and uses
                           // up none of its 2.5 s.
                           galleryClock().advance(1);
                         }),
                         libraryButton("checkmark", [](LibraryButtonState& s) {
                           // Two updates are needed: the first makes item 1 pending at 40 percent,
                           // the second hands it over with no progress, so the pending list
                           // becomes empty and the checkmark appears. A single update with nothing
                           // pending would have no video to finish. The clock is not advanced
                           // afterwards, which keeps the checkmark up.
                           s.update({sampleItem(0), sampleItem(1, 40)});
                           s.update({sampleItem(0), sampleItem(1)});
                         }),
                         libraryButton("live ring", [](LibraryButtonState& s) { s.progressEvent(35); })}),
                 Spacer()});
}

ui::Node mediaShareSheetGalleryScreen() {
  using D = ShareDestination;
  // The height follows the entries: 390 points with the extra row, 310 without it. The last value
  // given to the sheet is off in every sample.
  auto sheet = [](ShareSheetEntries entries, CopyRowState copy, bool vaneLoading, const std::string& id) {
    return MediaShareSheetView({entries, copy, vaneLoading, false}, {})
        .frame(std::nullopt, entries.moreRow ? 390.0 : 310.0)
        .background(ColorNode(ui::Color(0.11, 0.11, 0.12)))
        .foregroundColor(ui::Color::white())
        .clipShape({.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = 44, .continuous = true})
        .accessibilityIdentifier(id);
  };
  ui::Node content = ScrollView(VStack(
      {.spacing = 16},
      {sheet({{D::vane, D::instagram, D::tiktok, D::more}, false}, {}, false, "sheet-all"),
       sheet({{D::vane, D::instagram}, true}, {.loading = true}, true, "sheet-more-row"),
       sheet({{D::more}, false}, {.copied = true, .loading = true}, false, "sheet-copied"),
       sheet({{D::vane, D::more}, false}, {.failed = true}, false, "sheet-failed")}));
  // The sheets are drawn with white text on fixed dark colours, so the dark style is forced on
  // everything inside, whatever style surrounds the screen.
  return ColorSchemeOverride(ui::UserInterfaceStyle::dark,
                             ZStack({ColorNode(ui::Color::black()), content.padding(ui::EdgeInsets{16, 8, 16, 8})}));
}

ui::Node chatImageGalleryScreen() {
  std::vector<models::ImageGeneration> images;
  for (int i = 0; i < 7; ++i) {
    // The number in the address is what the tile function below reads back, and it must stay a
    // single digit. Seven images give the digits 0 to 6.
    images.push_back({.conversationID = "c", .imageURL = "https://assets.zorb.dev/i/" + std::to_string(i) + ".png",
                      .assistantMessage = "I generated images with the prompt: sample " + std::to_string(i)});
  }
  return ImageGalleryView(images, [](const models::ImageGeneration& g) {
    // The ending ".png" has four characters, so the fifth from the end is the digit: "4.png" gives
    // '4', the failed tile. An address shorter than five characters would make the unsigned
    // subtraction wrap round.
    const char n = g.imageURL[g.imageURL.size() - 5];
    switch (n) {
      case '1': return GalleryTile{GalleryTile::State::loading, {}};
      case '4': return GalleryTile{GalleryTile::State::failed, {}};
      // A wide 90 by 60 picture, where the other loaded tiles are 60 by 90, so the gallery is also
      // seen with mixed proportions.
      case '2': return GalleryTile{GalleryTile::State::loaded, samplePicture(90, 60, {120, 80, 200}, {240, 200, 90})};
      default: return GalleryTile{GalleryTile::State::loaded, pictureNumber(static_cast<std::size_t>(n - '0'))};
    }
  }, {});
}

ui::Node libraryScreen(int count, bool generating, const SamplePictures& pictures) {
  // What a person keeps in the library: pictures of things they asked for.
  static const char* const kSaved[] = {
      "a red fox asleep in the snow",   "a lighthouse by the sea at dusk",   "hot air balloons over hills",
      "a castle on a mountain",         "a cabin in the forest at night",    "a purple flower garden",
      "a sailing boat at sunset",       "a robot in the desert",             "a white cat under the moon",
      "a neon city street at night",    "birds over the ocean",              "a lone tree on a hill at dawn"};
  // Shared, because the view's service returns the list by reference: the closures own it
  // together, so the reference stays valid after this function has returned.
  auto saved = std::make_shared<std::vector<LumoraPost>>();
  for (int i = 0; i < count; ++i) {
    LumoraPost post;
    post.image = sampleItem(static_cast<std::size_t>(i));
    post.image.imageURL = "https://assets.zorb.dev/i/" + std::to_string(i) + ".png";
    post.image.jobId = "job-" + std::to_string(i);
    post.image.progress = 100;
    saved->push_back(std::move(post));
  }
  // Only the last item gets a part-made video. The check for an empty list matters, as back() on
  // an empty vector is undefined.
  if (generating && !saved->empty()) saved->back().image.videoProgress = 37;
  // The library view is made inside the closure, with only the clock, the saved list and the
  // pictures supplied. `pictures` is captured by value, so it does not depend on the caller's
  // object.
  return Hosted([saved, pictures] {
           auto library = std::make_shared<LumoraLibraryView>(LumoraLibraryView::Services{
               .timeline = &galleryClock(),
               .savedPosts = [saved]() -> const std::vector<LumoraPost>& { return *saved; },
               .picture = [pictures](const LumoraImage& item) {
                 const auto n = static_cast<std::size_t>(item.gridIndex);
                 if (pictures) {
                   // The twelve descriptions repeat, and the quotient tells the repeats apart:
                   // item 14 asks for description 2 with number 1, item 29 for description 5 with
                   // number 2. The requested size is 480 by 720, the same 2 to 3 shape as the
                   // plain pictures.
                   if (auto drawn = pictures(kSaved[n % std::size(kSaved)], static_cast<int>(n / std::size(kSaved)), 480, 720)) {
                     return drawn;
                   }
                 }
                 // Reached when no picture function was given or when it had nothing for this
                 // item, so a tile still gets a coloured picture.
                 return std::optional(pictureNumber(n));
               }});
           return std::static_pointer_cast<ui::View>(library);
         })
      .ignoresSafeArea()
      .accessibilityIdentifier("library-screen");
}

ui::Node libraryEmptyGalleryScreen(const SamplePictures& pictures) { return libraryScreen(0, false, pictures); }
ui::Node libraryOneGalleryScreen(const SamplePictures& pictures) { return libraryScreen(1, false, pictures); }
// Thirty items go more than twice through the twelve descriptions, so the repeat numbers 0, 1 and
// 2 all occur.
ui::Node libraryManyGalleryScreen(const SamplePictures& pictures) { return libraryScreen(30, false, pictures); }
// Of the five items the last, item-4, is the one at 37 percent.
ui::Node libraryGeneratingGalleryScreen(const SamplePictures& pictures) { return libraryScreen(5, true, pictures); }

// The entries hold functions, so listing the screens builds none of them. The library screens need
// `pictures` and capture their own copy, since the reference may be gone by the time a screen is
// opened; the others take no argument and are listed directly.
std::vector<ui::SampleScreen> librarySampleScreens(const SamplePictures& pictures) {
  return {
      {"image-buttons", imagegen::imageButtonsGalleryScreen,
       "the image library's round buttons in every state at once"},
      {"image-toasts", imagegen::imageToastsGalleryScreen,
       "every toast kind at once"},
      {"library-button", imagegen::libraryButtonGalleryScreen,
       "the library button in each of its states at once"},
      {"media-share-sheet", imagegen::mediaShareSheetGalleryScreen,
       "the share sheet's destination sets and its copy row's states at once"},
      {"chat-image-gallery", imagegen::chatImageGalleryScreen,
       "the chat's picture gallery with loading and failed tiles at once"},
      {"media-tiles", imagegen::mediaTilesGalleryScreen,
       "every media tile face at once"},
      {"library-empty", [pictures] { return imagegen::libraryEmptyGalleryScreen(pictures); },
       "the library with nothing saved, over a store of its own"},
      {"library-one", [pictures] { return imagegen::libraryOneGalleryScreen(pictures); },
       "the library with one sample item"},
      {"library-many", [pictures] { return imagegen::libraryManyGalleryScreen(pictures); },
       "the library with many sample items"},
      {"library-generating", [pictures] { return imagegen::libraryGeneratingGalleryScreen(pictures); },
       "a video 37 % made, a moment that passes on loopback: the development backend holds no video part-made"},
  };
}

}  // namespace zorb::imagegen

// Draws the shared controls to PNG files in the build folder's "renders"
// directory, for people to look at: buttons and their pressed looks, the
// await button's loading state, the attachment template tiles and chips,
// the animated gradient background and the main screen background.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/ui/attachment_asset_store.h"
#include "app/ui/attachment_composer.h"
#include "app/ui/button_view.h"
#include "app/ui/color_palette.h"
#include "app/ui/file_attachment_view.h"
#include "app/ui/image_attachment_view.h"
#include "app/ui/main_animated_gradient_background.h"
#include "app/ui/main_background_view.h"
#include "app/ui/show_after_delay.h"
#include "app/ui/template_attachment_views.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/render/thumbnail_generator.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tests/platform/ui/render/sample_pdf.h"

namespace zorb::appui {
namespace {

namespace fs = std::filesystem;
using namespace ui::nodes;
using models::FileMimeType;
using models::MessageAttachmentSource;

// Stands in for the app's composer with a plain stored composition, which is all the attachment
// views need here besides a text field model.
class GalleryComposer : public AttachmentComposer {
 public:
  const models::Composition& composition() const override { return composition_; }
  void setComposition(models::Composition c) override { composition_ = std::move(c); }
  ResizableTextFieldModel& resizableTextFieldModel() override { return textField_; }
  models::Composition composition_;

 private:
  // The clock and typing time come before textField_, which is built from them; another order
  // would hand it members not yet constructed.
  runtime::VirtualClock clock_;
  TypingTime typing_;
  ResizableTextFieldModel textField_{clock_, typing_};
};

// Feeds assets to the chips. Views subscribe through assets(), while renderGallery sends into the
// public list, which starts empty so that the chips first appear without data. Additions from the
// views are ignored.
class GalleryStore : public AttachmentAssetStore {
 public:
  runtime::Publisher<std::vector<models::Asset>> assets() const override { return list; }
  void addAttachments(const std::vector<models::MessageAttachment>&) override {}
  runtime::CurrentValueSubject<std::vector<models::Asset>> list{std::vector<models::Asset>{}};
};

// The folder comes from a macro set by the build. Creating it again does no harm, so each test can
// call this without caring which runs first.
fs::path rendersFolder() {
  fs::path dir = ZORB_RENDER_DIR;
  fs::create_directories(dir);
  return dir;
}

// Builds an attachment from the few fields the gallery varies. The id matters most: the assets
// sent later carry the same ids, which is how a chip and its data belong together.
models::MessageAttachment attachmentWith(std::string id, std::optional<MessageAttachmentSource> source,
                                         std::optional<std::string> filename = {}, bool expanded = false) {
  models::MessageAttachment a;
  a.localID = std::move(id);
  a.source = std::move(source);
  a.filename = std::move(filename);
  a.isExpandedHorizontally = expanded;
  return a;
}

// Makes a small picture in memory, so the image chip needs no file on disk.
std::vector<std::uint8_t> landscape() {
  ui::PixelBuffer px(240, 160);
  for (int y = 0; y < px.height; ++y) {
    for (int x = 0; x < px.width; ++x) {
      // The horizon slopes: integer division puts it at row 90 on the left and at 90 - 239 / 8 =
      // 61 on the right. The ground's red runs from 60 to 60 + 59 = 119, so the cast to a byte
      // loses nothing.
      const bool sky = y < 90 - x / 8;
      px.set(x, y, sky ? ui::PixelBuffer::Pixel{120, 180, 240, 255}
                       : ui::PixelBuffer::Pixel{static_cast<std::uint8_t>(60 + x / 4), 150, 80, 255});
    }
  }
  return *ui::encodePng(px);
}

ui::Node section(const std::string& title, ui::Node content) {
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 8},
                {Text(title).font(ui::Font::preferred(ui::TextStyle::footnote)).foregroundColor(ColorPalette::coolGray()),
                 content});
}

// The frame comes before the clip, so the corners are cut from the 80-point square and not from
// the content's own size. The wide files tile repeats these steps by hand because it needs 160
// points.
ui::Node chipFrame(ui::Node chip) {
  ui::ShapeSpec rounded{ui::ShapeKind::roundedRectangle, 20, true};
  return chip.frame(80, 80).clipShape(rounded);
}

// Lays out the sections in one tree that both appearances share. It depends on the store, composer
// and temporary folder that renderGallery puts into the environment.
ui::Node gallery() {
  std::vector<ui::Node> tiles{
      chipFrame(TemplateAttachmentView(
          attachmentWith("camera", MessageAttachmentSource::templateTile(MessageAttachmentSource::TemplateKind::camera)))),
      chipFrame(TemplateAttachmentView(
          attachmentWith("photos", MessageAttachmentSource::templateTile(MessageAttachmentSource::TemplateKind::photos)))),
      TemplateAttachmentView(attachmentWith("files",
                                            MessageAttachmentSource::templateTile(MessageAttachmentSource::TemplateKind::files),
                                            std::nullopt, /*expanded=*/true))
          .frame(160, 80)
          .clipShape({ui::ShapeKind::roundedRectangle, 20, true}),
  };
  // Three of these ids receive an asset later. "waiting" has neither a filename nor an asset, so
  // it shows how a chip looks while its data is absent.
  std::vector<ui::Node> chips{
      chipFrame(FileAttachmentView(attachmentWith("notes", std::nullopt, "notes.md"))),
      chipFrame(FileAttachmentView(attachmentWith("report", std::nullopt, "report.pdf"))),
      chipFrame(ImageAttachmentView(attachmentWith("photo", std::nullopt))),
      chipFrame(FileAttachmentView(attachmentWith("waiting", std::nullopt))),
  };
  // Nobody touches the window while it is drawn, so the pressed look is also shown by passing true
  // directly to pressedEffect. The huge 1e300 limits let the column grow to fill the window, with
  // the content held at the top leading corner.
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 20}, {
      section("Buttons", VStack({.spacing = 12}, {
          StyledButton(Text("Continue"), [] {}, 16),
          HStack({.spacing = 24}, {
              ButtonView([] {}, [](bool p) { return pressedEffect(Text("Copy link").padding(8), p); }),
              pressedEffect(Text("Copy link").padding(8), true),
              loadingOverlay(Text("Share"), true, false),
          }),
      })),
      section("Template tiles", HStack({.spacing = 8}, tiles)),
      section("Attachment chips", HStack({.spacing = 8}, chips)),
  }).padding().frame(std::nullopt, std::nullopt, 1e300, std::nullopt, std::nullopt, 1e300, ui::Alignment::topLeading());
}

ui::RenderOptions renderOptions() {
  // Static, so the fonts load once per process and remain there for callers that use the returned
  // options. If loading fails, options.fonts keeps its default and the rendering still goes ahead.
  static auto fonts = ui::FreeTypeTextMeasurer::create();
  ui::RenderOptions options;
  if (fonts) options.fonts = fonts->get();
  return options;
}

// Mounts the gallery, supplies the assets, lets time pass and writes the picture. Clock and loop
// are declared before the app, so they are destroyed after it.
void renderGallery(bool dark) {
  const ui::RenderOptions options = renderOptions();
  // The process id and the appearance letter keep runs in parallel, and the two appearances, out
  // of each other's folder.
  const fs::path scratch = fs::path(::testing::TempDir()) / ("gallery-" + std::to_string(::getpid()) + (dark ? "d" : "l"));
  fs::create_directories(scratch);
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  ui::TraitCollection traits = ui::TraitCollection::phone();
  traits.userInterfaceStyle = dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
  ui::TestApp app({.traits = traits, .measurer = options.fonts, .loop = &loop});
  // Replaces the process-wide generator with one on this test's loop, so that thumbnail work moves
  // on when the test's clock advances and uses the same fonts as the picture.
  ui::ThumbnailGenerator::shared() = std::make_shared<ui::ThumbnailGenerator>(loop, options.fonts);
  auto store = std::make_shared<GalleryStore>();
  auto composer = std::make_shared<GalleryComposer>();
  // The explicit template arguments register both objects under their base types instead of the
  // Gallery classes, which the views know nothing of.
  app.setRoot(gallery()
                  .environmentObject<AttachmentAssetStore>(store)
                  .environmentObject<AttachmentComposer>(composer)
                  .environment(attachmentTemporaryFolderKey(), scratch));
  const std::string notes = "# Trip to Lisbon\n\n- Day 1: Alfama, tram 28\n- Day 2: Belem, pasteis\n- Day 3: Sintra\n";
  auto asset = [](std::string id, FileMimeType type, std::vector<std::uint8_t> data) {
    models::Asset a;
    a.localID = std::move(id);
    a.mimeType = std::move(type);
    a.data = std::move(data);
    return a;
  };
  // Sent after the root is set, so the chips go through the change from no asset to a loaded one,
  // as they would in use.
  store->list.send({asset("notes", FileMimeType::text("markdown"), {notes.begin(), notes.end()}),
                    asset("report", FileMimeType(FileMimeType::Kind::pdf),
                          ui::fixtures::samplePdf({{{210, 297}, ui::Color(0.2, 0.4, 0.8)}})),
                    asset("photo", FileMimeType(FileMimeType::Kind::image_png), landscape())});
  // Two seconds of virtual time let the loop work through the thumbnails and other delayed updates
  // before anything is checked or drawn.
  app.advance(2);
  // A PNG is written whatever the chips show, so these labels are the check that both file chips
  // got as far as naming their type.
  EXPECT_NE(app.find(ui::byText("Markdown")), nullptr);
  EXPECT_NE(app.find(ui::byText("PDF")), nullptr);
  const fs::path file = rendersFolder() / (dark ? "shared_controls_dark.png" : "shared_controls.png");
  ASSERT_TRUE(ui::ViewRenderer::writePng(app.window(), file, options));
  EXPECT_GT(fs::file_size(file), 0u);
  // The shared slot outlives this function but the generator works on the local loop, so it is let
  // go before that loop is destroyed.
  ui::ThumbnailGenerator::shared().reset();
  fs::remove_all(scratch);
}

TEST(ControlsGalleryRenderTest, ButtonsTilesAndChipsRenderInLightAppearance) { renderGallery(false); }

TEST(ControlsGalleryRenderTest, ButtonsTilesAndChipsRenderInDarkAppearance) { renderGallery(true); }

// Draws one moment of the animation, 1.2 seconds in. The result is not compared with a stored
// picture: the test passes once the file is written.
TEST(ControlsGalleryRenderTest, AnimatedGradientBackgroundRenders) {
  const ui::RenderOptions options = renderOptions();
  ui::TraitCollection traits = ui::TraitCollection::phone();
  traits.userInterfaceStyle = ui::UserInterfaceStyle::dark;
  ui::TestApp app({.traits = traits, .measurer = options.fonts});
  app.setRoot(MainAnimatedGradientBackground({}));
  app.advance(1.2);
  ASSERT_TRUE(ui::ViewRenderer::writePng(app.window(), rendersFolder() / "animated_gradient_background.png", options));
}

TEST(ControlsGalleryRenderTest, MainBackgroundWithGlowAndPageCurlRenders) {
  const ui::RenderOptions options = renderOptions();
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  ui::TraitCollection traits = ui::TraitCollection::phone();
  traits.userInterfaceStyle = ui::UserInterfaceStyle::dark;
  ui::TestApp app({.traits = traits, .measurer = options.fonts, .loop = &loop});
  // A passthrough subject has no starting value and nothing is sent, so the background is drawn as
  // it looks before a conversation arrives. The other subjects hold a value that is there on
  // subscription.
  runtime::PassthroughSubject<models::Conversation> conversation;
  runtime::CurrentValueSubject<SidebarLayout> sidebar{SidebarLayout::none};
  // The two flags have the same type and are passed by position below, so the compiler would not
  // notice if they were swapped.
  runtime::CurrentValueSubject<bool> allow{true}, passed{true};
  runtime::CurrentValueSubject<double> curl{0.8};
  app.setRoot(MainBackgroundView({conversation, sidebar, allow, passed, curl}, loop));
  app.advance(1);
  ASSERT_TRUE(ui::ViewRenderer::writePng(app.window(), rendersFolder() / "main_background.png", options));
}

}  // namespace
}  // namespace zorb::appui

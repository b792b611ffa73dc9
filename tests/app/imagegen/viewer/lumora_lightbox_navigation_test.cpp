// Going deeper and coming back: which tiles open a nested lightbox and how
// it is presented, images of the edit conversation opened (and opened again
// from the cache), the library's unfavourite sheet, the close button, the
// back and close buttons' margins over the viewer's own controls, and an
// interactive dismissal cancelled or completed.
#include "app/imagegen/viewer/lightbox_test_fixture.h"
#include "app/imagegen/viewer/lumora_lightbox_view_controller.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::imagegen {
namespace {

// A presenter that is the favourites library.
class LibraryPresenter : public Presenter, public LumoraLibraryLightboxPresenter {};

class LightboxNavigationTest : public LightboxTest {
 protected:
  std::shared_ptr<LumoraLightboxViewController> show(LightboxServices s, LumoraImage item = picture(),
                                                     bool hasParent = false) {
    window_ = ui::Window::make({390, 844}, {47, 0, 34, 0}, timeline_);
    auto lightbox = LumoraLightboxViewController::make(std::move(s), std::move(item), false, hasParent);
    lightbox->delegate = presenter_;
    window_->setRootViewController(lightbox);
    window_->layoutIfNeeded();
    loop_.runUntilIdle();
    return lightbox;
  }
  void settle() {
    timeline_.advance(1);
    loop_.runUntilIdle();
  }
};

TEST_F(LightboxNavigationTest, OnlyFinishedUnmoderatedTilesOpenANestedLightbox) {
  struct Case {
    const char* name;
    double progress;
    bool moderated;
    bool editing;
    bool opens;
    const char* toast;
  };
  const Case cases[] = {
      {"progress 60 does not open", 60, false, false, false, nullptr},
      {"progress 60.5 opens", 60.5, false, false, true, nullptr},
      {"moderated says so", 100, true, false, false, "Image is moderated"},
      {"a tap while editing only ends the editing", 100, false, true, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto parent = show(services());
    calls_.clear();
    toasts_.clear();
    editing_ = c.editing;
    LumoraImage tile = picture("https://assets.zorb.dev/u/1/tile.jpg");
    tile.progress = c.progress;
    tile.isModerated = c.moderated;
    parent->prompts().promptSectionDidSelectImage(tile, tile.prompt);
    settle();
    EXPECT_EQ(parent->presentedViewController() != nullptr, c.opens);
    if (c.toast) {
      EXPECT_EQ(toasts_, std::vector<std::string>{c.toast});
    }
    if (c.editing) {
      EXPECT_EQ(calls_, (std::vector<std::string>{"force stop editing", "editing off"}));
    }
    if (c.opens) {
      EXPECT_TRUE(has("input focus off"));
      EXPECT_EQ(event("image_feed_image_selected")->at("source"), "rabbithole");
      EXPECT_EQ(displayed_.back()->imageURL, tile.imageURL);
      // A second tap while one is up does nothing.
      EXPECT_FALSE(parent->navigation().openNestedLightbox(tile));
    }
    editing_ = false;
  }
}

TEST_F(LightboxNavigationTest, NestedLightboxesFollowTheModalGateAndZoomFromTheirTile) {
  for (bool gate : {false, true}) {
    SCOPED_TRACE(gate ? "gate on" : "gate off");
    gates_.clear();
    if (gate) gates_.insert(LightboxMetrics::kModalPresentationGate);
    savedPosts_ = {LumoraPost{picture("https://assets.zorb.dev/u/1/tile.jpg"), std::nullopt}};
    auto parent = show(services());
    auto nested = parent->navigation().openNestedLightbox(picture("https://assets.zorb.dev/u/1/tile.jpg"));
    ASSERT_TRUE(nested);
    settle();
    EXPECT_EQ(nested->modalPresentationStyle,
              gate ? ui::ModalPresentationStyle::fullScreen : ui::ModalPresentationStyle::overFullScreen);
    EXPECT_TRUE(nested->hasParent());
    EXPECT_TRUE(nested->isLiked());
    EXPECT_EQ(nested->preferredTransition.kind, ui::ViewController::PreferredTransition::Kind::zoom);
    ASSERT_TRUE(nested->zoomSourceView());
    EXPECT_NE(nested->zoomSourceView()->className(), "LumoraImageView");  // no tile shows it: an empty view
    EXPECT_TRUE(has("loading off"));

    // Its close button sends everything back to the feed and dismisses nothing itself.
    calls_.clear();
    nested->views().closeButton->sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_EQ(calls_, (std::vector<std::string>{"remove edit mode", "editing off", "dismiss to feed"}));
    EXPECT_EQ(parent->presentedViewController(), nested.get());
  }
}

TEST_F(LightboxNavigationTest, EditedImagesOpenInTheirOwnLightboxThenFromTheCache) {
  bool mainViewModel = false;
  std::vector<std::string> bars;
  LightboxServices s = services();
  s.screens.mainViewModelExists = [&] { return mainViewModel; };
  s.screens.showUploadImageButton = [&](bool v) { bars.push_back(std::string("upload button ") + (v ? "on" : "off")); };
  s.screens.disableHorizontalPaging = [&](bool v) { bars.push_back(std::string("paging off ") + (v ? "yes" : "no")); };
  s.screens.showNavigationBar = [&](bool v) { bars.push_back(std::string("navigation bar ") + (v ? "on" : "off")); };
  auto lightbox = show(s);
  auto model = lightbox->editConversation().viewModel();
  ASSERT_TRUE(model->pressedGeneratedImage);

  // No address: the toast, nothing opens.
  model->pressedGeneratedImage(models::GeneratedImage{.id = "g-0"}, 1.0, std::nullopt);
  EXPECT_EQ(printed_.back(), "Could not open generated image: No URL");
  EXPECT_EQ(toasts_, std::vector<std::string>{"Failed to load image"});

  // Without the main view model nothing is presented, yet the item is kept.
  model->pressedGeneratedImage(models::GeneratedImage{.id = "g-1", .url = "edits/g-1.png", .progress = 1.0}, 0.75,
                               std::nullopt);
  settle();
  EXPECT_FALSE(lightbox->presentedViewController());
  ASSERT_EQ(uploaded_.count("g-1"), 1u);
  const LumoraImage built = uploaded_.at("g-1");
  EXPECT_EQ(built.imageURL, "https://assets.zorb.dev/edits/g-1.png");  // a bare path joins the assets server
  EXPECT_EQ(built.assetId, "g-1");
  EXPECT_EQ(built.stableID, "g-1");
  EXPECT_EQ(built.gridIndex, 0);  // a place the picture loader answers for
  EXPECT_DOUBLE_EQ(built.aspectRatio, 0.75);
  EXPECT_TRUE(built.isUserUploaded());
  EXPECT_EQ(displayed_.back()->imageURL, built.imageURL);

  // With it, the second tap opens the kept item: not nested, room for the input bar.
  mainViewModel = true;
  const ui::Image shown = ui::Image::fromPixels(ui::PixelBuffer(30, 40));
  model->pressedGeneratedImage(models::GeneratedImage{.id = "g-1", .url = "https://cdn.zorb.dev/x.png", .progress = 1.0},
                               0.75, shown);
  settle();
  EXPECT_EQ(printed_.back(), "Presenting from cache: https://assets.zorb.dev/edits/g-1.png");
  auto* opened = dynamic_cast<LumoraLightboxViewController*>(lightbox->presentedViewController());
  ASSERT_TRUE(opened);
  EXPECT_FALSE(opened->hasParent());
  EXPECT_FALSE(opened->views().closeButton);
  EXPECT_EQ(opened->displayLayout, DisplayLayout::fullScreenWithInputBarSpace);
  EXPECT_TRUE(opened->picture().imageScrollViewController()->image());
  EXPECT_EQ(bars, (std::vector<std::string>{"upload button off", "paging off yes", "navigation bar off"}));
  const auto* selected = event("image_feed_image_selected");
  ASSERT_TRUE(selected);
  EXPECT_EQ(selected->at("source"), "lightbox");
  EXPECT_EQ(selected->at("is_generated_image"), "true");
  // A full address stays as it is.
  EXPECT_EQ(lightbox->navigation().resolveGeneratedImageURL("https://cdn.zorb.dev/x.png"),
            "https://cdn.zorb.dev/x.png");
}

TEST_F(LightboxNavigationTest, TheLibraryOpensFromItsCornerAndHandsTheScreenBack) {
  std::weak_ptr<LumoraLibraryViewControllerDelegate> libraryDelegate;
  std::shared_ptr<ui::ViewController> library;
  LightboxServices s = services();
  s.screens.makeLibrary = [&](std::weak_ptr<LumoraLibraryViewControllerDelegate> d) {
    libraryDelegate = d;
    library = std::make_shared<ui::ViewController>();
    return library;
  };
  auto lightbox = show(s);
  calls_.clear();
  lightbox->openLibrary();
  settle();
  EXPECT_TRUE(event("image_feed_gallery_opened"));
  ASSERT_EQ(lightbox->presentedViewController(), library.get());
  EXPECT_EQ(library->modalPresentationStyle, ui::ModalPresentationStyle::overFullScreen);
  EXPECT_EQ(library->zoomSourceView(), lightbox->views().librarySourceView);
  const ui::Rect corner = lightbox->views().librarySourceView->frame();
  EXPECT_DOUBLE_EQ(corner.minX(), 12);
  EXPECT_DOUBLE_EQ(corner.maxY(), 844 - 34 - 12);
  EXPECT_DOUBLE_EQ(corner.width(), 30);
  EXPECT_TRUE(has("loading off"));

  ui::ViewController* presented = lightbox->presentedViewController();
  // Its close hands the screen back to the lightbox.
  calls_.clear();
  displayed_.clear();
  ASSERT_TRUE(libraryDelegate.lock());
  libraryDelegate.lock()->libraryWillClose(*presented);
  EXPECT_EQ(calls_, (std::vector<std::string>{"presenting modal off", "input view on"}));
  EXPECT_EQ(displayed_.size(), 1u);
}

TEST_F(LightboxNavigationTest, TheLibraryConfirmsAnUnlikeWithTheSheet) {
  auto library = std::make_shared<LibraryPresenter>();
  auto lightbox = show(services());
  lightbox->delegate = library;
  lightbox->actions().actionsViewDidChangeLike(false, false);
  settle();
  EXPECT_FALSE(lightbox->isLiked());
  EXPECT_TRUE(lightbox->actionsView()->isLiked());  // the heart stays filled until confirmed
  EXPECT_TRUE(library->events.empty());
  auto* sheet = dynamic_cast<ui::HostingController*>(lightbox->presentedViewController());
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->modalPresentationStyle, ui::ModalPresentationStyle::pageSheet);
  // No event for an unlike.
  EXPECT_FALSE(event("image_feed_image_liked"));

  // Cancel keeps the favourite; Remove unlikes through the library and empties the heart.
  ui::View* cancel = findId("cancel");
  ASSERT_TRUE(cancel);
  tapView(*cancel);
  settle();
  EXPECT_FALSE(lightbox->presentedViewController());
  EXPECT_TRUE(library->events.empty());
  EXPECT_TRUE(lightbox->actionsView()->isLiked());
  lightbox->actions().actionsViewDidChangeLike(false, false);
  settle();
  ui::View* remove = findId("remove");
  ASSERT_TRUE(remove);
  tapView(*remove);
  settle();
  EXPECT_EQ(library->events, std::vector<std::string>{"unlike https://assets.zorb.dev/u/1/pic.jpg"});
  EXPECT_FALSE(lightbox->actionsView()->isLiked());

  // Any other presenter unlikes at once.
  lightbox->delegate = presenter_;
  lightbox->actions().actionsViewDidChangeLike(false, false);
  EXPECT_EQ(presenter_->events.back(), "unlike https://assets.zorb.dev/u/1/pic.jpg");
}

// The back and close buttons draw a 40-point disc inside a clear 16-point
// margin that takes their taps over the picture. Scrolled up beneath that
// margin, the actions bar's buttons show through it: a tap on one's centre
// there is that button's, while the disc over it stays the back or close
// button's.
TEST_F(LightboxNavigationTest, ActionsScrolledUnderTheBackAndCloseButtonsMarginsTakeTheirTaps) {
  gates_.insert("ios_show_delvar_button");  // the make-video button at the bar's trailing end
  auto lightbox = show(services(), picture(), /*hasParent=*/true);
  ASSERT_TRUE(lightbox->views().closeButton);
  auto& actions = *lightbox->actionsView();
  const struct {
    const char* name;
    LargeCircleIconButton* button;
    ui::View* control;
  } cases[] = {
      {"back over the claim button", lightbox->views().backButton.get(), actions.claimButton().get()},
      {"close over the make-video menu button", lightbox->views().closeButton.get(),
       actions.customizeVideoButton()->animateWithMenuButton().get()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto hits = [&](ui::Point at, const ui::View& view) {
      ui::View* hit = window_->hitTest(at);
      return hit && hit->isDescendant(&view);
    };
    lightbox->views().scrollView->setContentOffset({0, 0});
    window_->layoutIfNeeded();
    const ui::Rect disc = c.button->backgroundView()->convert(c.button->backgroundView()->bounds(), nullptr);
    const ui::Rect area = c.button->convert(c.button->bounds(), nullptr);
    ASSERT_NEAR(disc.width(), 40, 0.01);
    ASSERT_NEAR(area.width(), 72, 0.01);
    // Below the disc, on the margin over the picture.
    const ui::Point margin{disc.midX(), disc.maxY() + 8};
    EXPECT_TRUE(hits(margin, *c.button)) << "the margin over the picture";

    // The control's centre scrolled to that height, within the button's
    // touch area and off its disc.
    ui::Rect control = c.control->convert(c.control->bounds(), nullptr);
    lightbox->views().scrollView->setContentOffset({0, control.midY() - margin.y});
    window_->layoutIfNeeded();
    control = c.control->convert(c.control->bounds(), nullptr);
    const ui::Point centre{control.midX(), control.midY()};
    ASSERT_TRUE(area.contains(centre)) << "the control's centre " << centre.x << "," << centre.y;
    ASSERT_FALSE(c.button->discContains(c.button->convertFrom(centre, nullptr)));
    EXPECT_TRUE(hits(centre, *c.control)) << "the control's centre, on the margin: "
                                          << (window_->hitTest(centre) ? window_->hitTest(centre)->className() : "nothing");
    EXPECT_TRUE(hits({disc.midX(), disc.maxY() - 4}, *c.button)) << "the disc over the control";
  }
}

TEST_F(LightboxNavigationTest, AnInteractiveDismissalCancelledChangesNothingCompletedCloses) {
  auto parent = show(services());
  auto child = parent->navigation().openNestedLightbox(picture("https://assets.zorb.dev/u/1/tile.jpg"));
  ASSERT_TRUE(child);
  settle();
  calls_.clear();
  child->delegate = presenter_;
  child->beginInteractiveDismissal();
  EXPECT_EQ(calls_, std::vector<std::string>{"video prompt none"});
  child->endInteractiveDismissal(/*cancelled=*/true);
  settle();
  EXPECT_EQ(parent->presentedViewController(), child.get());
  EXPECT_TRUE(child->playback().videoViewModel()->isPlayingControl.value());
  EXPECT_TRUE(presenter_->events.empty());

  child->beginInteractiveDismissal();
  child->endInteractiveDismissal(/*cancelled=*/false);
  settle();
  EXPECT_FALSE(parent->presentedViewController());
  EXPECT_FALSE(child->playback().videoViewModel()->isPlayingControl.value());
  EXPECT_TRUE(has("remove edit mode"));
  ASSERT_FALSE(presenter_->events.empty());
  EXPECT_EQ(presenter_->events.front(), "did close");
  EXPECT_FALSE(child->playback().playerLayer());  // torn down on the way out
}

}  // namespace
}  // namespace zorb::imagegen

// The image page's feed at rest through the assembled app against the
// development backend: once a prompt's pictures have arrived, their tiles
// draw nothing new, so a second of rest changes none of their views, the
// prompt's header stays put however often its section is laid out, and
// its placeholder row pulses only while a picture of it is coming, also
// for a prompt sent while the feed's connection was closed; the header
// takes touches on its pill only. The camera-roll gate's demo wall turns
// its rows without changing the card around it, and stops once access to
// the photos is given.
#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/imagegen/feed/demo_video_tiles.h"
#include "app/imagegen/library/image_placeholder_animation_view.h"
#include "app/imagegen/library/lumora_image_view.h"
#include "app/imagegen/viewer/lumora_prompt_break_view.h"
#include "app/imagegen/viewer/lumora_prompt_section.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/views/control.h"
#include "platform/ui/views/hover_gesture_recognizer.h"
#include "platform/ui/views/view_change_journal.h"
#include "tests/app/root/image_page_fixture.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;

// The views that change while it listens.
struct ChangedViews final : ui::ViewChangeJournal {
  void willChange(ui::View& v) override { views.insert(&v); }
  void willLeave(ui::View& v) override { views.insert(&v); }
  void didJoin(ui::View& v) override { views.insert(&v); }
  std::set<ui::View*> views;
};

class ImageFeedRestTest : public testing::ImagePageFixture {
 protected:
  // The feed's tiles whose picture has arrived: their placeholder hidden.
  std::vector<ui::View*> finishedTiles() {
    std::vector<ui::View*> tiles;
    for (ui::View* v : hands_->findAll(ui::byType("LumoraImageView"))) {
      auto& tile = static_cast<imagegen::LumoraImageView&>(*v);
      if (tile.animationView()->alpha() == 0) tiles.push_back(v);
    }
    return tiles;
  }
  // One step towards typing on the image page: the tab's introduction may
  // come up a moment after the page, and is answered whenever it shows;
  // else the prompt field is tapped. True once the field holds the focus.
  bool promptFieldFocused() {
    if (ui::View* intro = shown(ui::byText("Continue"))) {
      ui::WindowDriver(*intro->window()).tap(*intro);
      return false;
    }
    ui::View* field = shown(ui::byId("imageInput.field"));
    if (!field) return false;
    ui::View* focused = field->window()->firstResponder();
    if (focused && (focused == field || focused->isDescendant(field))) return true;
    ui::WindowDriver(*field->window()).tap(*field);
    return false;
  }

  // Signs in, opens the image page and sends a prompt, until its pictures
  // are in the feed.
  void drawAHeron() {
    ASSERT_TRUE(signInWithGoogle());
    ASSERT_TRUE(tapWhenShown(ui::byText("Lumora")));
    // The tab's introduction may come up a moment after the page: it is
    // answered whenever it shows, until the prompt field holds the focus.
    ASSERT_TRUE(waitUntil([&] { return promptFieldFocused(); })) << "the prompt field took no focus";
    ASSERT_TRUE(hands_->type("a heron at dawn"));
    ASSERT_TRUE(tapWhenShown(ui::byId("imageInput.send")));
    ASSERT_TRUE(waitUntil([&] { return finishedTiles().size() >= 4; }, std::chrono::seconds(60)))
        << "no finished pictures in the feed";
  }
};

TEST_F(ImageFeedRestTest, TheTilesOfAFinishedPromptChangeNothingInASecondOfRest) {
  ASSERT_NO_FATAL_FAILURE(drawAHeron());
  // The tiles' own arrival animations end.
  settle(2);

  ChangedViews changed;
  {
    ui::ViewChangeJournal::Scope listening(changed);
    for (int frame = 0; frame < 60; ++frame) settle(1.0 / 60);
  }
  // The newest section's header: measured again on every layout of the
  // section (as the chat page's redraws bring), it stays where it is.
  std::vector<ui::View*> headers = hands_->findAll(ui::byType("LumoraPromptBreakView"));
  ASSERT_FALSE(headers.empty()) << "no prompt header in the feed";
  for (ui::View* header : headers) {
    ASSERT_NE(header->superview(), nullptr);
    ChangedViews relaid;
    {
      ui::ViewChangeJournal::Scope listening(relaid);
      for (int frame = 0; frame < 10; ++frame) {
        header->superview()->setNeedsLayout();
        settle(1.0 / 60);
      }
    }
    for (ui::View* v : relaid.views) {
      EXPECT_FALSE(v->isDescendant(header))
          << v->className() << " in a prompt's header changed as its section was laid out again, now at x "
          << v->frame().minX();
    }
  }
  for (ui::View* tile : finishedTiles()) {
    for (ui::View* v : changed.views) {
      EXPECT_FALSE(v->isDescendant(tile)) << v->className() << " in a finished tile changed at rest (alpha "
                                          << v->alpha() << ")";
    }
    const auto& placeholder = static_cast<imagegen::LumoraImageView&>(*tile).animationView();
    EXPECT_FALSE(placeholder->isPulsing()) << "a finished tile's hidden placeholder still pulses";
  }
}

// The newest prompt's placeholder row stays on screen below its pictures,
// but once every picture that came is drawn no job of the prompt is left
// to wait for: the row holds still and asks for no frames at rest.
TEST_F(ImageFeedRestTest, ThePlaceholderRowHoldsStillOnceThePromptsPicturesAreDrawn) {
  ASSERT_NO_FATAL_FAILURE(drawAHeron());
  settle(1);
  std::vector<imagegen::ImagePlaceholderAnimationView*> placeholders;
  for (ui::View* v : hands_->findAll(ui::byType("LumoraPromptSection"))) {
    auto& section = static_cast<imagegen::LumoraPromptSection&>(*v);
    if (!section.addPlaceholderViews() || section.isTruncated) continue;
    for (const auto& tile : section.placeholderSectionView()->imageCells()) {
      placeholders.push_back(tile->animationView().get());
    }
  }
  ASSERT_FALSE(placeholders.empty()) << "the newest prompt shows no placeholder row";
  for (auto* placeholder : placeholders) {
    EXPECT_EQ(placeholder->alpha(), 1) << "a placeholder of the row is hidden";
    EXPECT_FALSE(placeholder->isPulsing()) << "a placeholder pulses with every picture of its prompt drawn";
  }
}

// A prompt edited in the newest section's header and sent from another
// page goes out while the feed's connection is closed (the feed closes it
// as the page leaves): it is held, and sent once the person is back on the
// image page and the connection is open again, so its pictures come and
// its placeholder row comes to rest.
TEST_F(ImageFeedRestTest, APromptEditedInItsHeaderAndSentFromAnotherPageGetsItsPicturesOnTheWayBack) {
  ASSERT_NO_FATAL_FAILURE(drawAHeron());
  settle(1);
  imagegen::ImageGenerationManager& engine = app_->imageEngine().manager();
  ui::View* found = hands_->findVisible(ui::byType("LumoraPromptBreakView"));
  ASSERT_NE(found, nullptr) << "no prompt header shows in the feed";
  auto& header = static_cast<imagegen::LumoraPromptBreakView&>(*found);
  ui::View* pill = header.backgroundView().get();
  ASSERT_TRUE(tapOnScreen([pill](const ui::View& v) { return &v == pill; })) << whatTakes(*pill);
  ASSERT_TRUE(waitUntil([&] { return header.editTextView()->isFirstResponder(); })) << "a tap on the pill opens no editor";

  // To the chat page with the editor open: the feed's connection closes,
  // and the engine says so.
  ASSERT_TRUE(tapWhenShown(ui::byText("Ask")));
  ASSERT_TRUE(waitUntil([&] {
    return !engine.speechRecognizer().isConnected() &&
           engine.feed().isConnected.value() == imagegen::ImageGenerationConnectionState::disconnected;
  })) << "the feed's connection stays open, or the engine still calls it connected, on the chat page";
  ASSERT_TRUE(header.editTextView()->isFirstResponder()) << "the header's editor closed as the page left";
  header.editTextView()->setText("a heron at dusk");
  header.editTextView()->window()->pressKey("\r");
  ASSERT_FALSE(header.editTextView()->isFirstResponder()) << "Return sent no edited prompt";

  auto editedSection = [&]() -> imagegen::LumoraPromptSection* {
    for (ui::View* v : hands_->findAll(ui::byType("LumoraPromptSection"))) {
      auto* section = static_cast<imagegen::LumoraPromptSection*>(v);
      if (section->prompt.prompt == "a heron at dusk") return section;
    }
    return nullptr;
  };
  // The feed takes the edited prompt in a section of its own while the
  // person stays on the chat page a moment.
  ASSERT_TRUE(waitUntil([&] { return editedSection() != nullptr; })) << "the feed shows no section of the edited prompt";
  settle(1);

  // Back on the image page the connection opens again and the held prompt
  // goes out: its pictures arrive in its section.
  ASSERT_TRUE(tapWhenShown(ui::byText("Lumora")));
  ASSERT_TRUE(waitUntil([&] { return engine.speechRecognizer().isConnected(); }, std::chrono::seconds(10)))
      << "the feed's connection did not open again on the image page";
  const bool drawn = waitUntil(
      [&] {
        imagegen::LumoraPromptSection* section = editedSection();
        if (!section) return false;
        int done = 0;
        for (const auto& row : section->imageSections()) {
          for (const imagegen::LumoraImage& item : row->imageSection().images) done += item.progress >= 100 ? 1 : 0;
        }
        return done >= 4;
      },
      std::chrono::seconds(60));
  ASSERT_TRUE(drawn) << "no pictures came for the prompt sent from the chat page (held: "
                     << engine.feed().heldRequestIDs().size() << ")";
  settle(1);
  imagegen::LumoraPromptSection* section = editedSection();
  ASSERT_NE(section, nullptr);
  if (section->addPlaceholderViews() && !section->isTruncated) {
    for (const auto& tile : section->placeholderSectionView()->imageCells()) {
      EXPECT_FALSE(tile->animationView()->isPulsing()) << "the placeholder row pulses with the prompt's pictures drawn";
    }
  }
}

// A prompt sent on the image page as the person leaves it: the connection
// it went out on closes with the page before the service heard of it. It
// goes out again once the connection is back, so its pictures come and
// its placeholder row comes to rest.
TEST_F(ImageFeedRestTest, APromptLeftUnansweredAsThePageLeftGetsItsPicturesOnTheWayBack) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(tapWhenShown(ui::byText("Lumora")));
  imagegen::ImageGenerationManager& engine = app_->imageEngine().manager();
  ASSERT_TRUE(waitUntil([&] { return promptFieldFocused() && engine.speechRecognizer().isConnected(); }))
      << "the prompt field took no focus, or the feed did not connect";
  ASSERT_TRUE(hands_->type("a heron at dawn"));
  ui::View* send = shown(ui::byId("imageInput.send"));
  ASSERT_NE(send, nullptr);
  hands_->tap(*send);
  // Away at once, in the same turn of the loop: the prompt's frame is
  // written after its connection closed, and the service never hears of it.
  ui::View* ask = shown(ui::byText("Ask"));
  ASSERT_NE(ask, nullptr);
  hands_->tap(*ask);
  int turns = 0;
  ASSERT_TRUE(waitUntil([&] { return ++turns > 10 && !engine.speechRecognizer().isConnected(); }));
  ASSERT_TRUE(finishedTiles().empty()) << "the pictures came before the page left";
  EXPECT_EQ(engine.feed().heldRequestIDs().size(), 1u) << "the prompt is not waiting for the next connection";

  ASSERT_TRUE(tapWhenShown(ui::byText("Lumora")));
  ASSERT_TRUE(waitUntil([&] { return finishedTiles().size() >= 4; }, std::chrono::seconds(60)))
      << "no pictures came for the prompt sent as the page left";
  settle(1);
  for (ui::View* v : hands_->findAll(ui::byType("LumoraPromptSection"))) {
    auto& section = static_cast<imagegen::LumoraPromptSection&>(*v);
    if (!section.addPlaceholderViews() || section.isTruncated) continue;
    for (const auto& tile : section.placeholderSectionView()->imageCells()) {
      EXPECT_FALSE(tile->animationView()->isPulsing()) << "the placeholder row pulses with the prompt's pictures drawn";
    }
  }
}

// The gate's demo wall moves its rows up one every 6 s: the new
// arrangement replaces the wall's tiles, and only them. The card around
// the wall (its clip, its frames, its button) stays as it is, so that a
// turn of the wall is no change of the card.
TEST_F(ImageFeedRestTest, TheDemoWallsTurnChangesNoViewOfTheCardAroundIt) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(tapWhenShown(ui::byText("Lumora")));
  tapWhenShown(ui::byText("Continue"), 3s);  // the tab's introduction
  ASSERT_TRUE(waitUntil([&] { return hands_->findAll(ui::byId("demoClip")).size() == 9; })) << "no demo wall";
  ui::View* gate = hands_->find(ui::byId("cameraRoll.photoGridGate"));
  ui::View* wall = hands_->find(ui::byId("videosView"));
  ASSERT_NE(gate, nullptr);
  ASSERT_NE(wall, nullptr);
  ASSERT_TRUE(gate->window()) << "the gate is not in the window";

  // The changes, sorted as they happen: of the wall, or of the card
  // around it (the glow, which turns by design, left aside).
  struct CardChanges final : ui::ViewChangeJournal {
    ui::View* gate = nullptr;
    ui::View* wall = nullptr;
    const ui::View* glow = nullptr;
    int ofTheWall = 0;
    std::set<std::string> ofTheCard;
    void note(ui::View& v) {
      if (!v.window() || !v.isDescendant(gate) || (glow && v.isDescendant(glow))) return;
      if (v.isDescendant(wall)) {
        ++ofTheWall;
        return;
      }
      std::string path;
      for (ui::View* a = &v; a && a != gate; a = a->superview()) path += " < " + a->className();
      ofTheCard.insert(path);
    }
    void willChange(ui::View& v) override { note(v); }
    void willLeave(ui::View& v) override { note(v); }
    void didJoin(ui::View& v) override { note(v); }
  } changes;
  changes.gate = gate;
  changes.wall = wall;
  changes.glow = hands_->find(ui::byId("lumoraAnimatedForeground"));
  {
    ui::ViewChangeJournal::Scope listening(changes);
    // Past one turn of the wall, the loop running between frames (the
    // feed draws again from it).
    for (int frame = 0; frame < 70; ++frame) {
      auto stop = loop_.scheduleTimer(std::chrono::milliseconds(2), false, [this] { loop_.stop(); });
      loop_.run();
      settle(0.1);
    }
  }
  EXPECT_EQ(hands_->find(ui::byId("videosView")), wall) << "the wall's own view was replaced";
  for (const std::string& path : changes.ofTheCard) ADD_FAILURE() << "a view of the card changed with the wall's turn:" << path;
  EXPECT_GT(changes.ofTheWall, 0) << "the wall did not turn in 7 s";
}

// Access to the photos given from the gate's Continue: the strip of recent
// photos takes the gate's place, and the wall, no longer shown, stops
// turning, so that the page rests: its turns every 6 s would draw the feed
// again each time for nothing.
TEST_F(ImageFeedRestTest, OnceAccessIsGivenTheDemoWallStopsTurning) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(tapWhenShown(ui::byText("Lumora")));
  tapWhenShown(ui::byText("Continue"), 3s);  // the tab's introduction
  ASSERT_TRUE(waitUntil([&] { return hands_->findAll(ui::byId("demoClip")).size() == 9; })) << "no demo wall";
  ASSERT_TRUE(tapWhenShown(ui::byId("cameraRoll.continue")));
  ASSERT_TRUE(waitUntil([&] { return !hands_->find(ui::byId("cameraRoll.photoGridGate")); })) << "the gate stays";
  settle(1);
  // Past a turn of the wall, the loop running between frames (the feed
  // draws again from it).
  const std::uint64_t before = clock_.timersRun();
  for (int frame = 0; frame < 70; ++frame) {
    auto stop = loop_.scheduleTimer(std::chrono::milliseconds(2), false, [this] { loop_.stop(); });
    loop_.run();
    settle(0.1);
  }
  EXPECT_EQ(clock_.timersRun() - before, 0u) << "timers run in 7 s of rest without the gate";
}

// The camera-roll gate's card: of its nine demo tiles only the top row's
// three play, once, from 1.5 s after the card shows; the other six stay on
// their first frame. Until the top row starts, a tile draws one still and
// asks for no frames, while the card's glow turns its hues on every frame,
// and each turn is a change of its views.
TEST_F(ImageFeedRestTest, TheCameraRollCardsStillTilesAskForNoFramesWhileItsGlowTurns) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(tapWhenShown(ui::byText("Lumora")));
  tapWhenShown(ui::byText("Continue"), 3s);  // the tab's introduction
  ASSERT_TRUE(waitUntil([&] { return hands_->findAll(ui::byId("demoClip")).size() == 9; })) << "no demo wall";

  ChangedViews changed;
  const std::uint64_t before = clock_.timersRun();
  {
    ui::ViewChangeJournal::Scope listening(changed);
    for (int frame = 0; frame < 60; ++frame) settle(1.0 / 60);
  }
  const std::uint64_t timers = clock_.timersRun() - before;
  // The glow draws a frame each 30th of a second, a timer for the frame
  // and one for its redraw, beside what else of the page still moves. The
  // nine still tiles drawing frames would ask 540 timers for their frames
  // alone.
  EXPECT_LT(timers, 540u) << "timers run in the second before the top row plays";
  ui::View* glow = hands_->find(ui::byId("lumoraAnimatedForeground"));
  ASSERT_NE(glow, nullptr);
  EXPECT_TRUE(std::any_of(changed.views.begin(), changed.views.end(), [&](ui::View* v) { return v->isDescendant(glow); }))
      << "the glow's hue turned without a change of its views";
}

// The app leaving the screen (the platform's life-cycle notifications, as
// the desktop's window posts them when it is hidden or minimised): the
// camera-roll card's wall and glow hold still, so a second off the screen
// changes no view of the card and runs no timer of the page; back on the
// screen the glow turns again.
TEST_F(ImageFeedRestTest, OffTheScreenTheCameraRollCardHoldsStillAndGoesOnWhenBack) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(tapWhenShown(ui::byText("Lumora")));
  tapWhenShown(ui::byText("Continue"), 3s);  // the tab's introduction
  ASSERT_TRUE(waitUntil([&] { return hands_->findAll(ui::byId("demoClip")).size() == 9; })) << "no demo wall";
  settle(2);  // the top row plays
  ui::View* gate = hands_->find(ui::byId("cameraRoll.photoGridGate"));
  ASSERT_NE(gate, nullptr);
  // A second of frames, the loop running between them (the feed draws
  // again from it).
  auto cardChanges = [&] {
    ChangedViews changed;
    {
      ui::ViewChangeJournal::Scope listening(changed);
      for (int frame = 0; frame < 60; ++frame) {
        auto stop = loop_.scheduleTimer(std::chrono::milliseconds(2), false, [this] { loop_.stop(); });
        loop_.run();
        settle(1.0 / 60);
      }
    }
    return std::count_if(changed.views.begin(), changed.views.end(),
                         [&](ui::View* v) { return v->window() && v->isDescendant(gate); });
  };
  ASSERT_GT(cardChanges(), 0) << "the card holds still on the screen";

  auto& lifecycle = foundation::NotificationCenter::defaultCenter();
  lifecycle.post(foundation::kApplicationWillResignActive);
  lifecycle.post(foundation::kApplicationDidEnterBackground);
  cardChanges();  // the wall's stop
  const std::uint64_t before = clock_.timersRun();
  EXPECT_EQ(cardChanges(), 0) << "the card changed off the screen";
  EXPECT_LT(clock_.timersRun() - before, 5u) << "timers run off the screen";

  lifecycle.post(foundation::kApplicationWillEnterForeground);
  lifecycle.post(foundation::kApplicationDidBecomeActive);
  settle(0.1);
  EXPECT_GT(cardChanges(), 0) << "the card holds still back on the screen";
}

// A prompt's header spans its section's width but draws only its pill: a
// touch on the band beside the pill passes to what lies under it (the
// tiles, once the header is pinned over them), while the pill keeps its
// long press (the "Copy" menu) and its tap (the editor).
TEST_F(ImageFeedRestTest, ThePromptHeaderTakesTouchesOnItsPillOnly) {
  ASSERT_NO_FATAL_FAILURE(drawAHeron());
  settle(1);

  ui::View* found = hands_->findVisible(ui::byType("LumoraPromptBreakView"));
  ASSERT_NE(found, nullptr) << "no prompt header shows in the feed";
  auto& header = static_cast<imagegen::LumoraPromptBreakView&>(*found);
  ui::View* pill = header.backgroundView().get();
  const ui::Rect band = hands_->frameInWindow(header);
  const ui::Rect drawn = hands_->frameInWindow(*pill);
  ASSERT_GT(band.maxX() - drawn.maxX(), 40) << "the pill of a short prompt fills the header";
  for (double x : {drawn.maxX() + 4, (drawn.maxX() + band.maxX()) / 2, band.maxX() - 4}) {
    ui::View* hit = app_->window().hitTest({x, drawn.midY()});
    EXPECT_FALSE(hit && hit->isDescendant(found)) << "a touch beside the pill at x " << x << " goes to the header's "
                                                  << hit->className();
  }

  auto& system = app_->window().system();
  const std::size_t menus = system.menus.size();
  hands_->longPress(*pill);
  ASSERT_EQ(system.menus.size(), menus + 1) << "a long press on the pill shows no menu";
  ASSERT_NE(system.menus.back()->find("Copy"), nullptr);
  // Chosen as a person chooses it, which closes the menu: while it is open
  // a tap reaches nothing under it.
  ASSERT_TRUE(system.chooseMenuAction("Copy"));
  EXPECT_EQ(system.pasteboard.string(), "a heron at dawn");

  const auto isPill = [pill](const ui::View& v) { return &v == pill; };
  ASSERT_TRUE(tapOnScreen(isPill)) << whatTakes(*pill);
  EXPECT_TRUE(waitUntil([&] { return header.editTextView()->isFirstResponder(); })) << "a tap on the pill opens no editor";
}

// Whether `v` takes touches itself: an enabled control, or an enabled tap
// or press recogniser (a pointer's hover is no touch).
bool takesTouches(const ui::View& v) {
  if (auto* control = dynamic_cast<const ui::Control*>(&v)) return control->isEnabled();
  for (const auto& g : v.gestureRecognizers()) {
    if (g->isEnabled && !dynamic_cast<const ui::HoverGestureRecognizer*>(g.get())) return true;
  }
  return false;
}

// Whether `v` draws something of its own at `p`: a fill, a border, a blur,
// or a leaf of a kind that draws (text, an image).
bool paintsAt(const ui::View& v, ui::Point p, const ui::WindowDriver& hands) {
  if (v.isHidden() || v.alpha() < 0.01) return false;
  const ui::Rect f = hands.frameInWindow(v);
  const bool inside = p.x >= f.minX() && p.x <= f.maxX() && p.y >= f.minY() && p.y <= f.maxY();
  if (inside) {
    const auto& bg = v.backgroundColor();
    const std::string name = v.className();
    if ((bg && bg->alpha() > 0.01) || v.layer().borderWidth > 0 || name.find("Blur") != std::string::npos ||
        (v.subviews().empty() && name != "View")) {
      return true;
    }
  }
  for (const auto& s : v.subviews()) {
    if (paintsAt(*s, p, hands)) return true;
  }
  return false;
}

TEST_F(ImageFeedRestTest, ATapAtTheCentreOfEachShownControlOfTheImagePageReachesIt) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(tapWhenShown(ui::byText("Lumora")));
  tapWhenShown(ui::byText("Continue"), 3s);  // the tab's introduction
  ASSERT_TRUE(waitUntil([&] { return shown(ui::byId("imageInput.camera")) != nullptr; })) << whatTakes(ui::byId("imageInput.camera"));
  settle(1);

  // The camera button takes touches where it draws its disc and no wider:
  // a touch in the margin beside the disc goes to the field's background
  // under it, whose tap focuses the field.
  ui::View* camera = hands_->findVisible(ui::byId("imageInput.camera"));
  ASSERT_NE(camera, nullptr);
  ui::View* disc = nullptr;
  for (ui::View* v : hands_->findAll(ui::byType("CustomBlurEffectView"), camera)) disc = disc ? disc : v;
  ASSERT_NE(disc, nullptr) << "the camera button draws no disc";
  const ui::Rect drawn = hands_->frameInWindow(*disc);
  const ui::Point beside{drawn.minX() - 2, drawn.midY()};
  ui::View* besideHit = app_->window().hitTest(beside);
  ASSERT_NE(besideHit, nullptr);
  std::string path;
  for (ui::View* v = besideHit; v && v != camera->superview(); v = v->superview()) path += " < " + v->className();
  EXPECT_FALSE(besideHit->isDescendant(camera)) << "a touch 2 points left of the camera's disc goes to" << path;

  int checked = 0;
  for (ui::View* v : hands_->findAll(takesTouches)) {
    if (!hands_->isVisible(*v)) continue;
    bool touchable = true;
    for (const ui::View* a = v; a; a = a->superview()) touchable = touchable && a->isUserInteractionEnabled() && !a->isHidden();
    const ui::Rect f = hands_->frameInWindow(*v);
    if (!touchable || f.width() < 1 || f.height() < 1 || !app_->window().bounds().contains(ui::Point{f.midX(), f.midY()})) continue;
    ++checked;
    const ui::Point centre{f.midX(), f.midY()};
    ui::View* hit = app_->window().hitTest(centre);
    if (hit && hit->isDescendant(v)) continue;
    // What takes the touch may be drawn over the control's centre: the
    // branch of the tree it is in, beside the control, paints there.
    ui::View* branch = hit;
    while (branch && branch->superview() && !v->isDescendant(branch->superview())) branch = branch->superview();
    const bool drawnOver = hit && !v->isDescendant(hit) && paintsAt(*branch, centre, *hands_);
    EXPECT_TRUE(drawnOver) << whatTakes(*v);
  }
  EXPECT_GT(checked, 0);
}


// The wall's tiles under the chat page: the wall's turn, stopped as the
// page leaves, brings a new top row whose tiles flash and play there,
// where no one sees them; they decode nothing and hold no decoder. Back on
// the image page they pick up where their clips' time has come, decoding
// the pictures due, and let their decoders go at their clips' end.
TEST_F(ImageFeedRestTest, TheWallsTilesHoldNoDecoderUnderTheChatPageAndPlayOnWhenBack) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(tapWhenShown(ui::byText("Lumora")));
  tapWhenShown(ui::byText("Continue"), 3s);  // the tab's introduction
  ASSERT_TRUE(waitUntil([&] { return hands_->findAll(ui::byId("demoClip")).size() == 9; })) << "no demo wall";
  // A turn of the loop, then a tenth of a second of the views' clock.
  auto step = [&] {
    auto stop = loop_.scheduleTimer(std::chrono::milliseconds(2), false, [this] { loop_.stop(); });
    loop_.run();
    settle(0.1);
  };
  // Into the wall's second arrangement, its top row playing.
  for (int i = 0; i < 68; ++i) step();
  ASSERT_GT(imagegen::DemoClipPlayer::decodersOpen(), 0u) << "the top row does not play";
  ui::View* ask = shown(ui::byText("Ask"));
  ASSERT_NE(ask, nullptr);
  hands_->tap(*ask);
  // Three seconds on the chat page: the new top row's flash (1.5 s on) and
  // most of its clips' two seconds.
  std::size_t mostOpen = 0;
  for (int i = 0; i < 30; ++i) {
    step();
    mostOpen = std::max(mostOpen, imagegen::DemoClipPlayer::decodersOpen());
  }
  EXPECT_EQ(mostOpen, 0u) << "decoders held under the chat page";

  ASSERT_TRUE(tapWhenShown(ui::byText("Lumora")));
  step();
  EXPECT_GT(imagegen::DemoClipPlayer::decodersOpen(), 0u) << "the clips did not play on";
  for (int i = 0; i < 20; ++i) step();
  EXPECT_EQ(imagegen::DemoClipPlayer::decodersOpen(), 0u) << "decoders held after the clips' end";
}
}  // namespace
}  // namespace zorb::root

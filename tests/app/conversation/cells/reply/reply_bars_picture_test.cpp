// The rows under a reply: the action bar in every state the reply and the
// conversation give it (finished with its time, streaming, images, a chosen
// thumb, moderated, shared, several versions) and the sources row (web
// sources, posts, both), follow-up chips and a column of answer cards, in light and dark appearance at phone and tablet
// widths, drawn to PNG files for people to look at
// (<build>/review/reply-bars-*.png), with the frames checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "app/conversation/cells/reply/card_attachment_view.h"
#include "app/conversation/cells/reply/follow_up_chip_view.h"
#include "app/conversation/cells/reply/zorb_message_actions_view.h"
#include "app/conversation/cells/reply/zorb_sources_view.h"
#include "platform/http/url_session.h"
#include "platform/image/image_loader.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tools/devbackend/dev_web_server.h"

namespace zorb::conversation {
namespace {

using devbackend::DevWebServer;

// A time-to-first-token table kept in memory only.
struct MemoryTTFT final : TTFTTable {
  // Drops the table, so nothing a bar records here outlasts the test.
  void send(Table) override {}
};
using models::Message;

// A round icon of one colour.
DevWebServer::Response icon(ui::PixelBuffer::Pixel colour) {
  ui::PixelBuffer p(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) p.set(x, y, colour);
  auto bytes = ui::encodePng(p).value();
  // PNG data contains zero bytes, so the body is built from a pair of iterators; a C string would
  // end at the first zero.
  return {200, "image/png", std::string(bytes.begin(), bytes.end())};
}

// The replies share the localID "r1" and differ in state and text, which is enough because each
// bar is configured with its own message and they never meet in one conversation.
Message barsReply(Message::State state, std::string text = "An answer.") {
  Message m;
  m.localID = "r1";
  m.responseID = "resp";
  m.sender = models::Sender::zorb;
  m.message = std::move(text);
  m.state = std::move(state);
  return m;
}

TEST(ReplyBarsPictureTest, DrawsActionBarsAndSourcesRowsInBothAppearancesAtPhoneAndTabletWidths) {
  // Real font metrics are used for both measuring and drawing, so that the text in the pictures
  // fits the frames that are checked.
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ASSERT_TRUE(fonts.ok());
  DevWebServer web;
  ASSERT_TRUE(web.start());
  web.route("/faviconV2", [](const DevWebServer::Request&) { return icon({66, 133, 244, 255}); });
  // The post below gives its image as "/u1_normal.jpg", but the route has no "_normal". The icon
  // arrives only if the larger name is requested, so the wait for icons checks that rewriting as
  // well.
  web.route("/u1.jpg", [](const DevWebServer::Request&) { return icon({234, 67, 53, 255}); });
  web.route("/u2.jpg", [](const DevWebServer::Request&) { return icon({251, 188, 5, 255}); });
  runtime::VirtualClock clock;
  // The loop, pool and loader are built on the objects declared above them. Locals are destroyed
  // in reverse order, so this order keeps the objects they were built on alive longest.
  runtime::MainLoop loop(clock);
  runtime::ThreadPool pool(2, loop);
  http::UrlSession session;
  auto loader = std::make_shared<image::ImageLoader>(image::ImageLoaderConfiguration{}, session, pool);

  Message timed = barsReply(Message::State::finished());
  timed.createTime = foundation::Date::fromReferenceSeconds(10);
  // 10.84 - 10 gives the "0.84s" expected on the first bar's time button.
  timed.firstTokenAppearDate = foundation::Date::fromReferenceSeconds(10.84);
  Message images = barsReply(Message::State::finished(), "");
  images.generatedImages = {{.id = "i", .url = "https://img.test/i.png"}};
  // The order matters: the checks below pick bars by index, 0 for the time, 3 for the chosen thumb
  // and 6 for the version switcher. A new state belongs at the end, or those indices must change.
  const std::vector<ZorbMessageActionsView::Configuration> states = {
      {.message = timed, .isLastMessage = true},
      {.message = barsReply(Message::State::inProgress()), .isLastMessage = true},
      {.message = images, .isLastMessage = true},
      {.message = barsReply(Message::State::finished())},  // thumbs down chosen below
      {.message = barsReply(Message::State::failed(Error("moderation", "flagged")), ""), .isModerated = true},
      {.message = barsReply(Message::State::finished()), .isShare = true},
      {.message = barsReply(Message::State::finished()), .siblings = 3, .currentIndex = 1, .isLastMessage = true},
  };
  std::vector<models::WebSearchResult> pages(5);
  for (std::size_t i = 0; i < pages.size(); ++i) pages[i].url = "https://site" + std::to_string(i) + ".test/";
  std::vector<models::Post> posts(2);
  posts[0].postId = "p1";
  posts[0].profileImageUrl = web.baseURL() + "/u1_normal.jpg";
  posts[1].postId = "p2";
  posts[1].profileImageUrl = web.baseURL() + "/u2_normal.jpg";

  const struct {
    const char* name;
    bool dark;
    double width;
    double height;
  } cases[] = {{"light-phone", false, 390, 844},
               {"dark-phone", true, 390, 844},
               {"light-tablet", false, 1024, 1366},
               {"dark-tablet", true, 1024, 1366}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::TraitCollection traits = c.width > 400 ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
    if (c.dark) traits.userInterfaceStyle = ui::UserInterfaceStyle::dark;
    ui::TestApp app({.screen = {c.width, c.height}, .traits = traits, .measurer = fonts->get()});
    auto background = ui::View::make({0, 0, c.width, c.height});
    background->setBackgroundColor(ui::Color::system(ui::SystemColor::systemBackground));
    app.window().addSubview(background);
    // 16 is left free on both sides, so a phone gives 358 and a tablet 992. From here y is the
    // running top edge for the next row.
    const double width = c.width - 32;
    double y = 16;

    // Held by a shared_ptr that the checkGate lambda copies, so the set lives as long as a bar can
    // ask for a gate.
    auto gates = std::make_shared<std::set<std::string>>(
        std::set<std::string>{"ios_voice_text_to_speech_enabled", "ios_show_time_to_first_any_token"});
    std::vector<std::shared_ptr<ZorbMessageActionsView>> bars;
    for (const auto& state : states) {
      ZorbMessageActionsView::Services services{.checkGate = [gates](const std::string& g) { return gates->contains(g); },
                                                .ttftStore = std::make_shared<MemoryTTFT>()};
      auto bar = ZorbMessageActionsView::make(state, {}, services);
      background->addSubview(bar);
      const ui::Size fit = bar->sizeThatFits({width, 0});
      bar->setFrame({16, y, width, fit.height});
      y += fit.height + 16;
      bars.push_back(bar);
    }
    app.layout();
    // Done after a first layout, so the bar changes from its ordinary arrangement. The new frames
    // are checked after the later layouts.
    bars[3]->thumbsDownTapped();

    std::vector<std::shared_ptr<ZorbSourcesView>> rows;
    // The order is sources alone, posts alone, then both; the checks below rely on it when they
    // use rows[1] and rows[2].
    const std::pair<std::vector<models::Post>, std::vector<models::WebSearchResult>> sources[] = {
        {{}, pages}, {posts, {}}, {posts, pages}};
    for (const auto& [p, w] : sources) {
      auto row = std::make_shared<ZorbSourcesView>(nullptr, ZorbSourcesView::Services{.loader = loader, .faviconOrigin = web.baseURL()});
      row->configure(p, w);
      background->addSubview(row);
      const ui::Size fit = row->sizeThatFits({width, 100});
      // A row gets its own fitted width, unlike the bars and chips, which get the full width.
      row->setFrame({16, y, fit.width, fit.height});
      y += fit.height + 16;
      rows.push_back(row);
    }
    // Follow-up chips, the last without its divider.
    std::vector<std::shared_ptr<FollowUpChipView>> chips;
    // Two neighbouring string literals are joined by the language, so this list holds three
    // labels, the second long enough to wrap on a phone.
    for (const char* label : {"Which pass has the gentlest climb?", "Where can I refill water on the northern route "
                              "before the last steep section?", "Show the routes on a map"}) {
      auto chip = std::make_shared<FollowUpChipView>();
      chip->labelLabel->setText(label);
      background->addSubview(chip);
      const ui::Size fit = chip->sizeThatFits({width, 0});
      chip->setFrame({16, y, width, fit.height});
      // No gap is added here, unlike after bars and rows; a chip's own padding and divider
      // separate it from the next.
      y += fit.height;
      chips.push_back(chip);
    }
    chips.back()->dividerView->setAlpha(0);
    // An answer-card column (titled boxes stand in for the card kinds' own views).
    auto parent = std::make_shared<ui::ViewController>();
    auto cards = CardAttachmentView::make(*parent, [](const models::ZorbCard& card) {
      return ui::nodes::VStack({.alignment = ui::HorizontalAlignment::leading},
                               {ui::nodes::Text(card.cardType).font(ui::Font::preferred(ui::TextStyle::headline))})
          .maxWidth(1e300, ui::Alignment::leading())
          .padding(16)
          .background(ui::nodes::RoundedRectangle(16, true).fill(
              ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.05)))
          .padding(ui::Edge::horizontal, 16);
    });
    models::ZorbCard weather, finance;
    weather.cardType = "Weather in Chamonix";
    finance.cardType = "Ski resort shares";
    cards->setCards({weather, finance});
    background->addSubview(cards);
    // The 10 is a placeholder height. The column has to replace it with the height of its hosted
    // content, which is why the frame is compared with childSize() after two layouts with a little
    // virtual time between them.
    cards->setFrame({16, y + 16, width, 10});
    app.layout();
    app.advance(0.1);
    app.layout();
    // childSize() is tested first because the next line dereferences it.
    ASSERT_TRUE(cards->childSize());
    EXPECT_DOUBLE_EQ(cards->frame().height(), cards->childSize()->height);
    // The hosted view reaches 16 beyond the column on the left, which cancels the cards' own
    // horizontal padding. The box thus starts at 16 - 16 + 16 = 16 on the background, in line with
    // the other rows.
    EXPECT_DOUBLE_EQ(cards->childViewController()->view()->frame().minX(), -16);
    // Let the icons arrive.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto iconsIn = [&] {
      for (const auto& row : rows) {
        for (const auto& b : {row->sourcesButton, row->postsButton}) {
          // A row with one kind of source hides the other button, whose icons would never arrive
          // and would hold up the wait.
          if (b->isHidden()) continue;
          for (const auto& i : b->iconImageViews())
            if (!i->image()) return false;
        }
      }
      return true;
    };
    // Fetching and decoding go on in real time on other threads, so the virtual clock cannot drive
    // them. The loop is run by hand to take in finished work, and the deadline turns a lost icon
    // into a failure below instead of a hang.
    while (!iconsIn() && std::chrono::steady_clock::now() < deadline) {
      loop.runUntilIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(iconsIn());
    app.layout();

    for (const auto& bar : bars) {
      EXPECT_EQ(bar->bounds().height(), 40);
      std::vector<ui::Rect> frames;
      for (const auto& v : bar->subviews()) {
        // The switcher and the time button stand at the right edge and invisible buttons take no
        // part in the row, so they are left out. hasTTFTButton() is asked before ttftButton()
        // because not every bar has one.
        if (v->alpha() == 0 || v.get() == bar->siblingsSwitcher.get() ||
            (bar->hasTTFTButton() && v.get() == &bar->ttftButton())) {
          continue;
        }
        frames.push_back(v->frame());
      }
      // Subview order need not be the order on screen, so the frames are sorted by left edge
      // before neighbours are compared. Buttons 40 wide, for example, would have to start at 0, 40
      // and 80.
      std::sort(frames.begin(), frames.end(), [](const ui::Rect& a, const ui::Rect& b) { return a.minX() < b.minX(); });
      for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_DOUBLE_EQ(frames[i].minX(), i ? frames[i - 1].maxX() : 0) << "buttons stand side by side from the left";
      }
    }
    EXPECT_DOUBLE_EQ(bars[0]->ttftButton().frame().maxX(), width);
    EXPECT_EQ(bars[0]->ttftButton().currentTitle(), "0.84s");
    EXPECT_DOUBLE_EQ(bars[6]->siblingsSwitcher->frame().maxX(), width);
    // Once thumbs down is chosen it stands directly after the copy button, with nothing between
    // them.
    EXPECT_DOUBLE_EQ(bars[3]->thumbsDownButton->frame().minX(), bars[3]->copyButton->frame().maxX());
    for (std::size_t i = 1; i < chips.size(); ++i) {
      EXPECT_DOUBLE_EQ(chips[i]->frame().minY(), chips[i - 1]->frame().maxY()) << "chips stack without gaps";
      // The divider must end inside its chip, or it would be drawn over the next one, which starts
      // right at the chip's bottom edge.
      EXPECT_LE(chips[i - 1]->dividerView->frame().maxY(), chips[i - 1]->bounds().height());
    }
    EXPECT_DOUBLE_EQ(rows[1]->postsButton->frame().minX(), 0) << "posts alone start at the left edge";
    EXPECT_DOUBLE_EQ(rows[2]->postsButton->frame().minX(), rows[2]->sourcesButton->frame().maxX() + 9);

    auto path = std::filesystem::path(ZORB_REVIEW_DIR) / (std::string("reply-bars-") + c.name + ".png");
    std::filesystem::create_directories(path.parent_path());
    auto written = ui::ViewRenderer::writePng(*background, path, {.scale = 2, .fonts = fonts->get(), .traits = traits});
    // ASSERT leaves the whole test, so after a failed write the remaining appearances are not
    // drawn. The message, and with it error(), is evaluated only on failure.
    ASSERT_TRUE(written.ok()) << written.error().describe();
  }
}

}  // namespace
}  // namespace zorb::conversation

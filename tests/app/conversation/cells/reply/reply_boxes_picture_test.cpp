// The boxes a reply shows while it loads or after it failed (loading dots
// with the still-loading line, every error row, the rate-limit box), the
// version switcher and user turns' bubbles, stacked as a transcript would, in light and dark
// appearance at phone and tablet widths, drawn to PNG files for people to
// look at (<build>/review/reply-boxes-*.png), with the frames checked.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/ui/kit/sibling_switcher_action_view.h"
#include "app/conversation/cells/user_message_bubble_view.h"
#include "app/conversation/cells/reply/error_view.h"
#include "app/conversation/cells/reply/retry_button.h"
#include "app/conversation/cells/reply/zorb_message_error_view.h"
#include "app/conversation/cells/reply/zorb_message_loading_view.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::conversation {
namespace {

models::Message boxesReply(models::Message::State state) {
  models::Message m;
  m.localID = "r1";
  m.sender = models::Sender::zorb;
  m.state = std::move(state);
  return m;
}

TEST(ReplyBoxesPictureTest, DrawsLoadingErrorAndLimitBoxesInBothAppearancesAtPhoneAndTabletWidths) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ASSERT_TRUE(fonts.ok());
  const struct {
    const char* name;
    bool dark;
    double width;
  } cases[] = {{"light-phone", false, 390}, {"dark-phone", true, 390}, {"light-tablet", false, 820}, {"dark-tablet", true, 820}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::TraitCollection traits = c.width > 400 ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
    if (c.dark) traits.userInterfaceStyle = ui::UserInterfaceStyle::dark;
    ui::TestApp app({.screen = {c.width, 1400}, .traits = traits, .measurer = fonts->get()});
    auto background = ui::View::make({0, 0, c.width, 1400});
    background->setBackgroundColor(ui::Color::system(ui::SystemColor::systemBackground));
    app.window().addSubview(background);

    std::vector<std::shared_ptr<ui::View>> rows;
    auto loading = std::make_shared<ZorbMessageLoadingView>(true, featureflags::ParameterStore{}, app.clock());
    rows.push_back(loading);
    const std::pair<models::Message, int> failures[] = {
        {boxesReply(models::Message::State::failed(Error("rpc", "Internal hiccup", 13))), 1},
        {boxesReply(models::Message::State::cancelled()), 1},
        {boxesReply(models::Message::State::failed(Error("connection", "unavailable: offline", 14))), 1},
        {boxesReply(models::Message::State::failed(Error("rpc", "Internal hiccup", 13))), 2},
        {boxesReply(models::Message::State::failed(Error("rpc", "Too many messages", 8))), 1},
    };
    for (const auto& [message, siblings] : failures) {
      rows.push_back(ZorbMessageErrorView::make(message, siblings, session::Credentials::authless({}), {}));
    }
    auto switcher = std::make_shared<appui::SiblingSwitcherActionView>(3, 1);
    rows.push_back(switcher);
    // User turns: a short one, a long one that wraps, one still being sent.
    std::vector<std::shared_ptr<UserMessageBubbleView>> bubbles{
        std::make_shared<UserMessageBubbleView>("Hi!", false),
        std::make_shared<UserMessageBubbleView>(
            "Could you compare the three routes over the pass, with the climbing on each and where to stop for water?",
            false),
        std::make_shared<UserMessageBubbleView>("Sending this one now", true),
    };

    const double width = c.width - 32;
    double y = 16;
    for (auto& row : rows) {
      background->addSubview(row);
      const ui::Size fit = row->sizeThatFits({width, 0});
      row->setFrame({16, y, row == switcher ? fit.width : width, fit.height});
      y += fit.height + 12;
    }
    // Bubbles stand flush right, at most the width less 28.
    for (auto& bubble : bubbles) {
      background->addSubview(bubble);
      const ui::Size fit = bubble->sizeThatFits({width - 28, 0});
      bubble->setFrame({16 + width - fit.width, y, fit.width, fit.height});
      y += fit.height + 12;
    }
    app.advance(4.5);  // the still-loading line shows
    app.layout();

    // Rows stack without overlap, each inside the transcript's margins.
    for (std::size_t i = 1; i < rows.size(); ++i) {
      EXPECT_GE(rows[i]->frame().minY(), rows[i - 1]->frame().maxY()) << i;
      EXPECT_LE(rows[i]->frame().maxX(), c.width - 16);
    }
    EXPECT_EQ(loading->processingLabel()->alpha(), 1);
    EXPECT_LE(loading->processingLabel()->frame().maxY(), loading->bounds().height());
    // The retry box centres its button; the cancelled box puts its blue
    // button at the left edge.
    auto& retry = dynamic_cast<ErrorView&>(*rows[1]);
    EXPECT_NEAR(retry.retryButton()->frame().midX(), width / 2, 0.5);
    EXPECT_LE(retry.messageLabel()->frame().maxY(), retry.bounds().height());
    auto& cancelled = dynamic_cast<ErrorView&>(*rows[2]);
    EXPECT_EQ(cancelled.retryButton()->frame().minX(), 0);
    EXPECT_EQ(switcher->forwardButton().frame().maxX(), switcher->bounds().width());
    for (auto& bubble : bubbles) {
      EXPECT_EQ(bubble->frame().maxX(), c.width - 16);
      EXPECT_LE(bubble->frame().width(), width - 28);
      EXPECT_EQ(bubble->label->frame().maxY() + 12, bubble->bounds().height());
    }
    EXPECT_LT(bubbles[0]->frame().width(), 100) << "a short text hugs";
    EXPECT_EQ(bubbles[1]->frame().width(), width - 28) << "a long text wraps at the limit";

    auto path = std::filesystem::path(ZORB_REVIEW_DIR) / (std::string("reply-boxes-") + c.name + ".png");
    std::filesystem::create_directories(path.parent_path());
    auto written = ui::ViewRenderer::writePng(*background, path, {.scale = 2, .fonts = fonts->get(), .traits = traits});
    ASSERT_TRUE(written.ok()) << written.error().describe();
  }
}

}  // namespace
}  // namespace zorb::conversation

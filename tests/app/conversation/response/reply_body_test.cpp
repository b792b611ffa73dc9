// The reply's text, copy and analytics properties, and its still-loading
// label and dots, on their own.
#include <gtest/gtest.h>

#include "app/chat/message_analytics.h"
#include "app/conversation/response/loading_dots.h"
#include "app/conversation/response/reply_copy.h"
#include "app/conversation/response/reply_text_view.h"
#include "platform/foundation/json_document.h"
#include "platform/ui/core/font.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/context_menu.h"
#include "platform/ui/views/gradient_view.h"

namespace zorb::conversation::reply {
namespace {

using State = models::Message::State;

// Two items are seeded so that a count of one proves the old contents were replaced, not added to.
TEST(ReplyCopyTest, OneItemWithPrintedMarkdownAndAnHTMLDocument) {
  ui::Pasteboard pasteboard;
  pasteboard.setItems({{{"public.text", "old"}}, {{"public.text", "older"}}});
  // The plain text is printed from the parsed Markdown, not copied from the source: straight
  // quotes turn curly, two hyphens become an en dash, and the "*" bullets come out as indented "-"
  // with a newline at the end. The HTML carries the same punctuation.
  copyReplyToPasteboard(pasteboard, "She said \"go\" -- so\n\n* one\n* two");
  ASSERT_EQ(pasteboard.items().size(), 1u) << "what was there before is gone";
  const auto& item = pasteboard.items()[0];
  EXPECT_EQ(item.at(kPlainTextType), "She said “go” – so\n\n  - one\n  - two\n");
  EXPECT_EQ(item.at(kHTMLType),
            "<!DOCTYPE html><html><head><meta charset=\"UTF-8\"></head><body><p>She said “go” – so</p>\n"
            "<ul>\n<li>one</li>\n<li>two</li>\n</ul>\n</body></html>");

  // An empty reply still replaces the pasteboard with one item holding both types. The plain text
  // is empty, without a final newline, and the HTML keeps its frame around an empty body.
  copyReplyToPasteboard(pasteboard, "");
  ASSERT_EQ(pasteboard.items().size(), 1u);
  EXPECT_EQ(pasteboard.items()[0].at(kPlainTextType), "");
  EXPECT_EQ(pasteboard.items()[0].at(kHTMLType),
            "<!DOCTYPE html><html><head><meta charset=\"UTF-8\"></head><body></body></html>");
}

TEST(ReplyAnalyticsPropertiesTest, FourKeysWithNullsForWhatIsMissing) {
  models::Message text;
  // A message without a response id or model keeps both keys with a null value, so the count of
  // four holds here as well. Missing media gives an empty array, not null.
  const foundation::Json plain = chat::responseAnalyticsProperties(text);
  EXPECT_TRUE(plain["response_chat_item_id"].is_null());
  EXPECT_TRUE(plain["response_model"].is_null());
  EXPECT_EQ(plain["all_media_urls"], foundation::Json::array());
  EXPECT_EQ(plain["response_type"], "text");
  EXPECT_EQ(plain.size(), 4u);

  models::Message images;
  images.responseID = "r1";
  images.model = "zorb-3";
  // The middle image has no address, so it is left out of the list while the order of the others
  // stays: a, then c.
  images.generatedImages = {{.id = "a", .url = "https://i/a.png"}, {.id = "b"}, {.id = "c", .url = "https://i/c.png"}};
  const foundation::Json withImages = chat::responseAnalyticsProperties(images);
  EXPECT_EQ(withImages["response_chat_item_id"], "r1");
  EXPECT_EQ(withImages["response_model"], "zorb-3");
  EXPECT_EQ(withImages["all_media_urls"], foundation::Json::parse(R"(["https://i/a.png", "https://i/c.png"])"));
  EXPECT_EQ(withImages["response_type"], "image");

  // The type follows from having a generated image at all. One entry with only an id is enough for
  // "image", although it adds nothing to the address list.
  images.generatedImages = {{.id = "pending"}};
  EXPECT_EQ(chat::responseAnalyticsProperties(images)["response_type"], "image") << "an image without an address yet";
}

TEST(ReplyTextMenuTest, RegenerateOnlyOutsideSharedConversations) {
  int copies = 0, selects = 0, regenerations = 0;
  // Builds a menu, notes each entry as title and image name, and runs its handler on the way, so
  // every call also raises the counters. std::get throws if an entry is anything but a MenuAction,
  // which would fail the test.
  auto titles = [&](bool shared) {
    auto menu = textContextMenu(shared, [&] { ++copies; }, [&] { ++selects; }, [&] { ++regenerations; });
    std::vector<std::string> out;
    for (const auto& e : menu->children) {
      const auto& action = std::get<ui::MenuAction>(e);
      out.push_back(action.title + ":" + action.imageName);
      action.handler();
    }
    return out;
  };
  EXPECT_EQ(titles(false), (std::vector<std::string>{"Copy:square.on.square", "Select:selection.pin.in.out",
                                                     "Regenerate:arrow.clockwise"}));
  EXPECT_EQ(titles(true), (std::vector<std::string>{"Copy:square.on.square", "Select:selection.pin.in.out"}));
  // Two menus were built. Copy and Select ran in both, Regenerate only in the unshared one, hence
  // 2, 2 and 1.
  EXPECT_EQ(copies, 2);
  EXPECT_EQ(selects, 2);
  EXPECT_EQ(regenerations, 1);
}

TEST(ReplyTextScreenReaderTest, InlineStylesAndBlockMarkupAsTyped) {
  const ui::Font body = ui::Font::systemFont(17);
  // Only inline markers are consumed. The "#", the "-" and the line breaks stay as characters, so
  // the text keeps its block layout without being parsed for it.
  const ui::AttributedString s = inlineMarkdownText("# Title\nSome **bold** and `code`\n- item", body);
  EXPECT_EQ(s.string(), "# Title\nSome bold and code\n- item");
  // The position is searched in the finished string, since the removed asterisks shift it from
  // where "bold" stood in the source.
  EXPECT_EQ(s.attributes(s.string().find("bold")).font->weight(), ui::FontWeight::bold);
  EXPECT_EQ(inlineMarkdownText("", body).string(), "");
  EXPECT_EQ(inlineMarkdownText("Thoughts", body).string(), "Thoughts") << "never looked up as a key";
}

TEST(StillLoadingTest, LabelByStateAndConfiguredValues) {
  // Only the two loading states with a named activity have a text of their own. Plain loading and
  // the other states listed give back the label passed in.
  static const struct {
    State state;
    const char* text;
  } cases[] = {
      {State::loading(), "Custom"},
      {State::loading(State::LoadingState::uploadingFiles), "Uploading..."},
      {State::loading(State::LoadingState::readingAttachments), "Reading attachments..."},
      {State::inProgress(), "Custom"},
      {State::finished(), "Custom"},
      {State::failed(Error("x")), "Custom"},
  };
  for (const auto& c : cases) EXPECT_EQ(stillLoadingText(c.state, "Custom"), c.text);

  // Delay and label fall back independently of each other. A negative delay is raised to 0, while
  // a value of the wrong type, such as the string "7" or the fraction 2.5, counts as absent and
  // gives 4. A label that is not a string gives "Processing...".
  static const struct {
    const char* values;
    std::int64_t delay;
    const char* label;
  } stores[] = {
      {R"({})", 4, "Processing..."},
      {R"({"message_show_still_loading_delay": 0, "still_loading_label": "Thinking hard..."})", 0, "Thinking hard..."},
      {R"({"message_show_still_loading_delay": -3})", 0, "Processing..."},
      {R"({"message_show_still_loading_delay": "7", "still_loading_label": 12})", 4, "Processing..."},
      {R"({"message_show_still_loading_delay": 2.5})", 4, "Processing..."},
  };
  for (const auto& c : stores) {
    featureflags::ParameterStore store("conversation", nlohmann::json::parse(c.values));
    EXPECT_EQ(stillLoadingDelay(store), c.delay) << c.values;
    EXPECT_EQ(stillLoadingLabel(store), c.label) << c.values;
  }
}

TEST(StillLoadingTest, TheLabelSweepsInFromItsLeadingEdgeAndRestsFadedAtItsEnd) {
  ui::TestApp app;
  app.setRoot(ShimmerTextLabel("Processing..."));
  // Returns the mask of the first view that has one, or null. It is looked up afresh for each
  // check, so no pointer is kept while the screen advances and may rebuild.
  auto maskOf = [&]() -> const ui::View* {
    for (ui::View* v : app.findAll([](const ui::View& v) { return v.layer().mask != nullptr; })) return v->layer().mask.get();
    return nullptr;
  };
  // Searches within the mask rather than the whole screen. The cast is unchecked and relies on the
  // search by type name; a null result stays null.
  auto sweep = [&]() -> ui::GradientView* { return static_cast<ui::GradientView*>(app.find(ui::byType("GradientView"), maskOf())); };
  app.advance(0);
  ASSERT_NE(maskOf(), nullptr);
  EXPECT_EQ(sweep(), nullptr) << "hidden before the sweep starts";
  ASSERT_NE(app.find(ui::byText("Processing...")), nullptr);

  double last = 0;
  // These are moments since the start, while advance takes a step, so the difference to the last
  // one is passed: 0.3, 0.35, 0.3 and 0.55 seconds.
  for (double t : {0.3, 0.65, 0.95, 1.5}) {
    app.advance(t - last);
    last = t;
    ASSERT_NE(sweep(), nullptr) << t;
    const double reach = sweep()->endPoint.x;
    // The start runs to -1 while the end runs to 2, so at each moment the start is minus half the
    // end. At 0.95 s that is about -0.82 and 1.64.
    EXPECT_NEAR(sweep()->startPoint.x, -reach / 2, 1e-9) << "both ends move together";
    EXPECT_NEAR(sweep()->startPoint.y, 0.5, 1e-9);
    if (t == 0.95) {
      EXPECT_NEAR(reach / 2, 0.82, 0.03) << "half the spring's response in: about 82 % of the way";
    }
  }
  // At rest the gradient spans x from -1 to 2, three label widths. Its middle stop then lies at -1
  // + 3 / 2 = 0.5, the centre of the label, and the clear stop lies beyond the trailing edge, so
  // the last letters are dimmed but not gone.
  app.advance(5);
  EXPECT_NEAR(sweep()->startPoint.x, -1, 1e-3) << "at rest";
  EXPECT_NEAR(sweep()->endPoint.x, 2, 1e-3);
  EXPECT_EQ(sweep()->stops, ui::GradientView::evenStops({ui::Color::white(), ui::Color::white(), ui::Color::clear()}))
      << "opaque to the middle, fading towards the trailing edge";
}

TEST(StillLoadingTest, DotsSwingInAWave) {
  // One swing takes a second: lowest at 0, full at 0.5 and lowest again at 1.0. Each further dot
  // runs 0.2 s behind, and before its turn it rests at 0.3. For the third dot at 0.9 s that leaves
  // 0.9 - 0.4 = 0.5, its peak.
  EXPECT_DOUBLE_EQ(loadingDotOpacity(0, 0), 0.3);
  EXPECT_DOUBLE_EQ(loadingDotOpacity(0.5, 0), 1.0);
  EXPECT_NEAR(loadingDotOpacity(1.0, 0), 0.3, 1e-9);
  EXPECT_DOUBLE_EQ(loadingDotOpacity(0.1, 1), 0.3) << "the second dot starts 0.2 s later";
  EXPECT_DOUBLE_EQ(loadingDotOpacity(0.9, 2), 1.0);
  // Samples three seconds in small steps, so the bounds also hold between the exact points above
  // and in later swings.
  for (double t = 0; t < 3; t += 0.05) {
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(loadingDotOpacity(t, i), 0.3);
      EXPECT_LE(loadingDotOpacity(t, i), 1.0);
    }
  }
}

}  // namespace
}  // namespace zorb::conversation::reply

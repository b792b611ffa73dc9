// The assembled app renders every reply with its one set of markdown
// renderer services: started against the development backend, a prompt
// typed into the composer and sent as a person does, the reply read off the
// window's view tree. Formulas are typeset views, code carries the
// highlighter's colours, answer cards are drawn by their kinds' own views,
// in the stream and again when the conversation is loaded from the server;
// nothing of it goes to standard output. The reply is also drawn, light
// and dark, under the review folder.
#include "app/root/zorb_app.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/cards/kinds/weather/weather_card.h"
#include "app/cards/kinds/weather/weather_unit_store.h"
#include "app/chat/conversations_manager.h"
#include "app/markdown/content/latex_block_view.h"
#include "app/markdown/content/markdown_code_block_view.h"
#include "app/markdown/content/markdown_text_view.h"
#include "app/markdown/custom_ui_text_view.h"
#include "app/ui/kit/zorb_image_streaming_view.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/user_defaults.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/render/layered_png.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/window_stack.h"
#include "tests/platform/foundation/temp_folder.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_run.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;

// What the development assistant answers to it: an inline and a display
// formula, two code blocks, six weather cards and three finance cards.
constexpr const char* kPrompt = "Explain it with math and code, weathercard and financecard";

template <class View>
std::vector<View*> viewsOf(tools::AppRun& run) {
  std::vector<View*> found;
  for (ui::View* v : run.hands->findAll([](const ui::View& v) { return dynamic_cast<const View*>(&v) != nullptr; })) {
    found.push_back(dynamic_cast<View*>(v));
  }
  return found;
}

// The inline formulas the reply's text shows as typeset images.
std::vector<std::string> inlineFormulas(tools::AppRun& run) {
  std::vector<std::string> formulas;
  for (auto* text : viewsOf<markdown::MarkdownTextView>(run)) {
    text->textView().attributedText().enumerateRuns([&](const ui::TextAttributes& a, ui::TextRange) {
      if (a.attachment && a.attachment->image && a.alternateDescription) formulas.push_back(*a.alternateDescription);
    });
  }
  return formulas;
}

// The text the reply's text views show, all of it.
std::string replyText(tools::AppRun& run) {
  std::string all;
  for (auto* text : viewsOf<markdown::MarkdownTextView>(run)) all += text->textView().attributedText().string() + "\n";
  return all;
}

// The distinct foreground colours of a code block's text.
std::size_t codeColours(markdown::MarkdownCodeBlockView& block) {
  std::vector<ui::Color> colours;
  block.codeTextView().attributedText().enumerateRuns([&](const ui::TextAttributes& a, ui::TextRange) {
    if (a.foregroundColor && std::find(colours.begin(), colours.end(), *a.foregroundColor) == colours.end()) {
      colours.push_back(*a.foregroundColor);
    }
  });
  return colours.size();
}

bool displayFormulaShown(tools::AppRun& run) {
  for (auto* formula : viewsOf<markdown::LatexBlockView>(run)) {
    const auto& image = formula->imageView().image();
    if (image && image->size().width > 0) return true;
  }
  return false;
}

bool everyCodeBlockHighlighted(tools::AppRun& run) {
  auto blocks = viewsOf<markdown::MarkdownCodeBlockView>(run);
  if (blocks.size() < 2) return false;
  for (auto* block : blocks) {
    if (codeColours(*block) < 2) return false;
  }
  return true;
}

bool shows(tools::AppRun& run, const ui::ViewQuery& query) {
  for (ui::View* v : run.hands->findAll(query)) {
    if (run.hands->isVisible(*v)) return true;
  }
  return false;
}

// In the view tree with a size, seen or scrolled away.
bool drawn(tools::AppRun& run, const ui::ViewQuery& query) {
  for (ui::View* v : run.hands->findAll(query)) {
    if (v->bounds().width() > 0 && v->bounds().height() > 0) return true;
  }
  return false;
}

// A company logo of a finance card shows its picture (fetched from the
// asset server the card's asset path names).
bool logoShown(tools::AppRun& run) {
  for (ui::View* logo : run.hands->findAll(ui::byId("stock.logo"))) {
    for (ui::View* v : run.hands->findAll([](const ui::View& v) { return dynamic_cast<const ui::ImageView*>(&v); }, logo)) {
      const auto& image = static_cast<ui::ImageView*>(v)->image();
      if (image && image->hasPixels()) return true;
    }
  }
  return false;
}

// The image views under the views matching `query` that show a picture.
std::vector<ui::ImageView*> picturesIn(tools::AppRun& run, const ui::ViewQuery& query) {
  std::vector<ui::ImageView*> pictures;
  for (ui::View* holder : run.hands->findAll(query)) {
    for (ui::View* v : run.hands->findAll([](const ui::View& v) { return dynamic_cast<const ui::ImageView*>(&v); }, holder)) {
      auto* image = static_cast<ui::ImageView*>(v);
      if (image->image() && image->image()->hasPixels()) pictures.push_back(image);
    }
  }
  return pictures;
}

ui::ViewQuery idStartingWith(std::string prefix) {
  return [prefix](const ui::View& v) { return v.accessibilityIdentifier().starts_with(prefix); };
}

class AppReplyRenderingTest : public ::testing::Test {
 public:
  // Drags the transcript as a person does, towards its end (`direction`
  // -1) or its start (1), until a view matching `query` shows whole above
  // the composer; then lets the scroll come to rest. The finger goes down
  // in the margin beside the reply, where no card's chart takes the drag
  // for itself.
  runtime::Task<void> scrollUntilShown(tools::AppRun& run, ui::ViewQuery query, int direction) {
    const ui::Size size = run.app->window().bounds().size;
    auto whole = [&] {
      for (ui::View* v : run.hands->findAll(query)) {
        const ui::Rect frame = run.hands->frameInWindow(*v);
        if (run.hands->isVisible(*v) && frame.minY() >= size.height * 0.1 && frame.maxY() <= size.height * 0.84) {
          return true;
        }
      }
      return false;
    };
    for (int drag = 0; drag < 60 && !whole(); ++drag) {
      run.hands->drag({8, size.height / 2}, {0, direction * size.height * 0.15}, 0.3);
      co_await run.waitUntil([] { return false; }, 100ms);
    }
    co_await run.waitUntil([] { return false; }, 1s);
    EXPECT_TRUE(whole()) << "scrolled to it";
  }
  // The scene's shown windows into the review folder as app-reply-NAME.png.
  void draw(tools::AppRun& run, const std::string& name) {
    const auto path = std::filesystem::path(ZORB_REVIEW_DIR) / ("app-reply-" + name + ".png");
    std::filesystem::create_directories(path.parent_path());
    for (ui::Window* window : run.app->windows().windows()) window->layoutIfNeeded();
    auto written = ui::writeLayeredPng(run.app->windows().visibleWindows(), path, {.fonts = fonts_.get()});
    EXPECT_TRUE(written.ok()) << written.error().describe();
  }
  // The app's settings store.
  foundation::UserDefaults& defaults() { return *defaults_; }
  // What the app logged so far.
  std::string appLog() const {
    if (!log_) return {};
    std::fflush(log_);
    std::ifstream in(folder_.path() / "app.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }


 protected:
  void SetUp() override {
    auto home = foundation::AppHome::open(folder_.path());
    ASSERT_TRUE(home.ok()) << home.error().describe();
    home_ = std::make_unique<foundation::AppHome>(*home);
    auto defaults = foundation::UserDefaults::open(home_->documents() / "settings.json");
    ASSERT_TRUE(defaults.ok()) << defaults.error().describe();
    defaults_ = std::move(*defaults);
    auto fonts = ui::FreeTypeTextMeasurer::create();
    ASSERT_TRUE(fonts.ok()) << fonts.error().describe();
    fonts_ = std::move(*fonts);
    log_ = std::fopen((folder_.path() / "app.log").c_str(), "w+");
    ASSERT_NE(log_, nullptr);
  }
  void TearDown() override {
    if (log_) std::fclose(log_);
  }

  // Starts the app in a phone window on a manual clock, runs `body` with it
  // on the main loop, and returns once `body` has finished.
  void drive(runtime::Task<void> (*body)(AppReplyRenderingTest&, tools::AppRun&)) {
    auto run = tools::startAppRun(loop_, *home_, *defaults_,
                                  {.fonts = fonts_.get(), .manualTime = true, .logFile = log_});
    ASSERT_TRUE(run.ok()) << run.error().describe();
    run_ = std::move(*run);
    runtime::spawnDetached(loop_, [](AppReplyRenderingTest* self, runtime::Task<void> (*body)(AppReplyRenderingTest&, tools::AppRun&))
                                      -> runtime::Task<void> {
      self->run_->launch();
      co_await body(*self, *self->run_);
      self->loop_.stop();
    }(this, body));
    loop_.run();
    run_.reset();
  }

  // Signs in, sends `prompt` as a person does and waits for the reply to
  // finish; the conversation's local id, or none after saying why.
  static runtime::Task<std::optional<std::string>> sendAndWait(tools::AppRun& run, std::string prompt) {
    auto signedIn = co_await tools::signInAsAPersonWould(run);
    if (!signedIn) {
      ADD_FAILURE() << signedIn.error().describe();
      co_return std::nullopt;
    }
    if (auto sent = co_await tools::sendAsAPersonWould(run, prompt); !sent) {
      ADD_FAILURE() << sent.error().describe();
      co_return std::nullopt;
    }
    chat::ConversationsManager& store = *run.app->conversations();
    const std::string localID = store.list().selectedConversationLocalID().value();
    auto finished = [&] {
      tools::answerAppPrompts(run);
      const auto messages = store.list().selectedConversation().messages;
      return !store.tasks().conversationLocalIDToGeneratingTask().value().contains(localID) && messages.size() >= 2 &&
             messages.back().sender == models::Sender::zorb;
    };
    if (!co_await run.waitUntil(finished, 60s)) {
      ADD_FAILURE() << "the reply did not finish";
      co_return std::nullopt;
    }
    co_return localID;
  }

  foundation::testing::TempFolder folder_;
  std::unique_ptr<foundation::AppHome> home_;
  std::unique_ptr<foundation::UserDefaults> defaults_;
  std::unique_ptr<ui::FreeTypeTextMeasurer> fonts_;
  std::FILE* log_ = nullptr;
  runtime::MainLoop loop_;
  std::unique_ptr<tools::AppRun> run_;
};

TEST_F(AppReplyRenderingTest, AReplyShowsTypesetFormulasHighlightedCodeAndTheCardsOwnViews) {
  ::testing::internal::CaptureStdout();
  drive([](AppReplyRenderingTest& self, tools::AppRun& run) -> runtime::Task<void> {
    if (!co_await sendAndWait(run, kPrompt)) co_return;
    auto rendered = [&] {
      return displayFormulaShown(run) && !inlineFormulas(run).empty() && everyCodeBlockHighlighted(run) &&
             drawn(run, ui::byId("weather.card")) && drawn(run, idStartingWith("stock.")) && logoShown(run);
    };
    const bool done = co_await run.waitUntil(rendered, 30s);
    EXPECT_TRUE(displayFormulaShown(run)) << "the display formula is a typeset image";
    EXPECT_EQ(inlineFormulas(run), std::vector<std::string>{"E = mc^2"});
    const std::string text = replyText(run);
    for (const char* tex : {"$", "\\int", "\\(", "mc^2"}) EXPECT_EQ(text.find(tex), std::string::npos) << tex << " in " << text;
    EXPECT_TRUE(everyCodeBlockHighlighted(run)) << "each code block carries more than one colour";
    EXPECT_TRUE(drawn(run, ui::byId("weather.card"))) << "the weather card's own view";
    EXPECT_TRUE(drawn(run, idStartingWith("stock."))) << "the finance card's own view";
    EXPECT_TRUE(logoShown(run)) << "the finance card's logo, from the app's asset server";
    for (const char* standIn : {"weather_card", "finance_card"}) EXPECT_FALSE(drawn(run, ui::byText(standIn))) << standIn;
    if (!done) ADD_FAILURE() << run.hands->dump();

    // The reply in the light and dark looks for people to look at: scrolled by a
    // person's drags to its code and formulas, then back to its first card.
    const struct {
      const char* name;
      bool dark;
      ui::Size size;
    } looks[] = {{"light-phone", false, {390, 844}}, {"dark-phone", true, {390, 844}}};
    for (const auto& look : looks) {
      ZorbAppOptions options;
      tools::applyLook({.dark = look.dark, .size = look.size}, options);
      run.app->setLook(options.screen, options.safeArea, options.traits);
      co_await run.waitUntil([&] { return everyCodeBlockHighlighted(run); }, 5s);  // in the new look's theme
      co_await self.scrollUntilShown(run, ui::byType("LatexBlockView"), -1);
      self.draw(run, std::string(look.name) + "-formula");
      co_await self.scrollUntilShown(run, ui::byId("weather.card"), 1);
      self.draw(run, std::string(look.name) + "-cards");
    }
  });
  const std::string printed = ::testing::internal::GetCapturedStdout();
  std::fputs(printed.c_str(), stdout);  // the test's own messages among it
  EXPECT_EQ(printed.find("MarkdownView"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("LaTeX"), std::string::npos) << printed;
  EXPECT_EQ(appLog().find("mathJaxUninitialized"), std::string::npos) << "the typesetter is there";
}

TEST_F(AppReplyRenderingTest, AReplysSourcesAndSocialCardsShowTheirPicturesAndItsCitationsNoMarks) {
  drive([](AppReplyRenderingTest&, tools::AppRun& run) -> runtime::Task<void> {
    if (!co_await sendAndWait(run, "Cite sources, show users and posts")) co_return;
    auto loaded = [&] {
      return picturesIn(run, ui::byType("SourceCountButton")).size() >= 2 &&
             picturesIn(run, ui::byId("VaneUserAvatar")).size() >= 2 && picturesIn(run, ui::byId("VaneUserBanner")).size() >= 4;
    };
    if (!co_await run.waitUntil(loaded, 30s)) ADD_FAILURE() << run.hands->dump();
    EXPECT_GE(picturesIn(run, ui::byType("SourceCountButton")).size(), 2u) << "each source's site icon";
    const auto avatars = picturesIn(run, ui::byId("VaneUserAvatar"));
    EXPECT_GE(avatars.size(), 2u) << "each user's avatar";
    for (ui::ImageView* avatar : avatars) {
      const ui::Rect frame = run.hands->frameInWindow(*avatar);
      EXPECT_DOUBLE_EQ(frame.width(), 64);
      EXPECT_DOUBLE_EQ(frame.height(), 64);
    }
    for (ui::View* banner : run.hands->findAll(ui::byId("VaneUserBanner"))) {
      EXPECT_DOUBLE_EQ(run.hands->frameInWindow(*banner).height(), 80) << "the banner keeps its height";
    }
    // The citation marks became numbered links; none shows as written.
    const std::string text = replyText(run);
    for (const char* mark : {"[x1]", "[x2]", "[1]", "[2]"}) EXPECT_EQ(text.find(mark), std::string::npos) << mark << " in " << text;
    EXPECT_NE(text.find("Two sources agree on this"), std::string::npos) << text;
  });
}

TEST_F(AppReplyRenderingTest, AReplyLoadedFromTheServerDecodesItsCardsWithTheCardLibrary) {
  drive([](AppReplyRenderingTest& self, tools::AppRun& run) -> runtime::Task<void> {
    auto localID = co_await sendAndWait(run, "weathercard please");
    if (!localID) co_return;
    chat::ConversationsManager& store = *run.app->conversations();
    const auto streamed = store.list().selectedConversation();
    if (!streamed.conversationID) {
      ADD_FAILURE() << "the conversation has no server id";
      co_return;
    }
    EXPECT_EQ(streamed.messages.back().zorbCards.size(), 6u) << "the stream's cards";
    // Opened again, the reply comes from the server's stored conversation.
    co_await store.openConversationFromList(*streamed.conversationID);
    auto loaded = [&] {
      const auto messages = store.list().selectedConversation().messages;
      return !messages.empty() && !messages.back().zorbCards.empty();
    };
    EXPECT_TRUE(co_await run.waitUntil(loaded, 20s)) << "a stored reply keeps its card\n" << self.appLog();
    const auto messages = store.list().selectedConversation().messages;
    if (messages.empty() || messages.back().zorbCards.empty()) co_return;
    EXPECT_NE(messages.back().zorbCards.front().payloadAs<weather::WeatherCard>(), nullptr)
        << "decoded as the card library's weather card";
    EXPECT_TRUE(co_await run.waitUntil([&] { return shows(run, ui::byId("weather.card")); }, 20s))
        << run.hands->dump();

    // The unit a person switches to is the user's setting, kept in the
    // app's settings store.
    // A person taps the switch once the reply has come to rest where a
    // touch lands on it (the reopened transcript may still move to its end).
    ui::View* unit = nullptr;
    std::optional<ui::Rect> last;
    auto atRest = [&] {
      run.hands->layout();
      unit = run.hands->findVisible(ui::byId("weather.unit"));
      if (!unit || !run.hands->isHittable(*unit)) {
        last.reset();
        return false;
      }
      const ui::Rect frame = run.hands->frameInWindow(*unit);
      const bool still = last && *last == frame;
      last = frame;
      return still;
    };
    if (!co_await run.waitUntil(atRest, 20s)) {
      ADD_FAILURE() << "no unit switch takes a touch\n" << run.hands->dump();
      co_return;
    }
    EXPECT_TRUE(run.hands->tap(*unit)) << run.hands->dump();
    EXPECT_TRUE(self.defaults().contains(weather::WeatherUnitStore::kKey));
    EXPECT_FALSE(self.defaults().boolValue(weather::WeatherUnitStore::kKey)) << "Celsius chosen";
  });
}

// A reply's generated pictures are their owner's alone: the app asks for
// them with the session's credentials, so the first shows while the second,
// withheld, shows its notice.
TEST_F(AppReplyRenderingTest, AReplysGeneratedPictureLoadsWithTheSessionsCredentials) {
  drive([](AppReplyRenderingTest& self, tools::AppRun& run) -> runtime::Task<void> {
    if (!co_await sendAndWait(run, "drawimages of a harbour")) co_return;
    auto tiles = [&]() -> std::vector<const appui::ZorbImageStreamingView*> {
      std::vector<const appui::ZorbImageStreamingView*> found;
      for (ui::View* v : run.hands->findAll(ui::byType("ZorbImageStreamingView"))) {
        found.push_back(static_cast<const appui::ZorbImageStreamingView*>(v));
      }
      return found;
    };
    auto loaded = [&] {
      const auto shown = tiles();
      return shown.size() == 2 && shown[0]->showsPicture() && shown[1]->showsModerationNotice();
    };
    const bool done = co_await run.waitUntil(loaded, 20s);
    EXPECT_TRUE(done) << "the first picture does not show\n" << self.appLog();
    const auto shown = tiles();
    EXPECT_EQ(shown.size(), 2u);
    if (shown.size() == 2) {
      EXPECT_FALSE(shown[1]->showsPicture()) << "the withheld picture shows none";
    }
  });
}

}  // namespace
}  // namespace zorb::root

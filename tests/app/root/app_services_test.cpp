// The services the assembled app hands its screens, as a person meets them
// against the development backend: a code artifact's sheet shows the code
// highlighted, the personality chosen in the settings goes with each turn,
// the chosen theme reaches every window of the scene, and the conversation
// store is made with every service it reads. A store
// made without one stops the program at once, naming what is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/chat/conversations_manager.h"
#include "app/chat/store_context.h"
#include "app/chat/user/appearance_settings.h"
#include "app/chat/user/chat_settings.h"
#include "app/chat/user/user_manager.h"
#include "app/root/store_services.h"
#include "app/shell/startup/app_hooks.h"
#include "platform/ui/views/attributed_text_view.h"
#include "platform/ui/views/label.h"
#include "tests/app/root/running_app_fixture.h"
#include "zorb_api/chat.pb.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;

class AppServicesTest : public testing::RunningAppFixture {
 protected:

  // The distinct text colours of the shown text holding `fragment`, in any
  // window; 0 when no such text shows.
  std::size_t coloursOfTextHolding(const std::string& fragment) {
    std::size_t most = 0;
    for (ui::Window* window : app_->windows().windows()) {
      if (window->isHidden()) continue;
      ui::WindowDriver hands(*window);
      for (ui::View* v : hands.findAll([](const ui::View&) { return true; })) {
        const ui::AttributedString* text = nullptr;
        if (auto* label = dynamic_cast<ui::Label*>(v)) text = &label->attributedText();
        if (auto* view = dynamic_cast<ui::AttributedTextView*>(v)) text = &view->attributedText();
        if (!text || text->string().find(fragment) == std::string::npos || !hands.isVisible(*v)) continue;
        std::set<std::string> colours;
        text->enumerateRuns([&](const ui::TextAttributes& a, ui::TextRange) {
          if (a.foregroundColor) colours.insert(a.foregroundColor->hexString());
        });
        most = std::max(most, colours.size());
      }
    }
    return most;
  }
};

TEST_F(AppServicesTest, TheConversationStoreIsMadeWithEveryServiceItReads) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_NE(app_->conversations(), nullptr);
  EXPECT_EQ(missingStoreServices(app_->conversations()->context().services()), std::vector<std::string>{});
}

TEST_F(AppServicesTest, ACodeArtifactsSheetShowsItsCodeHighlighted) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(send("Write me a program"));
  // The artifact's card in the reply, tapped as a person does.
  ui::View* card = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (card = hands_->find(ui::byType("ArtifactView"))) != nullptr; })) << hands_->dump();
  hands_->tap(*card);
  settle(0.05);
  const bool highlighted = waitUntil([&] { return coloursOfTextHolding("def fib(n):") >= 2; }, 20s);
  EXPECT_TRUE(highlighted) << "the sheet's code shows in " << coloursOfTextHolding("def fib(n):") << " colour(s)";
}

// The sheet's code is drawn once: one text holds it, highlighted, 5 points
// between its lines, and no other text of the sheet lies over it (a plain
// copy under a highlighted one would show both, out of step).
TEST_F(AppServicesTest, ACodeArtifactsSheetDrawsItsCodeOnceWithItsLineSpacing) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(send("program"));
  ui::View* card = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (card = hands_->find(ui::byType("ArtifactView"))) != nullptr; })) << hands_->dump();
  hands_->tap(*card);
  settle(0.05);
  ASSERT_TRUE(waitUntil([&] { return coloursOfTextHolding("def fib(n):") >= 2; }, 20s));
  settle(0.05);
  std::vector<ui::Label*> code;
  std::vector<ui::Label*> texts;
  ui::Window* shown = nullptr;
  for (ui::Window* window : app_->windows().windows()) {
    if (window->isHidden()) continue;
    ui::WindowDriver hands(*window);
    for (ui::View* v : hands.findAll([](const ui::View& v) { return dynamic_cast<const ui::Label*>(&v); })) {
      if (!hands.isVisible(*v)) continue;
      auto* label = static_cast<ui::Label*>(v);
      texts.push_back(label);
      if (label->attributedText().string().find("def fib(n):") != std::string::npos) {
        code.push_back(label);
        shown = window;
      }
    }
  }
  ASSERT_EQ(code.size(), 1u) << "texts holding the code";
  // The program as the backend wrote it, no fence around it.
  const std::string program = code[0]->attributedText().string();
  EXPECT_EQ(program.rfind("def fib(n):", 0), 0u) << program;
  EXPECT_EQ(program.find("```"), std::string::npos) << program;
  ui::WindowDriver hands(*shown);
  const ui::Rect place = hands.frameInWindow(*code[0]);
  for (ui::Label* other : texts) {
    if (other == code[0] || other->window() != shown) continue;
    EXPECT_TRUE(place.intersection(hands.frameInWindow(*other)).isEmpty())
        << "\"" << other->attributedText().string() << "\" lies over the code";
  }
  const ui::AttributedString resolved = code[0]->resolvedText();
  resolved.enumerateRuns([&](const ui::TextAttributes& a, ui::TextRange) {
    ASSERT_TRUE(a.paragraphStyle.has_value());
    EXPECT_EQ(a.paragraphStyle->lineSpacing, 5);
  });
}

// A LaTeX artifact's preview compiles on the backend the app talks to: the
// card tapped, "Preview" chosen, the document's pages show (not an error).
TEST_F(AppServicesTest, ALatexArtifactsPreviewCompilesOnTheAppsBackend) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(send("Write the paper"));
  ui::View* card = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (card = hands_->find(ui::byType("ArtifactView"))) != nullptr; })) << hands_->dump();
  hands_->tap(*card);
  settle(0.05);
  ASSERT_TRUE(tapWhenShown(ui::byId("segment-Preview"))) << "no preview segment";
  // The compiled document is kept for sharing in the app's temporary folder.
  auto pdfSaved = [&] {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(home_->temporary() / "PDF", ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->path().extension() == ".pdf") return true;
    }
    return false;
  };
  EXPECT_TRUE(waitUntil(pdfSaved, 30s)) << "the preview never compiled\n" << hands_->dump();
  const auto paths = backend_->receivedPaths();
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "/zorb_api.Chat/RunCode"), 1) << "the runs the backend got";
}

// The personality a person chose in the settings, with customizing on, and
// a flag parameter of the chat's turns off that is on by default.
class AppPersonalityTest : public AppServicesTest {
 protected:
  void addFlagValues(nlohmann::json& values) override {
    values["param_stores"]["conversation"]["force_concise"] = false;
  }
  void prepareApp(ZorbAppOptions&, foundation::UserDefaults& defaults) override {
    defaults.set("enableCustomize", true);
    defaults.set("customPersonalityID", std::string("custom"));
    defaults.set("customPersonalityPrompt", std::string(kPrompt));
  }
  static constexpr const char* kPrompt = "Answer like a ship's captain.";
};

TEST_F(AppPersonalityTest, EachTurnCarriesTheChosenPersonalityAndFollowsTheFlagParameters) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(send("Where are we headed?"));
  ASSERT_TRUE(send("And after that?"));
  std::vector<std::string> personalities;
  std::vector<bool> concise;
  for (const std::string& bytes : backend_->receivedAddResponseRequests()) {
    zorb_api::AddResponseRequest request;
    if (!request.ParseFromString(bytes)) continue;
    personalities.push_back(request.custom_personality());
    concise.push_back(request.force_concise());
  }
  EXPECT_EQ(personalities, (std::vector<std::string>{kPrompt, kPrompt}));
  EXPECT_EQ(concise, (std::vector<bool>{false, false}));
}

// A person who chose the dark theme in the settings.
class AppThemeTest : public AppServicesTest {
 protected:
  void prepareApp(ZorbAppOptions&, foundation::UserDefaults& defaults) override {
    defaults.set("themeMode", std::int64_t{2});
  }
  // The windows of the scene whose style is not `style`, for a failure's
  // message; empty when every one has it.
  std::string windowsNotIn(ui::UserInterfaceStyle style) {
    std::string others;
    for (ui::Window* window : app_->windows().windows()) {
      if (window->overrideUserInterfaceStyle() != std::optional(style)) others += " " + window->className();
    }
    return others;
  }
};

TEST_F(AppThemeTest, TheToolbarsAndTopBarsWindowsFollowTheChosenThemeAsTheMainWindowDoes) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_GE(app_->windows().windows().size(), 3u) << "the main window and the bars' own";
  EXPECT_TRUE(waitUntil([&] { return windowsNotIn(ui::UserInterfaceStyle::dark).empty(); }, 5s))
      << "not dark:" << windowsNotIn(ui::UserInterfaceStyle::dark);
  // The theme changed in the settings reaches them all.
  app_->userManager()->updateThemeMode.send(models::ThemeMode::light);
  EXPECT_TRUE(waitUntil([&] { return windowsNotIn(ui::UserInterfaceStyle::light).empty(); }, 5s))
      << "not light:" << windowsNotIn(ui::UserInterfaceStyle::light);
}

TEST(AppStoreServicesTest, AStoreMadeWithoutAServiceStopsTheProgramNamingIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  chat::ChatStoreServices services;
  EXPECT_EQ(missingStoreServices(services).size(), 19u) << "every slot is named";
  // The hooks into the app around the store, but not the store's own
  // decoders, log and gates.
  auto hooks = std::make_shared<shell::AppHooks>(nullptr, nullptr, stderr);
  addAppStoreHooks(services, {.hooks = hooks});
  EXPECT_EQ(missingStoreServices(services),
            (std::vector<std::string>{"log", "checkGate", "parseCard", "imageGenerationManager", "companionSystemPrompt"}));
  EXPECT_DEATH(requireAppStoreServices(services, "the app's conversation store"),
               "the app's conversation store: made without log, checkGate, parseCard, "
               "imageGenerationManager, companionSystemPrompt");
}

}  // namespace
}  // namespace zorb::root

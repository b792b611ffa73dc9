// The composer's typeahead suggestions over a conversation with a long
// reply, through the assembled app: with a draft typed and the keyboard
// up, the suggestions lie over the reply's text, and a backdrop between
// them keeps them readable (the layout audit finds no text of a suggestion
// over the transcript's), on a phone and a tablet, light and dark.
#include <chrono>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/ui/testing/layout_audit.h"
#include "platform/ui/views/label.h"
#include "tests/app/root/running_app_fixture.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;

class ComposerTypeaheadsTest : public testing::RunningAppFixture {
 protected:
  // The texts of the suggestions a person sees, in any window.
  std::set<std::string> shownSuggestions() {
    std::set<std::string> texts;
    auto isSuggestion = [](const ui::View& v) { return v.accessibilityIdentifier().starts_with("typeahead:"); };
    for (ui::Window* window : app_->windows().windows()) {
      ui::WindowDriver hands(*window);
      for (ui::View* row : hands.findAll(isSuggestion)) {
        if (!hands.isVisible(*row)) continue;
        for (ui::View* v : hands.findAll([](const ui::View& v) { return dynamic_cast<const ui::Label*>(&v); }, row)) {
          const std::string text = static_cast<ui::Label*>(v)->text();
          if (!text.empty()) texts.insert(text);
        }
      }
    }
    return texts;
  }
  // The audit's text overlaps in the shown windows that name a suggestion.
  std::string suggestionOverlaps(const std::set<std::string>& suggestions) {
    std::string found;
    for (ui::Window* window : app_->windows().windows()) {
      if (window->isHidden()) continue;
      for (const ui::LayoutFinding& f : ui::layoutAudit(*window)) {
        if (f.kind != ui::LayoutFindingKind::textOverlap) continue;
        const std::string line = ui::describe(f);
        for (const std::string& s : suggestions) {
          if (line.find(s) != std::string::npos) {
            found += line + "\n";
            break;
          }
        }
      }
    }
    return found;
  }
};

TEST_F(ComposerTypeaheadsTest, SuggestionsOverALongReplyHaveABackdropBetweenThem) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(send("tell me something long"));
  ASSERT_TRUE(tapWhenShown(ui::byId("textField")));
  ASSERT_TRUE(hands_->type("hello"));
  for (const testing::Look& look :
       {testing::phoneLook(), testing::phoneLook(true), testing::tabletLook(), testing::tabletLook(true)}) {
    SCOPED_TRACE(look.name);
    setLook(look);
    ASSERT_TRUE(waitUntil([&] { return !shownSuggestions().empty(); }))
        << "no suggestions for \"" << app_->composer()->currentText() << "\"";
    settle(1);
    const std::set<std::string> suggestions = shownSuggestions();
    // The reply runs on under the toolbar, so the suggestions' lines meet
    // its lines unless something is drawn between them.
    ASSERT_TRUE(hands_->findVisible(ui::byType("ZorbMessageCell"))) << "the reply is not on screen";
    EXPECT_EQ(suggestionOverlaps(suggestions), "");
    drawWindows("composer_typeaheads", std::string("over-long-reply-") + look.name);
  }
}

}  // namespace
}  // namespace zorb::root

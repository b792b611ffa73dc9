#include "tools/zorb/scenes.h"

#include <chrono>
#include <string>

#include "app/root/driver.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/system_recorder.h"
#include "platform/ui/views/window.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/scene_steps.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;

constexpr const char* kTurn = "AddResponse";
// A reply's references to earlier conversations show under this gate.
constexpr const char* kMemoryFlags = R"({"feature_gates": {"show_memories_in_chat": true}})";
constexpr const char* kAlpsPrompt = "Which pass crosses the Alps from Innsbruck?";

// The turn's call fails with `fault`, the reply drawn as `state`.
SceneShot failedTurn(const char* state, const char* fault) {
  return {faultNextCalls(kTurn, fault), send(kAlpsPrompt), awaitReply(), draw(state)};
}

// Chooses `action` from the menu of the last reply's More Actions button.
SceneStep chooseFromMoreActions(std::string action) {
  return act([action](AppRun& run, const SceneRun&) -> runtime::Task<Result<void>> {
    return [](AppRun& run, std::string action) -> runtime::Task<Result<void>> {
      const bool tapped = co_await tapWhenShown(run, ui::byAccessibilityLabel("More Actions Menu"), 10s, /*last=*/true);
      if (!tapped) co_return Error("zorb", "the reply has no More Actions button");
      if (!run.app->window().system().chooseMenuAction(action)) co_return Error("zorb", "its menu has no " + action);
      run.settle(1);
      co_return Result<void>();
    }(run, action);
  });
}

// A generated picture of a reply, its image loaded: the tile's own picture
// (an image view among its direct subviews) shown with an image in it.
ui::ViewQuery pictureShown() {
  return [](const ui::View& v) {
    if (v.className() != "ZorbImageStreamingView") return false;
    for (const auto& sub : v.subviews()) {
      const auto* picture = dynamic_cast<const ui::ImageView*>(sub.get());
      if (picture && !picture->isHidden() && picture->image().has_value()) return true;
    }
    return false;
  };
}

// A row of the references' sheet: a button holding a reference's summary.
ui::ViewQuery referenceRow() {
  return [](const ui::View& v) {
    if (v.className() != "Button") return false;
    for (const ui::View* up = v.superview(); up; up = up->superview()) {
      if (up->className() == "ScrollView") return true;
    }
    return false;
  };
}

// A text of the window holding `part`.
ui::ViewQuery textHolding(std::string part) {
  return [part](const ui::View& v) { return ui::shownText(v).find(part) != std::string::npos; };
}

}  // namespace

ScreenScene repliesScene() {
  return stepScene(
      "replies", {.seedConversations = 3, .flagValues = kMemoryFlags},
      {
          failedTurn("reply-rate-limited", "status:8:User exceeds their message limit"),
          failedTurn("reply-timed-out", "status:4"),
          failedTurn("reply-moderated", "status:13:Content Moderated"),
          failedTurn("reply-offline", "status:14:no route@6"),
          failedTurn("reply-other-error", "garbage@3"),
          {markNextTurn("drawimages"), send("Draw two foxes"), awaitReply(),
           awaitShown(pictureShown(), "the first picture"), draw("reply-images-veiled")},
          {send("Plan three days in Lisbon."), awaitReply(), newConversation(),
           markNextTurn("memoryrefs"), send("What did we plan before?"), awaitReply(),
           chooseFromMoreActions("Referenced Chats"), awaitShown(referenceRow(), "a reference"),
           draw("reply-references"), tapShown(referenceRow(), "a reference's row"),
           awaitShown(ui::byText("Forget"), "the reference's page"), draw("reply-reference-detail")},
          // The code artifact's card in the reply, tapped: its sheet with
          // the program highlighted.
          {send("Write me a program"), awaitReply(), tapShown(ui::byType("ArtifactView"), "the program's card"),
           awaitShown(textHolding("def fib(n):"), "the program's code"), settle(2), draw("artifact-sheet")},
      });
}

}  // namespace zorb::tools

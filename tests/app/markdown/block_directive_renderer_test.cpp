/*
 * Checks how block directives find the provider that draws them, both in a renderer of its own and
 * in the shared one reached through the environment. The test provider flattens its input into one
 * label, so comparing that label's text shows which provider ran and what it was given.
 */
#include "app/markdown/block_directive_renderer.h"

#include <gtest/gtest.h>

#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::markdown {
namespace {

using namespace ui::nodes;

// A provider that shows its name, first argument and body as one text.
AnyBlockDirectiveDisplayable provider(std::string tag) {
  return {[tag](const std::vector<BlockDirectiveArgument>& arguments, const std::string& text) {
    return Text(tag + ":" + (arguments.empty() ? "" : arguments[0].name + "=" + arguments[0].value) + ":" + text);
  }};
}

// Renders the node in a throwaway app and returns the first label's text, or an empty string when
// no label appears.
std::string shown(ui::Node node) {
  ui::TestApp app;
  app.setRoot(node);
  app.advance(0.1);
  auto labels = app.findAll(ui::byType("Label"));
  return labels.empty() ? "" : ui::shownText(*labels.front());
}

TEST(BlockDirectiveRendererTest, FindsProvidersIgnoringCaseAndReplacesSameNames) {
  BlockDirectiveRenderer renderer;
  EXPECT_FALSE(renderer.view("Note", {}, "body"));  // nothing registered: the fallback

  renderer.addProvider(provider("first"), "Note");
  // The same name registered again replaces the first provider, so lookups in any case show
  // "second".
  renderer.addProvider(provider("second"), "Note");
  for (const char* name : {"note", "NOTE", "Note"}) {
    auto view = renderer.view(name, {{"style", "warning"}}, "Watch out");
    ASSERT_TRUE(view) << name;
    EXPECT_EQ(shown(*view), "second:style=warning:Watch out") << name;
  }
  EXPECT_FALSE(renderer.view("Tip", {}, ""));
}

TEST(BlockDirectiveRendererTest, RegistrationThroughTheEnvironmentReachesTheSharedRegistry) {
  auto shared = blockDirectiveRendererKey().defaultValue;
  ASSERT_TRUE(shared);
  // The shared registry outlives this test, so the directive uses a name that no other test here
  // registers. The empty middle of "env::x" is the missing argument.
  shown(blockDirectiveProvider(Text("content"), provider("env"), "EnvOnlyDirective"));
  auto view = shared->view("envonlydirective", {}, "x");
  ASSERT_TRUE(view);
  EXPECT_EQ(shown(*view), "env::x");
}

}  // namespace
}  // namespace zorb::markdown

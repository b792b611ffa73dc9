/*
 * Pins down two properties of the renderer configuration: it compares by value, down to fields
 * nested in its table, theme and style groups, and its shared default is a single object whichever
 * thread asks for it.
 */
#include "app/markdown/renderer_configuration.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace zorb::markdown {
namespace {

TEST(RendererConfigurationTest, EqualOnlyWhenEveryFieldIsEqual) {
  const RendererConfiguration base = RendererConfiguration::makeDefault();
  EXPECT_EQ(base, RendererConfiguration::makeDefault()) << "two configurations built from the same values";

  static const struct {
    const char* change;
    std::function<void(RendererConfiguration&)> apply;
  } cases[] = {
      {"cell padding bottom", [](RendererConfiguration& c) { c.tableOptions.cellPadding.bottom = 9; }},
      {"dark theme name", [](RendererConfiguration& c) { c.codeBlockTheme.darkModeThemeName = "github-dark"; }},
      {"one foreground style",
       [](RendererConfiguration& c) {
         // replacing() returns a changed group, so the result has to be assigned back.
         c.foregroundStyleGroup = c.foregroundStyleGroup.replacing(ui::Color::white(), ColorableComponent::h3);
       }},
      {"svg image scale", [](RendererConfiguration& c) { c.svgImageScale = 1.5; }},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so that a failure points to that one field and not to changes
    // piled up from earlier cases.
    RendererConfiguration changed = base;
    c.apply(changed);
    EXPECT_NE(changed, base) << c.change;
  }
}

TEST(RendererConfigurationTest, SharedDefaultIsOneValueForEveryThread) {
  const RendererConfiguration* seen[2] = {};
  // Each thread writes its own slot, and the slots are read only after both joins, so the test
  // itself needs no lock.
  std::thread a([&] { seen[0] = &RendererConfiguration::shared(); });
  std::thread b([&] { seen[1] = &RendererConfiguration::shared(); });
  a.join();
  b.join();
  EXPECT_EQ(seen[0], seen[1]);
  const RendererConfiguration& shared = RendererConfiguration::shared();
  EXPECT_EQ(shared.svgImageScale * shared.svgImageScaleMultiplier, 0.12);
  EXPECT_EQ(shared.listIndent, 16);
  EXPECT_EQ(shared.foregroundStyleGroup, MarkdownForegroundStyleGroup::automatic());
  EXPECT_TRUE(shared.markdownOptions.regexOptions != nullptr);
}

}  // namespace
}  // namespace zorb::markdown

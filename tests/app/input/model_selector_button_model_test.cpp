/*
 * Checks the model selector button's icon, open state and opacity against a real ToolbarViewModel.
 * A boolean passed to appeared and tap picks the owner of the open state: with true the button
 * keeps it, with false the toolbar does and the button mirrors it.
 */
#include "app/input/model_selector_button_model.h"

#include <gtest/gtest.h>

namespace zorb::input {
namespace {

using Mode = models::ZorbLanguageModelMode;

TEST(ModelSelectorButtonModelTest, EachModeHasItsIcon) {
  static const struct {
    Mode mode;
    const char* asset;
  } cases[] = {{Mode::auto_, "zorb-rocket"},
               {Mode::fast, "zorb-bolt"},
               {Mode::expert, "zorb-think"},
               {Mode::brontal, "zorb-brontal-grid"},
               {Mode::unknown, "zorb-star"}};
  for (const auto& c : cases) EXPECT_EQ(ModelSelectorButtonModel::iconAsset(c.mode), c.asset);
}

TEST(ModelSelectorButtonModelTest, WithTheMenuGateOnTheButtonOwnsItsOpenState) {
  auto toolbar = std::make_shared<ToolbarViewModel>(nullptr, nullptr);
  auto button = ModelSelectorButtonModel::create(toolbar, "ns-1");
  button->appeared(true);
  button->tap(true);
  // The opacity is 0.5 while the popover is open, and also when the argument is true, as the
  // closed case below shows.
  EXPECT_TRUE(button->isPopoverPresented());
  EXPECT_EQ(button->opacity(false), 0.5);
  button->menuDismissed();
  EXPECT_EQ(button->opacity(false), 1.0);
  EXPECT_EQ(button->opacity(true), 0.5);
  // The toolbar's popover is left alone.
  EXPECT_FALSE(toolbar->isModelSelectorPresented.value());
  EXPECT_FALSE(toolbar->modelSelectorNamespaceID());
}

TEST(ModelSelectorButtonModelTest, WithTheGateOffTheToolbarShowsThePopoverAndTheButtonMirrorsIt) {
  auto toolbar = std::make_shared<ToolbarViewModel>(nullptr, nullptr);
  auto button = ModelSelectorButtonModel::create(toolbar, "ns-1");
  button->appeared(false);
  // With the gate off, appearing already hands the namespace to the toolbar, before the first tap.
  EXPECT_EQ(toolbar->modelSelectorNamespaceID(), "ns-1");
  button->tap(false);
  EXPECT_TRUE(toolbar->isModelSelectorPresented.value());
  EXPECT_TRUE(button->isPopoverPresented());
  // Closed from elsewhere (the screen's dimming layer): the button brightens.
  toolbar->isModelSelectorPresented.send(false);
  EXPECT_FALSE(button->isPopoverPresented());
  // Opened from elsewhere: it dims.
  toolbar->isModelSelectorPresented.send(true);
  EXPECT_EQ(button->opacity(false), 0.5);
  // The toolbar's popover is open at this point, so the tap closes it: a tap toggles.
  button->tap(false);
  EXPECT_FALSE(toolbar->isModelSelectorPresented.value());
}

}  // namespace
}  // namespace zorb::input

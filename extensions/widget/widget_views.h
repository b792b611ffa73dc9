// The widgets' views on the declarative layer, with the extension's asset
// catalogue drawn as small placeholders. Each link is a node carrying its
// widget link as accessibility identifier "link:<url>", so a host finds the
// drawn regions after layout.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/declarative/node.h"

namespace zorb::widget {

enum class WidgetFamily { systemSmall, systemMedium, systemLarge, accessoryCircular, accessoryRectangular, control };

std::optional<WidgetFamily> widgetFamilyNamed(std::string_view name);

struct WidgetLook {
  bool accented = false;
  bool dark = false;
};

ui::Node composeWidgetView(WidgetFamily family, const WidgetLook& look);
ui::Node lockScreenWidgetView(const WidgetLook& look);
ui::Node voiceLockScreenWidgetView(const WidgetLook& look);
ui::Node controlView(const WidgetLook& look);

// The colour set "widget-container" (the compose widget's background).
ui::Color widgetContainerColor(const WidgetLook& look);

}  // namespace zorb::widget

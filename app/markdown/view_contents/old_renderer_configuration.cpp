#include "app/markdown/view_contents/old_renderer_configuration.h"

#include "platform/ui/core/system_color.h"

namespace zorb::markdown {

OldRendererConfiguration OldRendererConfiguration::makeDefault() {
  OldRendererConfiguration c;
  c.inlineCodeTintColor = ui::Color::system(ui::SystemColor::label);
  c.blockQuoteTintColor = ui::Color::system(ui::SystemColor::systemBlue);
  c.tableOptions.strokeColor = ui::Color::system(ui::SystemColor::label).opacity(0.25);
  return c;
}

}  // namespace zorb::markdown

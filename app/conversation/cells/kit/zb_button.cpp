#include "app/conversation/cells/kit/zb_button.h"

#include "platform/ui/core/affine_transform.h"

namespace zorb::conversation {

void ZBButton::stateDidChange() {
  Button::stateDidChange();
  const double scale = isHighlighted() ? pressedScale : 1;
  setTransform(ui::AffineTransform::scale(scale, scale));
}

}  // namespace zorb::conversation

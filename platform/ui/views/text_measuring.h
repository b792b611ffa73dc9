// Text measuring for views: which measurer a view uses. A window carries
// the measurer of its screen; views outside a window use the layer's
// default, the reference metric, unless the app sets another.
//
// Lives on the main loop. Measurers are not owned: whoever sets one keeps
// it alive for as long as views may use it.
//
//   window->setTextMeasurer(&freetypeMeasurer);
//   Size s = measurerFor(label).boundingSize(text, 200);
#pragma once

#include "platform/ui/text/text_measurer.h"

namespace zorb::ui {

class View;

const TextMeasurer& measurerFor(const View* view);
// The measurer used where no window says otherwise; null restores the
// reference metric.
void setDefaultTextMeasurer(const TextMeasurer* measurer);
const TextMeasurer& defaultTextMeasurer();

}  // namespace zorb::ui

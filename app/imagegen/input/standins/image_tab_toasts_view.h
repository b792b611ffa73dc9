// ImageTabToastsView: the toast of the image tab: the last message sent on
// the engine's toast subject, in a dark capsule, until none is sent.
// Stands in for the image library's own toast view (with its kinds, retry
// and timing), which replaces this header when it lands.
//
// Declarative node; main loop.
#pragma once

#include <optional>

#include "app/imagegen/model/lumora_toast_message.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/declarative/node.h"

namespace zorb::imagegen {

ui::Node ImageTabToastsView(runtime::PassthroughSubject<std::optional<LumoraToastMessage>>& showErrorMessage);

}  // namespace zorb::imagegen

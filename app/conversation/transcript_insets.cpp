#include "app/conversation/transcript_insets.h"

#include <algorithm>

namespace zorb::conversation {

void TranscriptInsets::updateContentPadding(double width) {
  double side = kBaseContentPadding.left;
  if (width > 700) side = (width - 700 + kBaseContentPadding.left + kBaseContentPadding.right) / 2;
  contentPadding = {kBaseContentPadding.top + navigationBarHeight, side, kBaseContentPadding.bottom, side};
}

double TranscriptInsets::contentInsetBottom() const {
  if (keyboardHeight > 0) return indicatorInsetBottom();
  return toolbarHeight + followUpsHeight + 20;
}

double TranscriptInsets::indicatorInsetBottom() const {
  if (keyboardHeight > 0) return textToSpeechBarHeight + keyboardHeight + std::min(toolbarHeight, 80.0);
  return toolbarHeight + followUpsHeight + 12;
}

double TranscriptInsets::belowSentMessage() const {
  return keyboardHeight > 0 ? keyboardHeight + std::min(toolbarHeight, 60.0) : toolbarHeight;
}

}  // namespace zorb::conversation

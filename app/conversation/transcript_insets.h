// TranscriptInsets: what the transcript keeps clear around its rows: the
// top bar above them, and below them the toolbar, the follow-up strip, the
// read-aloud bar and the keyboard, with the margins of the rows for a width
// (centred in a column of at most 700 points). It holds the heights the
// screen hears of and gives the insets they make.
//
// A value held by the transcript's controller; main loop only.
//
//   TranscriptInsets insets;
//   insets.toolbarHeight = 56;
//   insets.updateContentPadding(390);
//   scrollView->setContentInset({0, 0, insets.contentInsetBottom(), 0});
#pragma once

#include "platform/ui/core/edge_insets.h"

namespace zorb::conversation {

struct TranscriptInsets {
  // The margins of the rows before the top bar's height is added.
  static constexpr ui::EdgeInsets kBaseContentPadding{24, 16, 32, 16};

  // The keyboard's height over the bottom safe area; 0 when it is down.
  double keyboardHeight = 0;
  double toolbarHeight = 0;
  double followUpsHeight = 0;
  // The read-aloud bar's height while its player's bar is open, else 0.
  double textToSpeechBarHeight = 0;
  // The top bar's height with the top safe area: the rows start below it.
  double navigationBarHeight = 0;
  // The rows' margins, from the last `updateContentPadding`.
  ui::EdgeInsets contentPadding = kBaseContentPadding;

  // The margins for a view `width` wide, below the top bar.
  void updateContentPadding(double width);
  // The scroll view's bottom content inset and the scroll indicator's:
  // with the keyboard up, the read-aloud bar, the keyboard and the part of
  // the toolbar over it; else the toolbar and the follow-up strip.
  double contentInsetBottom() const;
  double indicatorInsetBottom() const;
  // What is kept clear under a sent message brought to the top: the
  // keyboard with the part of the toolbar over it, else the toolbar.
  double belowSentMessage() const;
};

}  // namespace zorb::conversation

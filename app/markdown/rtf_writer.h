// RtfWriter: writes an attributed string as an RTF document, for copying
// reply text to other apps. It carries what reply text holds: font family,
// size, bold and italic; foreground and background colours (resolved for
// one appearance, opacity dropped); underline and strikethrough; links as
// hyperlink fields; paragraph alignment and spacing; line feeds as
// paragraph ends. Characters outside ASCII go out as \uN escapes (UTF-16
// code units, surrogate pairs as two), so the document is plain ASCII.
// Attachments are written as their alternate description when they have
// one, else dropped.
//
// A pure function of its input; any thread.
//
//   std::string rtf = RtfWriter::write(AttributedString("Hello"), TraitCollection{});
#pragma once

#include <string>

#include "platform/ui/core/trait_collection.h"
#include "platform/ui/text/attributed_string.h"

namespace zorb::markdown {

class RtfWriter {
 public:
  static std::string write(const ui::AttributedString& text, const ui::TraitCollection& traits);
};

}  // namespace zorb::markdown

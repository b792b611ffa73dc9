/*
 * Derives both pasteboard representations from the same markdown string, so the plain text and the
 * HTML page carry the same reply, and hands them over together in a single setItems call.
 */
#include "app/conversation/response/reply_copy.h"

#include "platform/markdown/markdown_printer.h"
#include "platform/ui/views/system_recorder.h"

namespace zorb::conversation::reply {

std::string replyHTMLDocument(const std::string& markdown) {
  return "<!DOCTYPE html><html><head><meta charset=\"UTF-8\"></head><body>" + markup::renderHTMLForCopy(markdown) +
         "</body></html>";
}

void copyReplyToPasteboard(ui::Pasteboard& pasteboard, const std::string& markdown) {
  ui::Pasteboard::Item item;
  item[kPlainTextType] = markup::printMarkdownForCopy(markdown);
  item[kHTMLType] = replyHTMLDocument(markdown);
  pasteboard.setItems({std::move(item)});
}

}  // namespace zorb::conversation::reply

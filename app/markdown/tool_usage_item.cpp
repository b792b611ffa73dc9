#include "app/markdown/tool_usage_item.h"

#include <pugixml.hpp>

namespace zorb::markdown {
namespace {

bool isSpaceOrNewline(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The only element of that name among `parent`'s children, if exactly one.
pugi::xml_node onlyChild(const pugi::xml_node& parent, const char* name) {
  pugi::xml_node found;
  for (pugi::xml_node child = parent.child(name); child; child = child.next_sibling(name)) {
    if (found) return {};
    found = child;
  }
  return found;
}

// The element's direct text children joined; nested elements' text left out.
std::string directText(const pugi::xml_node& element) {
  std::string text;
  for (pugi::xml_node child : element.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
  }
  return text;
}

}  // namespace

std::optional<ToolUsageItem> ToolUsageItem::fromTagText(std::string_view text) {
  while (!text.empty() && isSpaceOrNewline(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && isSpaceOrNewline(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  if (!text.starts_with("<orda:tool_usage_card")) return std::nullopt;

  // Names keep their prefix (no namespace processing); whatever the reader
  // built before an error is used.
  pugi::xml_document document;
  document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  ToolUsageItem item;
  pugi::xml_node card = onlyChild(document, "orda:tool_usage_card");
  if (!card) return item;
  if (auto n = onlyChild(card, "orda:tool_name")) item.name = directText(n);
  if (auto a = onlyChild(card, "orda:tool_args")) item.parameters = directText(a);
  if (auto i = onlyChild(card, "orda:tool_usage_card_id")) item.toolId = directText(i);
  return item;
}

}  // namespace zorb::markdown

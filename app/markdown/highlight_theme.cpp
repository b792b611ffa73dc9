#include "app/markdown/highlight_theme.h"

#include <cctype>
#include <memory>
#include <utility>
#include <vector>

namespace zorb::markdown {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string asciiLowercase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string stripComments(std::string_view css) {
  std::string out;
  out.reserve(css.size());
  for (size_t i = 0; i < css.size();) {
    if (css.compare(i, 2, "/*") == 0) {
      size_t end = css.find("*/", i + 2);
      i = end == std::string_view::npos ? css.size() : end + 2;
    } else {
      out += css[i++];
    }
  }
  return out;
}

std::vector<std::string_view> split(std::string_view s, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == separator) {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

std::optional<ui::Color> parseColor(std::string_view value) {
  value = trim(value);
  if (!value.empty() && value.front() == '#') {
    std::string hex(value.substr(1));
    if (hex.size() == 3) hex = {hex[0], hex[0], hex[1], hex[1], hex[2], hex[2]};
    return ui::Color::fromHex("#" + hex);
  }
  static const std::map<std::string, std::uint32_t, std::less<>> kNamed = {
      {"black", 0x000000}, {"white", 0xffffff}, {"red", 0xff0000},   {"green", 0x008000},
      {"blue", 0x0000ff},  {"gray", 0x808080},  {"grey", 0x808080},  {"navy", 0x000080},
      {"purple", 0x800080}, {"teal", 0x008080}, {"maroon", 0x800000}, {"olive", 0x808000},
  };
  if (auto it = kNamed.find(asciiLowercase(value)); it != kNamed.end()) return ui::Color::fromRGB24(it->second);
  return std::nullopt;
}

// ".hljs-title.class_" -> "title.class_"; ".hljs" -> ""; anything else
// (descendant selectors, element names, pseudo classes) -> nullopt.
std::optional<std::string> tokenKey(std::string_view selector) {
  selector = trim(selector);
  if (selector == ".hljs") return std::string();
  if (selector.substr(0, 6) != ".hljs-") return std::nullopt;
  std::string key(selector.substr(6));
  for (char c : key) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')) return std::nullopt;
  }
  // Further classes drop their own "hljs-" prefix only when they have one.
  std::string out;
  for (std::string_view part : split(key, '.')) {
    if (!out.empty()) out += '.';
    out += part.substr(0, 5) == "hljs-" ? part.substr(5) : part;
  }
  return out;
}

void applyDeclarations(std::string_view body, HighlightTheme::Style& style) {
  for (std::string_view declaration : split(body, ';')) {
    size_t colon = declaration.find(':');
    if (colon == std::string_view::npos) continue;
    std::string property = asciiLowercase(trim(declaration.substr(0, colon)));
    std::string value = asciiLowercase(trim(declaration.substr(colon + 1)));
    if (property == "color") {
      if (auto color = parseColor(value)) style.color = color;
    } else if (property == "font-weight") {
      style.bold = value == "bold" || value == "bolder" || value == "600" || value == "700" || value == "800";
    } else if (property == "font-style") {
      style.italic = value == "italic";
    }
  }
}

std::string decodeEntities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    size_t semicolon = text.find(';', i);
    if (semicolon == std::string_view::npos || semicolon - i > 10) {
      out += '&';
      continue;
    }
    std::string_view entity = text.substr(i + 1, semicolon - i - 1);
    std::optional<char> decoded;
    if (entity == "amp") decoded = '&';
    else if (entity == "lt") decoded = '<';
    else if (entity == "gt") decoded = '>';
    else if (entity == "quot") decoded = '"';
    else if (entity == "#x27" || entity == "#39" || entity == "apos") decoded = '\'';
    if (decoded) {
      out += *decoded;
      i = semicolon;
    } else {
      out += '&';
    }
  }
  return out;
}

std::string classAttribute(std::string_view tag) {
  size_t at = tag.find("class=\"");
  if (at == std::string_view::npos) return {};
  size_t start = at + 7;
  size_t end = tag.find('"', start);
  return std::string(tag.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

}  // namespace

Result<HighlightTheme> HighlightTheme::parse(std::string_view css) {
  HighlightTheme theme;
  bool sawBase = false;
  std::string text = stripComments(css);
  size_t position = 0;
  while (position < text.size()) {
    size_t open = text.find('{', position);
    if (open == std::string::npos) break;
    size_t close = text.find('}', open);
    if (close == std::string::npos) close = text.size();
    std::string_view selectors = std::string_view(text).substr(position, open - position);
    std::string_view body = std::string_view(text).substr(open + 1, close - open - 1);
    for (std::string_view selector : split(selectors, ',')) {
      auto key = tokenKey(selector);
      if (!key) continue;
      if (key->empty()) {
        sawBase = true;
        applyDeclarations(body, theme.base_);
      } else {
        applyDeclarations(body, theme.styles_[*key]);
      }
    }
    position = close + 1;
  }
  if (!sawBase) return Error("highlight", "not a highlight.js theme: no .hljs rule");
  return theme;
}

std::optional<HighlightTheme::Style> HighlightTheme::styleForClasses(std::string_view classes) const {
  std::string compound;
  std::string first;
  for (std::string_view part : split(classes, ' ')) {
    part = trim(part);
    if (part.empty()) continue;
    if (part.substr(0, 5) == "hljs-") part.remove_prefix(5);
    if (first.empty()) first = part;
    if (!compound.empty()) compound += '.';
    compound += part;
  }
  if (auto it = styles_.find(compound); it != styles_.end()) return it->second;
  if (auto it = styles_.find(first); it != styles_.end()) return it->second;
  return std::nullopt;
}

ui::AttributedString HighlightTheme::attributedString(std::string_view html, const ui::TextAttributes& base) const {
  auto attributesFor = [&](const Style& style, ui::TextAttributes attributes) {
    if (style.color) attributes.foregroundColor = style.color;
    if (attributes.font) {
      if (style.bold) attributes.font = attributes.font->withWeight(ui::FontWeight::bold);
      if (style.italic) attributes.font = attributes.font->italic();
    }
    return attributes;
  };

  // Pieces of text with their attributes, neighbours sharing attributes
  // merged, built into one string at the end.
  std::vector<std::pair<std::string, const ui::TextAttributes*>> pieces;
  std::vector<std::unique_ptr<ui::TextAttributes>> styles;  // stable addresses for the pieces
  std::map<std::pair<std::string, const ui::TextAttributes*>, const ui::TextAttributes*> derived;
  auto addText = [&](std::string_view text, const ui::TextAttributes* attributes) {
    std::string decoded = decodeEntities(text);
    if (decoded.empty()) return;
    if (!pieces.empty() && pieces.back().second == attributes) {
      pieces.back().first += decoded;
    } else {
      pieces.emplace_back(std::move(decoded), attributes);
    }
  };

  styles.push_back(std::make_unique<ui::TextAttributes>(attributesFor(base_, base)));
  std::vector<const ui::TextAttributes*> stack{styles.back().get()};
  size_t position = 0;
  while (position < html.size()) {
    size_t tag = html.find('<', position);
    addText(html.substr(position, tag == std::string_view::npos ? std::string_view::npos : tag - position),
            stack.back());
    if (tag == std::string_view::npos) break;
    size_t end = html.find('>', tag);
    if (end == std::string_view::npos) {
      // A cut-off tag is text, not markup.
      addText(html.substr(tag), stack.back());
      break;
    }
    std::string_view element = html.substr(tag + 1, end - tag - 1);
    if (element.substr(0, 4) == "span") {
      // One attributes object per (class list, enclosing attributes), so
      // equal runs share it and pieces merge by identity.
      auto key = std::make_pair(classAttribute(element), stack.back());
      auto known = derived.find(key);
      if (known == derived.end()) {
        const ui::TextAttributes* attributes = stack.back();
        if (auto style = styleForClasses(key.first)) {
          styles.push_back(std::make_unique<ui::TextAttributes>(attributesFor(*style, *stack.back())));
          attributes = styles.back().get();
        }
        known = derived.emplace(std::move(key), attributes).first;
      }
      stack.push_back(known->second);
    } else if (element == "/span" && stack.size() > 1) {
      stack.pop_back();
    }
    position = end + 1;
  }

  ui::AttributedStringBuilder builder;
  builder.reserve(html.size(), pieces.size());
  for (const auto& [text, attributes] : pieces) builder.append(text, *attributes);
  return std::move(builder).build();
}

}  // namespace zorb::markdown

#include "app/conversation/artifacts/svg_rewrite.h"

#include <charconv>
#include <optional>
#include <pugixml.hpp>
#include <tuple>
#include <utility>
#include <vector>

namespace zorb::conversation::artifacts {

namespace {

// The end (one past ">") of the start tag beginning at `start`, reading
// quoted values whole; npos when the tag does not end.
std::size_t startTagEnd(const std::string& text, std::size_t start) {
  char quote = 0;
  for (std::size_t i = start; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return std::string::npos;
}

std::string escaped(const std::string& value) {
  std::string out;
  for (char c : value) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\'': out += "&apos;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A length written as a plain number, with an optional "px".
std::optional<double> number(const std::string& text) {
  std::string t = text;
  while (!t.empty() && (t.back() == ' ')) t.pop_back();
  if (t.ends_with("px")) t.resize(t.size() - 2);
  double v = 0;
  const char* b = t.data();
  const char* e = t.data() + t.size();
  auto [p, ec] = std::from_chars(b, e, v);
  if (ec != std::errc() || p != e || t.empty()) return std::nullopt;
  return v;
}

std::string numberText(double v) {
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

using Attributes = std::vector<std::pair<std::string, std::string>>;

std::optional<std::string> take(Attributes& attrs, const std::string& name) {
  for (auto it = attrs.begin(); it != attrs.end(); ++it) {
    if (it->first == name) {
      std::string v = it->second;
      attrs.erase(it);
      return v;
    }
  }
  return std::nullopt;
}

bool has(const Attributes& attrs, const std::string& name) {
  for (const auto& a : attrs) {
    if (a.first == name) return true;
  }
  return false;
}

}  // namespace

namespace {

// The new start tag and the old one's place, or none to keep the text.
std::optional<std::tuple<std::string, std::size_t, std::size_t>> rewrittenRoot(const std::string& svg) {
  const std::size_t start = svg.find("<svg");
  if (start == std::string::npos) return std::nullopt;
  const std::size_t end = startTagEnd(svg, start + 4);
  if (end == std::string::npos) return std::nullopt;
  const std::string tag = svg.substr(start, end - start);
  const bool selfClosing = tag.size() >= 2 && tag[tag.size() - 2] == '/';
  pugi::xml_document doc;
  const std::string fragment = selfClosing ? tag : tag + "</svg>";
  if (!doc.load_buffer(fragment.data(), fragment.size(), pugi::parse_default, pugi::encoding_utf8)) return std::nullopt;
  pugi::xml_node root = doc.first_child();
  if (!root || std::string(root.name()) != "svg") return std::nullopt;
  Attributes attrs;
  for (pugi::xml_attribute a : root.attributes()) attrs.emplace_back(a.name(), a.value());

  if (!attrs.empty() && !has(attrs, "viewBox") && (has(attrs, "width") || has(attrs, "height"))) {
    const auto w = take(attrs, "width");
    const auto h = take(attrs, "height");
    const auto x = take(attrs, "x");
    const auto y = take(attrs, "y");
    const auto wn = w ? number(*w) : std::nullopt;
    const auto hn = h ? number(*h) : std::nullopt;
    const auto xn = x ? number(*x) : std::optional<double>(0);
    const auto yn = y ? number(*y) : std::optional<double>(0);
    // A view box only from numbers: a size in percent or other units gives none.
    if (wn && hn && xn && yn) {
      attrs.emplace_back("viewBox", numberText(*xn) + " " + numberText(*yn) + " " + numberText(*wn) + " " +
                                        numberText(*hn));
    }
  }
  take(attrs, "x");
  take(attrs, "y");
  take(attrs, "width");
  take(attrs, "height");
  attrs.emplace_back("width", "100%");
  attrs.emplace_back("height", "100%");

  std::string rebuilt = "<svg";
  for (const auto& [name, value] : attrs) rebuilt += " " + name + "=\"" + escaped(value) + "\"";
  rebuilt += selfClosing ? "/>" : ">";
  if (rebuilt == tag) return std::nullopt;
  return std::make_tuple(std::move(rebuilt), start, end);
}

// Appends the rewritten text to `out` in one pass.
void appendRewritten(std::string& out, const std::string& svg) {
  auto root = rewrittenRoot(svg);
  if (!root) {
    out += svg;
    return;
  }
  const auto& [tag, start, end] = *root;
  out.append(svg, 0, start);
  out += tag;
  out.append(svg, end, std::string::npos);
}

}  // namespace

std::string rewriteSVGSize(const std::string& svg) {
  std::string out;
  out.reserve(svg.size() + 64);
  appendRewritten(out, svg);
  return out;
}

std::string svgPreviewPage(const std::string& svg) {
  std::string page;
  page.reserve(svg.size() + 128);
  page += "<div style=\"width: 100%; height: 100%;\">";
  appendRewritten(page, svg);
  page += "</div>";
  return page;
}

}  // namespace zorb::conversation::artifacts

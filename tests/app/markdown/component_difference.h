// Compares two component lists field by field, every case included (the
// content view's own equality calls some cases never equal), and says where
// they first differ, for tests that expect two renders to agree.
#pragma once

#include <string>

#include "app/markdown/components/view_hierarchy.h"

namespace zorb::markdown::testing {

// "" when the lists are the same; otherwise the path to the first
// difference and what differs there.
inline std::string firstDifference(const ComponentList& a, const ComponentList& b, const std::string& path = "") {
  if (a.size() != b.size()) {
    return path + ": " + std::to_string(a.size()) + " components against " + std::to_string(b.size());
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::string at = path + "[" + std::to_string(i) + "]";
    if (a[i].indent != b[i].indent) return at + ": indent " + std::to_string(a[i].indent) + " against " + std::to_string(b[i].indent);
    if (a[i].content.index() != b[i].content.index()) {
      return at + ": kind " + std::to_string(a[i].content.index()) + " against " + std::to_string(b[i].content.index());
    }
    const std::string difference = std::visit(
        [&](const auto& x) -> std::string {
          using T = std::decay_t<decltype(x)>;
          const T& y = std::get<T>(b[i].content);
          using namespace component;
          if constexpr (std::is_same_v<T, Table>) {
            std::string d = firstDifference(x.headers, y.headers, at + ".headers");
            return d.empty() ? firstDifference(x.rows, y.rows, at + ".rows") : d;
          } else if constexpr (std::is_same_v<T, TableRow>) {
            return firstDifference(x.cells, y.cells, at + ".cells");
          } else if constexpr (std::is_same_v<T, TableCell> || std::is_same_v<T, BlockQuote>) {
            return firstDifference(x.content, y.content, at);
          } else if constexpr (std::is_same_v<T, Text>) {
            if (x.text().string() != y.text().string()) return at + ": text \"" + x.text().string() + "\" against \"" + y.text().string() + "\"";
            return x.text() == y.text() ? "" : at + ": attributes of \"" + x.text().string() + "\"";
          } else if constexpr (std::is_same_v<T, LaTeX>) {
            return x.latexString == y.latexString ? "" : at + ": formula " + x.latexString + " against " + y.latexString;
          } else if constexpr (std::is_same_v<T, CodeBlock>) {
            return x.language == y.language && x.code == y.code && x.theme == y.theme ? "" : at + ": code " + x.code + " against " + y.code;
          } else if constexpr (std::is_same_v<T, WebView>) {
            return x.style == y.style && x.code == y.code && x.isFinished == y.isFinished ? "" : at + ": web view";
          } else if constexpr (std::is_same_v<T, Artifact>) {
            return x.id == y.id && x.title == y.title && x.kind == y.kind && x.content == y.content &&
                           x.isGenerating == y.isGenerating
                       ? ""
                       : at + ": artifact " + x.content + " against " + y.content;
          } else if constexpr (std::is_same_v<T, ImageGeneration> || std::is_same_v<T, Card> || std::is_same_v<T, Citation>) {
            return x.id == y.id ? "" : at + ": id " + x.id + " against " + y.id;
          } else if constexpr (std::is_same_v<T, LinkPreview>) {
            return x.url == y.url ? "" : at + ": link preview";
          } else if constexpr (std::is_same_v<T, Task>) {
            return x.card == y.card ? "" : at + ": task";
          } else {
            return "";
          }
        },
        a[i].content);
    if (!difference.empty()) return difference;
  }
  return "";
}

}  // namespace zorb::markdown::testing

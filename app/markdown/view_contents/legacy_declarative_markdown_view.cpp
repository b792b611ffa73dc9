#include "app/markdown/view_contents/legacy_declarative_markdown_view.h"

#include "app/markdown/markdown_preprocessor.h"

namespace zorb::markdown {

std::string legacyPreparedText(const std::string& text, const MarkdownOptions& options, const FeatureGate& gate) {
  std::string prepared = options.regexOptions ? MarkdownPreprocessor::preprocess(text, *options.regexOptions, gate) : text;
  prepared += ' ';
  for (int i = 0; i < 50; ++i) prepared += "\u200B";
  return prepared;
}

}  // namespace zorb::markdown

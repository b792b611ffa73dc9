#include "app/markdown/markdown_options.h"

#include <mutex>

#include "app/markdown/markdown_log.h"

namespace zorb::markdown {

std::string_view ReplyTags::tagName(ReplyTagKind kind) {
  switch (kind) {
    case ReplyTagKind::artifact: return "ordaArtifact";
    case ReplyTagKind::inlineImage: return "image_generation_card";
    case ReplyTagKind::inlineCard: return "zorb:richcontent";
    case ReplyTagKind::inlineRenderCard: return "zorb:render";
    case ReplyTagKind::inlineSearchImage: return "images_search_card";
    case ReplyTagKind::toolUsageCard: return "orda:tool_usage_card";
  }
  return {};
}

std::string RegexOptions::openingPattern(std::string_view tagName) {
  std::string p = "<";
  p += tagName;
  p += "(?!.*<\\/";
  p += tagName;
  p += ">).*";
  return p;
}

std::string RegexOptions::wrappingPattern(std::string_view tagName) {
  std::string p = "<";
  p += tagName;
  p += "[^>]*>[\\s\\S]*?<\\/";
  p += tagName;
  p += ">";
  return p;
}

const RegexOptions::Regex& RegexOptions::placeholder() {
  static const Regex regex = Regex::compile("a^").value();
  return regex;
}

std::optional<RegexOptions> RegexOptions::make() {
  using Options = foundation::RegexOptions;
  const Options dotAll{.dotMatchesLineSeparators = true};
  const Options none{};
  std::optional<Error> failure;
  auto compile = [&](const std::string& pattern, Options options) -> Regex {
    if (!failure) {
      auto compiled = Regex::compile(pattern, options);
      if (compiled.ok()) return std::move(compiled).value();
      failure = compiled.error();
    }
    return placeholder();
  };
  auto name = [](ReplyTagKind k) { return ReplyTags::tagName(k); };

  RegexOptions r;
  // Compiled in the fixed order: artifact, inline image, tool use, image
  // search, rich content, render card, links, code, mathematics.
  r.artifactOpeningRegex = compile(openingPattern(name(ReplyTagKind::artifact)), dotAll);
  r.artifactWrappingRegex = compile(wrappingPattern(name(ReplyTagKind::artifact)), dotAll);
  r.inlineImageOpeningRegex = compile(openingPattern(name(ReplyTagKind::inlineImage)), dotAll);
  r.inlineImageWrappingRegex = compile(wrappingPattern(name(ReplyTagKind::inlineImage)), dotAll);
  r.ordaToolUsageCardOpeningRegex = compile(openingPattern(name(ReplyTagKind::toolUsageCard)), dotAll);
  r.ordaToolUsageCardWrappingRegex = compile(wrappingPattern(name(ReplyTagKind::toolUsageCard)), dotAll);
  r.inlineSearchImageOpeningRegex = compile(openingPattern(name(ReplyTagKind::inlineSearchImage)), dotAll);
  r.inlineSearchImageWrappingRegex = compile(wrappingPattern(name(ReplyTagKind::inlineSearchImage)), dotAll);
  r.inlineCardOpeningRegex = compile(openingPattern(name(ReplyTagKind::inlineCard)), dotAll);
  r.inlineCardWrappingRegex = compile(wrappingPattern(name(ReplyTagKind::inlineCard)), dotAll);
  r.inlineRenderCardOpeningRegex = compile(openingPattern(name(ReplyTagKind::inlineRenderCard)), dotAll);
  r.inlineRenderCardWrappingRegex = compile(wrappingPattern(name(ReplyTagKind::inlineRenderCard)), dotAll);
  // Both link expressions match nothing: the start anchor never follows a character.
  r.listOfLinksRegex = compile("a^", none);
  r.extractLinkRegex = compile("a^", none);
  r.inlineCodeRegex = compile(std::string(kInlineCodePattern), dotAll);
  r.regexDoubleDollar = compile(std::string(kDoubleDollarPattern), dotAll);
  r.regexSingleDollar = compile(std::string(kSingleDollarPattern), none);
  r.soloDoubleDollarRegex = compile(R"(\$\$[ \n]+(?!.*\$))", dotAll);
  r.envRegex = compile(
      R"(\\begin\{((p|b|B|v|V)?matrix|smallmatrix|align\*?|aligned|gather\*?|gathered|array|cases|split|subequations|equation\*?|theorem|multiline|flalign|list)\}[\s\S]*?\\end\{\1\})",
      none);
  if (failure) {
    markdownLog("[MarkdownOptions] couldn't create regex: " + failure->describe(), MarkdownLogLevel::error);
    return std::nullopt;
  }
  return r;
}

std::array<const RegexOptions::Regex*, 6> RegexOptions::wrappingList() const {
  return {&artifactWrappingRegex,         &inlineImageWrappingRegex,       &inlineCardWrappingRegex,
          &inlineRenderCardWrappingRegex, &inlineSearchImageWrappingRegex, &ordaToolUsageCardWrappingRegex};
}

std::array<const RegexOptions::Regex*, 6> RegexOptions::openingList() const {
  return {&artifactOpeningRegex,         &inlineImageOpeningRegex,       &inlineCardOpeningRegex,
          &inlineRenderCardOpeningRegex, &inlineSearchImageOpeningRegex, &ordaToolUsageCardOpeningRegex};
}

bool operator==(const RegexOptions& a, const RegexOptions& b) {
  const RegexOptions::Regex* const fa[] = {
      &a.inlineImageOpeningRegex, &a.inlineImageWrappingRegex, &a.inlineSearchImageOpeningRegex,
      &a.inlineSearchImageWrappingRegex, &a.ordaToolUsageCardOpeningRegex, &a.ordaToolUsageCardWrappingRegex,
      &a.inlineCardOpeningRegex, &a.inlineCardWrappingRegex, &a.inlineRenderCardOpeningRegex,
      &a.inlineRenderCardWrappingRegex, &a.artifactOpeningRegex, &a.artifactWrappingRegex, &a.listOfLinksRegex,
      &a.extractLinkRegex, &a.inlineCodeRegex, &a.regexDoubleDollar, &a.regexSingleDollar,
      &a.soloDoubleDollarRegex, &a.envRegex};
  const RegexOptions::Regex* const fb[] = {
      &b.inlineImageOpeningRegex, &b.inlineImageWrappingRegex, &b.inlineSearchImageOpeningRegex,
      &b.inlineSearchImageWrappingRegex, &b.ordaToolUsageCardOpeningRegex, &b.ordaToolUsageCardWrappingRegex,
      &b.inlineCardOpeningRegex, &b.inlineCardWrappingRegex, &b.inlineRenderCardOpeningRegex,
      &b.inlineRenderCardWrappingRegex, &b.artifactOpeningRegex, &b.artifactWrappingRegex, &b.listOfLinksRegex,
      &b.extractLinkRegex, &b.inlineCodeRegex, &b.regexDoubleDollar, &b.regexSingleDollar,
      &b.soloDoubleDollarRegex, &b.envRegex};
  for (std::size_t i = 0; i < std::size(fa); ++i) {
    if (fa[i]->pattern() != fb[i]->pattern()) return false;
  }
  return true;
}

const std::shared_ptr<const RegexOptions>& RegexOptions::shared() {
  static const std::shared_ptr<const RegexOptions> set = [] {
    std::optional<RegexOptions> compiled = make();
    return compiled ? std::make_shared<const RegexOptions>(std::move(*compiled)) : nullptr;
  }();
  return set;
}

bool operator==(const MarkdownOptions& a, const MarkdownOptions& b) {
  const bool sameExpressions = a.regexOptions == b.regexOptions ||
                               (a.regexOptions && b.regexOptions && *a.regexOptions == *b.regexOptions);
  return a.baseURL == b.baseURL && sameExpressions && a.animateTextStreaming == b.animateTextStreaming &&
         a.isInTable == b.isInTable && a.shouldRenderToolUseCards == b.shouldRenderToolUseCards;
}

const MarkdownOptions& MarkdownOptions::shared() {
  static const MarkdownOptions options{};
  return options;
}

}  // namespace zorb::markdown

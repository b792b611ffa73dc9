// MarkdownOptions: per-view markdown settings, and RegexOptions, the one set
// of compiled regular expressions with which every markdown stage finds the
// reply markup tags, inline code and mathematics in model text.
//
// Reply markup tags (artifacts, inline generated images, image-search
// results, tool-use cards, rich-content and render cards) arrive inside
// streamed text. Each kind has an "opening" expression (an opening tag whose
// closing tag has not arrived yet, matched to the end of the text) and a
// "wrapping" expression (one complete tag).
//
// Values, immutable once built; the compiled expressions may be used from
// several threads at once. The default set is compiled once per process
// (`RegexOptions::shared()`) and every MarkdownOptions made with defaults
// holds it, so making options, copying them and evaluating a view that
// makes them compile nothing. A caller that wants other expressions sets its
// own set; the options stay values (copies share the immutable set).
//
//   auto regex = RegexOptions::make();              // nullopt if a pattern fails
//   for (const auto* re : regex->wrappingList()) { ... re->matches(text) ... }
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/regular_expression.h"

namespace zorb::markdown {

// The tag kinds in the order every stage walks them.
enum class ReplyTagKind { artifact, inlineImage, inlineCard, inlineRenderCard, inlineSearchImage, toolUsageCard };

// Tag names and the attribute expressions readers use on a fenced tag block.
struct ReplyTags {
  static constexpr std::string_view kCodeFenceMacro = "<|CODE_FENCE_MACRO|>";
  static std::string_view tagName(ReplyTagKind kind);
  static constexpr std::string_view kArtifactAttributes =
      R"re(<ordaArtifact artifact_id="(.+?)" artifact_version_id="(.+?)" title="(.+?)" contentType="(.+?)">)re";
  static constexpr std::string_view kLegacyArtifactAttributes = R"re(<ordaArtifact title="(.+?)" contentType="(.+?)">)re";
  static constexpr std::string_view kInlineImageAttributes =
      R"re(<image_generation_card id="(.+?)" query="(.+?)" size="(.+?)" position="(.+?)">)re";
  static constexpr std::string_view kSearchImageAttributes =
      R"re(<images_search_card id="(.+?)" query="(.+?)" size="(.+?)" position="(.+?)">)re";
  static constexpr std::string_view kRichContentAttributes = R"re(<zorb:richcontent id="(.+?)" type="(.+?)">)re";
  static constexpr std::string_view kRenderCardAttributes = R"re(<zorb:render card_id="(.+?)" card_type="(.+?)">)re";
};

class RegexOptions {
 public:
  using Regex = foundation::RegularExpression;

  // Compiles the 19 expressions; nothing (after logging) when one fails.
  static std::optional<RegexOptions> make();
  // The set `make` gives, compiled on first use under a once-only guard and
  // shared from then on; null when a pattern failed.
  static const std::shared_ptr<const RegexOptions>& shared();

  static std::string openingPattern(std::string_view tagName);
  static std::string wrappingPattern(std::string_view tagName);
  // A code span: a backtick not after another, text without one, and a
  // backtick not before another.
  static constexpr std::string_view kInlineCodePattern = R"((?<!`)`[^`]+`(?!`))";
  // An inline formula between lone dollar signs on one line.
  static constexpr std::string_view kSingleDollarPattern =
      R"((?<!\$)\$(?!\$)(?!(?:\d+(?:\.\d+)?))(?=\S)([^$\n]+?)(?<!\\)(?<=\S)(?<!\$)\$(?!\$)(?!\w))";
  // A display formula between lines of "$$".
  static constexpr std::string_view kDoubleDollarPattern = R"((?ms)^\s*\${2,}\s*$([\s\S]*?)^\s*\${2,}\s*$)";

  Regex inlineImageOpeningRegex = placeholder();
  Regex inlineImageWrappingRegex = placeholder();
  Regex inlineSearchImageOpeningRegex = placeholder();
  Regex inlineSearchImageWrappingRegex = placeholder();
  Regex ordaToolUsageCardOpeningRegex = placeholder();
  Regex ordaToolUsageCardWrappingRegex = placeholder();
  Regex inlineCardOpeningRegex = placeholder();
  Regex inlineCardWrappingRegex = placeholder();
  Regex inlineRenderCardOpeningRegex = placeholder();
  Regex inlineRenderCardWrappingRegex = placeholder();
  Regex artifactOpeningRegex = placeholder();
  Regex artifactWrappingRegex = placeholder();
  Regex listOfLinksRegex = placeholder();
  Regex extractLinkRegex = placeholder();
  Regex inlineCodeRegex = placeholder();
  Regex regexDoubleDollar = placeholder();
  Regex regexSingleDollar = placeholder();
  Regex soloDoubleDollarRegex = placeholder();
  Regex envRegex = placeholder();

  // Artifact, inline image, rich-content card, render card, image search, tool use.
  std::array<const Regex*, 6> wrappingList() const;
  std::array<const Regex*, 6> openingList() const;

  // Equal when every expression has the same pattern (compiled expressions
  // compare by pattern and options, as the platform's do).
  friend bool operator==(const RegexOptions& a, const RegexOptions& b);

 private:
  RegexOptions() = default;
  static const Regex& placeholder();
};

struct MarkdownOptions {
  std::optional<std::string> baseURL;
  // The compiled expressions (immutable, shared by copies); null when they
  // could not be compiled.
  std::shared_ptr<const RegexOptions> regexOptions = RegexOptions::shared();
  bool animateTextStreaming = true;
  bool isInTable = false;
  bool shouldRenderToolUseCards = true;

  // The process-wide default, built on first use under a once-only guard.
  static const MarkdownOptions& shared();

  // Expression sets compare by their expressions: both absent, or both
  // present and equal.
  friend bool operator==(const MarkdownOptions& a, const MarkdownOptions& b);
};

}  // namespace zorb::markdown

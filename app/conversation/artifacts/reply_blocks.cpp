#include "app/conversation/artifacts/reply_blocks.h"

#include <iostream>

#include "app/markdown/markdown_options.h"
#include "app/markdown/streaming_tag_block.h"
#include "platform/foundation/regular_expression.h"
#include "platform/foundation/unicode_text.h"

namespace zorb::conversation::artifacts {

namespace {

bool isBlockSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string trimmedView(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && isBlockSpace(s[b])) ++b;
  while (e > b && isBlockSpace(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

constexpr std::string_view kArtifactPattern =
    R"re(<ordaArtifact artifact_id="(.+?)" artifact_version_id="(.+?)" title="(.+?)" contentType="(.+?)">)re";
constexpr std::string_view kClosingTag = "</ordaArtifact>";

// `text` without its first `count` user-perceived characters.
std::string droppingGraphemes(const std::string& text, std::size_t count) {
  std::size_t offset = 0;
  std::size_t seen = 0;
  for (const std::string& cluster : foundation::graphemeClusters(text)) {
    if (seen == count) break;
    offset += cluster.size();
    ++seen;
  }
  return text.substr(offset);
}

std::string droppingLastGraphemes(const std::string& text, std::size_t count) {
  std::vector<std::string> clusters = foundation::graphemeClusters(text);
  const std::size_t keep = clusters.size() > count ? clusters.size() - count : 0;
  std::string out;
  for (std::size_t i = 0; i < keep; ++i) out += clusters[i];
  return out;
}

}  // namespace

std::optional<ChartBlock> chartBlockOf(const std::optional<std::string>& language, const std::string& code,
                                       const markdown::FeatureGate& gate) {
  if (!markdown::isGateOn(gate, kChartGate)) return std::nullopt;
  if (!language || (*language != "chartjs-complete" && *language != "chartjs")) return std::nullopt;
  return ChartBlock{*language == "chartjs-complete", trimmedView(code)};
}

std::optional<ArtifactBlock> parseArtifactBlock(const std::string& text) {
  const std::string t = trimmedView(text);
  if (!t.starts_with("<ordaArtifact")) return std::nullopt;
  static const Result<foundation::RegularExpression> expression =
      foundation::RegularExpression::compile(kArtifactPattern);
  if (!expression.ok()) {
    std::cerr << "[MarkdownView \xE2\x9D\x8C] - Could not use regex to parse artifact: " << expression.error().describe()
              << std::endl;
    return std::nullopt;
  }
  const std::u16string t16 = foundation::utf8ToUtf16(t);
  auto match = expression->firstMatch(std::u16string_view(t16));
  if (!match) return ArtifactBlock{};
  auto group = [&](std::size_t g) {
    foundation::TextRange r = match->range(g);
    return r.found() && r.end() <= t16.size() ? foundation::utf16ToUtf8(t16.substr(r.location, r.length))
                                              : std::string();
  };
  const std::string whole = group(0);
  const bool isGenerating = !t.ends_with(kClosingTag);
  std::string rest = droppingGraphemes(t, foundation::graphemeCount(whole));
  if (!isGenerating) rest = droppingLastGraphemes(rest, kClosingTag.size());
  // A streaming artifact's block ends with the closing fence written around
  // it, which is not part of its body.
  if (isGenerating) {
    const std::u16string rest16 = foundation::utf8ToUtf16(rest);
    rest = foundation::utf16ToUtf8(markdown::StreamingTagBlock::withoutOwnClosingFence(rest16));
  }
  std::string content = trimmedView(rest);
  const std::string_view macro = markdown::ReplyTags::kCodeFenceMacro;
  for (std::size_t pos = content.find(macro); pos != std::string::npos; pos = content.find(macro, pos + 3)) {
    content.replace(pos, macro.size(), "```");
  }
  return ArtifactBlock{markdown::RawArtifact{group(1), group(3), group(4), std::move(content), isGenerating}};
}

}  // namespace zorb::conversation::artifacts

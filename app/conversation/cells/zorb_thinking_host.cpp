/*
 * Derives from one message the values that a reply's thinking display shows. makeThinkingViewModel
 * filters the thinking text once and hands the result to both the trace and the raw summary, so
 * the two start from the same lines. Mode, agents and cards come straight from the message. No
 * function here keeps state, so a changed message needs a new call.
 */
#include "app/conversation/cells/zorb_thinking_host.h"

#include "app/conversation/artifacts/tool_usage.h"
#include "app/models/text_utils.h"

namespace zorb::conversation {

namespace {

// Trims for the test only; callers keep the line with its indentation. "  <step>" counts as
// markup, "a < b" does not, nor does a blank line.
bool startsWithMarkup(const std::string& line) {
  const std::string trimmed = models::trimmedWhitespaceAndNewlines(line);
  return !trimmed.empty() && trimmed.front() == '<';
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  // The `<=` gives a trailing separator its empty last piece: for "a\n" the second round starts at
  // 2, the size, and pushes "". Empty text likewise yields one empty piece.
  while (start <= text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

std::string join(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += '\n';
    out += lines[i];
  }
  return out;
}

// The first `count` code points of UTF-8 `text`.
std::string codePointPrefix(const std::string& text, std::int64_t count) {
  std::size_t i = 0;
  std::int64_t n = 0;
  while (i < text.size() && n < count) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte tells the length: 0xC3 shifted by 5 is 6, so two bytes. A stray byte counts as
    // one character, which keeps the loop moving.
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    i = std::min(text.size(), i + len);
    ++n;
  }
  return text.substr(0, i);
}

}  // namespace

ThinkingParameters ThinkingParameters::from(const featureflags::ParameterStore& zoooorb) {
  ThinkingParameters p;
  // These fallbacks repeat the defaults in the struct; change both together.
  p.rawCotMaxChars = zoooorb.getInt("ios_raw_cot_max_chars", 400);
  p.rawCotMaxSentences = zoooorb.getInt("ios_raw_cot_max_sentences", 7);
  p.brontalProgressMultiplier = zoooorb.getDouble("zoooorb_vornet_progress_multiplier", 1.0);
  return p;
}

std::string thinkingText(const models::Message& message) {
  if (!message.thinkingMessage) return {};
  std::vector<std::string> kept;
  for (auto& piece : split(*message.thinkingMessage, '\n')) {
    // Only truly empty lines go. A line of spaces stays, so the text can be blank yet not empty:
    // hasThinking then answers true, while thinkingTrace turns to the summary lines.
    if (piece.empty() || startsWithMarkup(piece)) continue;
    kept.push_back(std::move(piece));
  }
  return join(kept);
}

bool hasThinking(const models::Message& message, const std::string& text) {
  return !text.empty() || !message.plumbexItems.empty() || message.isBrontal || message.isFunctionCallModel;
}

ReasoningMode reasoningMode(const models::Message& message) {
  // The order decides: a function-call reply with items and the preset "deeper" is still
  // functionCall, and the preset counts only when there are items.
  if (message.isReasoningUnified) return ReasoningMode::unified;
  if (message.isFunctionCallModel) return ReasoningMode::functionCall;
  if (message.plumbexItems.empty()) return ReasoningMode::thinking;
  if (message.plumbexPreset == "deeper") return ReasoningMode::plumbexer;
  return ReasoningMode::plumbex;
}

std::string thinkingTrace(const models::Message& message, const std::string& text) {
  if (!message.isReasoningUnified && !models::trimmedWhitespaceAndNewlines(text).empty()) return text;
  std::vector<std::string> kept;
  for (auto& line : models::PlumbexItem::allSummaryLines(message.plumbexItems)) {
    if (!startsWithMarkup(line)) kept.push_back(std::move(line));
  }
  return join(kept);
}

std::string rawThinkingSummary(const std::string& text, std::int64_t maxChars, std::int64_t maxSentences) {
  // The cut comes before the split, so the last sentence may be a fragment: "Check dates. Then go"
  // cut at 17 gives "Check dates. Then."
  const std::string kept = codePointPrefix(text, std::max<std::int64_t>(0, maxChars));
  std::vector<std::string> sentences;
  std::string current;
  for (char c : kept) {
    // Going byte by byte is fine, as these marks never occur inside a longer UTF-8 character. Each
    // mark ends a sentence and comes out as a full stop: "Why? 3.5" becomes "Why. 3. 5."
    if (c == '.' || c == '!' || c == '?') {
      sentences.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  sentences.push_back(std::move(current));
  std::string out;
  std::int64_t taken = 0;
  for (const auto& s : sentences) {
    const std::string trimmed = models::trimmedWhitespaceAndNewlines(s);
    // Skipped before the limit is checked, so the empty pieces of "..." use up none of it.
    if (trimmed.empty()) continue;
    if (taken >= maxSentences) break;
    out += trimmed + ". ";
    ++taken;
  }
  return models::trimmedWhitespaceAndNewlines(out);
}

ZorbBrontalAgentsState brontalAgents(const models::Message& message, double multiplier) {
  ZorbBrontalAgentsState state;
  if (!message.isBrontal) return state;
  for (std::size_t i = 0; i < 4; ++i) {
    ZorbBrontalAgent agent;
    agent.id = std::to_string(i);
    // Not capped: multiplier 1.5 and percentage 80 give 120.
    agent.progress = i < message.brontalProgress.size() ? multiplier * message.brontalProgress[i].percentage : 0;
    state.agents.push_back(std::move(agent));
  }
  return state;
}

ZorbThinkingViewModel makeThinkingViewModel(const models::Message& message, bool isFinished,
                                            const ThinkingParameters& parameters) {
  const std::string text = thinkingText(message);
  ZorbThinkingViewModel vm;
  vm.zorbBrontalAgentsState = brontalAgents(message, parameters.brontalProgressMultiplier);
  vm.isBrontal = message.isBrontal;
  vm.useCardPreviewLayout = true;
  vm.rawThinkingTrace = rawThinkingSummary(text, parameters.rawCotMaxChars, parameters.rawCotMaxSentences);
  // Unlike the two traces beside it, this keeps the markup lines.
  vm.rawXMLThinkingTrace = message.thinkingMessage.value_or("");
  vm.thinkingTrace = thinkingTrace(message, text);
  vm.reasoningMode = reasoningMode(message);
  vm.toolUseCards = message.toolUseCards;
  vm.toolUsageResults = message.toolUsageResults;
  vm.plumbexItems = message.plumbexItems;
  vm.isFinished = isFinished;
  vm.messageState = message.state;
  vm.thinkingStartTime = message.thinkingStartTime;
  vm.thinkingEndTime = message.thinkingEndTime;
  return vm;
}

std::vector<std::string> toolUseCardEntries(const models::Message& message) {
  return artifacts::uniquedByURL(thinkingTraceLines(models::PlumbexItem::allSummaryLines(message.plumbexItems)));
}

}  // namespace zorb::conversation

/*
 * Makes the post text from a prompt in steps: trim it, shorten it by sentences and then by
 * characters, and put it into the template. The shortening works on grapheme clusters throughout,
 * so a cut does not split an accented letter or an emoji. A prompt that is empty after trimming
 * skips the template and its limits.
 */
#include "app/imagegen/share/share_text_template.h"

#include <algorithm>
#include <vector>

#include "app/models/text_utils.h"
#include "platform/foundation/unicode_text.h"

namespace zorb::imagegen {
namespace {

// Looking at the first byte is enough, as no byte of a multi-byte UTF-8 character equals an ASCII
// mark.
bool isTerminator(const std::string& cluster) {
  return !cluster.empty() && (cluster[0] == '.' || cluster[0] == '?' || cluster[0] == '!');
}

// The search resumes after the inserted text, so a replacement that contains the placeholder is
// not expanded again. The placeholder must not be empty.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

}  // namespace

std::string shortenedSharePrompt(std::string_view prompt, long long maxChars, long long maxSentences) {
  const std::vector<std::string> clusters = foundation::graphemeClusters(prompt);
  const auto sentenceLimit = static_cast<std::size_t>(std::max(0LL, maxSentences));
  const auto charLimit = static_cast<std::size_t>(std::max(0LL, maxChars));

  // Whole sentences (each ending with its terminator), at most the limit;
  // with a limit of 0 the scan never stops early but none is taken.
  std::vector<std::vector<std::string>> sentences;
  std::vector<std::string> current;
  // Each mark closes a sentence, so "Wait... go." counts as four. Text after the last mark stays
  // in current and is dropped, as "Fast" is in "A red fox. It runs! Fast".
  for (const std::string& cluster : clusters) {
    current.push_back(cluster);
    if (isTerminator(cluster)) {
      sentences.push_back(std::move(current));
      current.clear();
      if (sentenceLimit > 0 && sentences.size() == sentenceLimit) break;
    }
  }
  // A prompt without any mark counts as one sentence and can still be kept whole.
  if (sentences.empty()) sentences.push_back(clusters);

  std::vector<std::string> joined;
  for (std::size_t i = 0; i < sentences.size() && i < sentenceLimit; ++i) {
    joined.insert(joined.end(), sentences[i].begin(), sentences[i].end());
  }
  if (joined.size() > charLimit) joined.resize(charLimit);

  std::string result;
  for (const std::string& cluster : joined) result += cluster;
  // With a limit of 6, "A red fox" is cut to "A red " and becomes "A red...", so the dots come on
  // top of the limit. If either limit is 0 the result is just "...".
  if (joined.size() < clusters.size()) result = models::trimmedWhitespaceAndNewlines(result) + "...";
  return result;
}

std::string shareText(std::string_view prompt, const featureflags::ParameterStore& store) {
  const std::string trimmed = models::trimmedWhitespaceAndNewlines(prompt);
  if (trimmed.empty()) {
    return store.getString(std::string(kShareTemplateEmptyPromptKey), std::string(kDefaultEmptyPromptText));
  }
  std::string text = store.getString(std::string(kShareTemplateKey), std::string(kDefaultShareTemplate));
  const long long maxChars = store.getInt(std::string(kShareTemplateMaxCharsKey), 250);
  const long long maxSentences = store.getInt(std::string(kShareTemplateMaxSentencesKey), 5);
  const std::string shortened = shortenedSharePrompt(trimmed, maxChars, maxSentences);
  // Line breaks go in before the prompt, so a "<NEWLINE>" typed by the user stays as text.
  replaceAll(text, "<NEWLINE>", "\n");
  replaceAll(text, "<PROMPT>", shortened);
  return text;
}

}  // namespace zorb::imagegen

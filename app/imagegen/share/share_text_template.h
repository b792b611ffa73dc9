// The ready-made text of a post to the social network: the prompt of the
// shared media, shortened to a remotely set number of sentences and
// characters, put into a remotely set template.
//
// Parameters come from the "lumora" parameter store (each falls back to its
// default): the template with "<NEWLINE>" and "<PROMPT>" placeholders, the
// character limit, the sentence limit and the sentence used for an empty
// prompt. Lengths count user-perceived characters; "." "?" and "!" end a
// sentence. Pure function; callable from any thread.
//
//   ParameterStore store = flags.getParameterStore("lumora");
//   shareText("A red fox. It runs! Fast", store);
//   // "Zorb Lumora prompt:\n\nA red fox. It runs!..."
#pragma once

#include <string>
#include <string_view>

#include "platform/featureflags/parameter_store.h"

namespace zorb::imagegen {

inline constexpr std::string_view kShareTemplateKey = "ios_image_tab_video_share_template";
inline constexpr std::string_view kShareTemplateMaxCharsKey = "ios_image_tab_video_share_template_prompt_max_chars";
inline constexpr std::string_view kShareTemplateMaxSentencesKey =
    "ios_image_tab_video_share_template_prompt_max_sentences";
inline constexpr std::string_view kShareTemplateEmptyPromptKey = "ios_image_tab_video_share_template_when_prompt_empty";

inline constexpr std::string_view kDefaultShareTemplate = "Zorb Lumora prompt:<NEWLINE><NEWLINE><PROMPT>";
inline constexpr std::string_view kDefaultEmptyPromptText = "Made with @zorb Lumora";

// The prompt cut to at most `maxSentences` whole sentences and `maxChars`
// characters, with "..." appended when anything was cut. `prompt` must be
// trimmed and not empty. Negative limits count as 0.
std::string shortenedSharePrompt(std::string_view prompt, long long maxChars, long long maxSentences);

// The post text for `prompt` under the parameters of `store`.
std::string shareText(std::string_view prompt, const featureflags::ParameterStore& store);

}  // namespace zorb::imagegen

// Small text operations of the sending code: the text sent for a message
// that carries files but no words, the order-keeping removal of repeats, the
// research preset of a capability and the web addresses a request names.
//
// Pure functions.
//
//   messageTextOrPlaceholder("  ", 1);   // "What's this?"
//   uniqued({"a", "b", "a"});            // {"a", "b"}
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/models/composition.h"

namespace zorb::chat {

// "What's this?" when the text is blank and at least one file is attached;
// otherwise the text unchanged.
std::string messageTextOrPlaceholder(std::string text, std::size_t attachedFileCount);

// The texts with repeats removed, each kept at its first place.
std::vector<std::string> uniqued(const std::vector<std::string>& texts);

// The research preset a capability asks for: "deep", "deeper" or none.
std::optional<std::string> researchPreset(const std::optional<models::Composition::Properties::Capability>& capability);

// The http and https addresses in a text, in order, without the trailing
// punctuation of the sentence around them.
std::vector<std::string> extractURLs(std::string_view text);

}  // namespace zorb::chat

// Small text operations of the sending code: the text sent for a message
// that carries files but no words, and the order-keeping removal of repeats.
//
// Pure functions.
//
//   messageTextOrPlaceholder("  ", 1);   // "What's this?"
//   uniqued({"a", "b", "a"});            // {"a", "b"}
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zorb::chat {

// "What's this?" when the text is blank and at least one file is attached;
// otherwise the text unchanged.
std::string messageTextOrPlaceholder(std::string text, std::size_t attachedFileCount);

// The texts with repeats removed, each kept at its first place.
std::vector<std::string> uniqued(const std::vector<std::string>& texts);

}  // namespace zorb::chat

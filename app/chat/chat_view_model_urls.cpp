// The addresses the chat view model reads: a generated video's id from its
// address, and the web addresses in a text.
#include <regex>

#include "app/chat/chat_view_model.h"

namespace zorb::chat {

namespace {

// Empty pieces are dropped, so doubled and trailing slashes leave no gaps: "x//a/b.mp4/" gives
// "x", "a" and "b.mp4".
std::vector<std::string> splitPath(const std::string& url) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : url) {
    if (c == '/') {
      if (!piece.empty()) pieces.push_back(std::move(piece));
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

}  // namespace

std::optional<std::string> videoIDFromURL(const std::string& url) {
  auto pieces = splitPath(url);
  if (pieces.empty()) return std::nullopt;
  const std::string& last = pieces.back();
  // Here the id is the folder's name: "x/abc/generated_video.mp4" gives "abc". This test has to
  // come first, since the next one would return "generated_video".
  if (last == "generated_video.mp4" && pieces.size() >= 2) return pieces[pieces.size() - 2];
  if (last.ends_with(".mp4")) return last.substr(0, last.size() - 4);
  return std::nullopt;
}

std::vector<std::string> extractURLs(std::string_view text) {
  static const std::regex pattern(R"(https?://[^\s<>"'()\[\]{}]+)", std::regex::icase);
  std::vector<std::string> urls;
  // The regex iterators point into this string, so it has to outlive the loop.
  const std::string copy(text);
  for (auto it = std::sregex_iterator(copy.begin(), copy.end(), pattern); it != std::sregex_iterator(); ++it) {
    // Punctuation that closes a sentence also matches the pattern, so it is cut from the end; the
    // same signs inside the address stay.
    std::string url = it->str();
    while (!url.empty() && std::string_view(".,;:!?").find(url.back()) != std::string_view::npos) url.pop_back();
    urls.push_back(std::move(url));
  }
  return urls;
}

}  // namespace zorb::chat

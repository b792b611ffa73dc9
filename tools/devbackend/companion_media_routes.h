// The companion service's generators on the development web server:
// background pictures at "/http/avatars/background-image" and ambient music
// at "/http/avatars/background-music". Every call needs a signed-in
// session's cookie that the accounts know (else 401) and a POST with a JSON
// object body (else 405 or 400).
//
// Pictures: {"input": {"prompt": ..., "character": ...}} answers
// {"prompt_id": ..., "images_base64": [...]}, two PNGs drawn with cairo from
// the prompt (a sky and ground whose colours follow the prompt's words).
// Music: {"text": ..., "duration_seconds": ...} answers a short mono WAV of
// soft tones whose pitch follows the text (at most 3 s).
//
// Markers in the prompt or text give the other cases: "[grey]" draws the
// first picture grey, "[count:N]" sends N pictures (0 to 4), "[fault:500]",
// "[fault:201]" and "[fault:204]" answer with that status,
// "[fault:notjson]" a body that is not JSON, "[fault:badbase64]" a second
// picture that is no base64, "[fault:notimage]" base64 of text,
// "[fault:nopictures]" an empty list, "[fault:huge]" a PNG header declaring
// 100000 × 100000 pixels, "[fault:promptid]" an id made of separators and
// "..", "[fault:notaudio]" a music body that is no audio.
//
// Threading: the handlers run on the web server's thread. The accounts must
// outlive the server's serving.
//   serveCompanionMedia(web, backend.accounts());
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zorb::devbackend {

class AccountRegistry;
class DevWebServer;

void serveCompanionMedia(DevWebServer& web, const AccountRegistry& accounts);

struct CompanionMediaReply {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
};
CompanionMediaReply answerBackgroundImages(const nlohmann::json& request);
CompanionMediaReply answerBackgroundMusic(const nlohmann::json& request);

// A PNG of `width` × `height` for the prompt; grey when asked.
std::vector<std::uint8_t> drawBackground(const std::string& prompt, int width, int height, bool grey);

}  // namespace zorb::devbackend

// The feature-flag values of the development setup, in the flag client's
// values-file layout ({"feature_gates", "dynamic_configs", "param_stores"}):
// anonymous use allowed, answer cards shown in replies, a traffic banner on
// the sign-in screen, one announcement whose picture the development web
// server serves, and the age settings (minimum age 13, age verification on).
//
// Threading: any thread; `serveAnnouncementPictures` before the server starts
// or from its thread.
//
//   serveAnnouncementPictures(web);
//   std::ofstream(path) << developmentFlagValues(web.baseURL()).dump();
//   options.bootstrapPath = path;
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/devbackend/dev_web_server.h"

namespace zorb::devbackend {

// The path of the announcement's picture on the development web server.
inline constexpr const char* kAnnouncementPicturePath = "/announcements/voice-mode.png";

// The values, the announcement's picture addressed under `webBaseURL`.
nlohmann::json developmentFlagValues(const std::string& webBaseURL);

// What the app program adds to the values (after the companions', the
// toolbar's and voice mode's): the gates of the features its jobs drive
// (companions, read-aloud, the backend's model list and the anonymous
// model picker, issue reports, pinned conversations, the image tab's camera
// popover), and, with `companionMediaBaseURL`, the companions' generated
// pictures and music from that server.
void addProgramFlagValues(nlohmann::json& values, const std::optional<std::string>& companionMediaBaseURL);

// Routes `kAnnouncementPicturePath` to a 640x320 PNG.
void serveAnnouncementPictures(DevWebServer& web);

// The announcement's picture: a diagonal blend from blue to orange.
std::string announcementPicturePng();

}  // namespace zorb::devbackend

// The pictures the development backend's answer cards name, served by its
// web server under "/pictures/": photos ("<name>.png", 640 x 480, and
// "<name>-small.png", 160 x 120, for lighthouse, harbour, cafe, bakery,
// museum and park; "banners/<name>.png", 600 x 200, the same scenes in a
// profile banner's shape), company and coin logos ("logos/<symbol>.png", 96 x 96,
// symbols in lower case) and profile pictures ("people/<user name>.png",
// 96 x 96, lower-case letters, digits and "_"). All are drawn once, when
// first served, by the project itself; nothing is downloaded.
//
// The same server stands in for the asset server of the app's logo tables:
// "/logos/stocks/<symbol>.png" and "/logos/crypto/<symbol>.png" answer the
// company and coin logos, "/teams/<league>/<abbreviation>.png" (lower-case
// letters and digits) a team's crest, its colour taken from its name.
//
// Two addresses misbehave on purpose: "broken.png" answers bytes that are no
// picture (as image/png), and "slow.png" answers a picture only after
// `slowDelay`, so a client can give up on it first.
//
// Handlers run on the web server's thread.
//
//   DevWebServer web;
//   serveCardPictures(web);
//   web.start();  // web.baseURL() + "/pictures/lighthouse.png"
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "tools/devbackend/dev_web_server.h"

namespace zorb::devbackend {

struct CardPictureOptions {
  std::chrono::milliseconds slowDelay{1500};
};

void serveCardPictures(DevWebServer& web, CardPictureOptions options = {});

// The PNG bytes of the picture at `path` below "/pictures/" ("cafe.png",
// "logos/aapl.png"); none for a name outside the set.
std::optional<std::string> cardPicture(const std::string& path);

}  // namespace zorb::devbackend

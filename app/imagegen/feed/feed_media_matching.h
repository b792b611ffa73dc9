// How the feed finds the media items an event is about, and what it copies
// into them.
//
// Items are identified by `imageURL` under one of two rules: optional
// equality (two absent URLs are equal) or strict equality (an absent URL
// equals nothing). An event that carries a post id matches only items with
// no post or with that post; without a post id the URL alone decides.
//
// Free functions on values; any thread.
//
//   if (sameImageStrict(tile.image, update)) copyVideoFields(update, tile.image);
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/models/imagegen/lumora_image.h"

namespace zorb::imagegen {

bool sameImageOptional(const std::optional<std::string>& a, const std::optional<std::string>& b);
bool sameImageStrict(const std::optional<std::string>& a, const std::optional<std::string>& b);
// Strict URL equality with `imageURL`, and the post condition for `postID`.
bool matchesEvent(const LumoraImage& item, const std::string& imageURL, const std::optional<std::string>& postID);

// Copies the video fields (`videoURL`, `localVideoURL`, `progress`,
// `videoProgress`, `videoGenerationMode`, `mode`, `modelName`).
void copyVideoFields(const LumoraImage& from, LumoraImage& to);

// `stored` followed by `incoming`, later duplicates dropped, order kept.
std::vector<std::string> mergeAudioURLs(const std::vector<std::string>& stored, const std::vector<std::string>& incoming);

// The asset-server address joined to a path with one "/" between them; a
// path that is already an http or https address stays as it is.
std::string assetURL(const std::string& base, const std::string& path);

}  // namespace zorb::imagegen

// LightboxFavoriteServices: the favourites (saved media posts) as a
// lightbox and its tiles see them: save, unsave, the saved posts and their
// reload. The like button, the tiles' hearts and the nested lightboxes'
// likes use it.
//
// An absent function does nothing; `savedPosts` absent means none saved.
//
// Values only, held in `LightboxServices`; the functions are called on the
// main loop.
//
//   services.favorites.saveImage = [posts](const LumoraImage& item, bool isVideo) { posts.saveImage(item, isVideo); };
#pragma once

#include <functional>
#include <vector>

#include "app/models/imagegen/lumora_post.h"

namespace zorb::imagegen {

struct LightboxFavoriteServices {
  std::function<void(const LumoraImage&, bool isVideo)> saveImage;
  std::function<void(const LumoraImage&)> unsaveImage;
  std::function<std::vector<LumoraPost>()> savedPosts;
  // Reloads the saved posts unless the last reload is younger than 2 s.
  std::function<void()> refreshSavedPosts;
};

}  // namespace zorb::imagegen

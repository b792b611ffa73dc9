// The development backend's stand-in for a generated picture: a small scene
// drawn with cairo from the words of a prompt, so that pictures of different
// prompts look different and read as pictures. The words choose the sky
// ("night", "sunset", "dawn"), the ground ("sea", "desert", "snow", "city",
// "forest", "mountain", else green hills), a subject ("fox", "cat", "boat",
// "house", "castle", "balloon", "bird", "flower", "robot", "tree",
// "lighthouse") and a colour ("red", "blue", "purple", ...) that tints the
// subject; the variant moves the horizon, the sun and the shapes, so that the
// pictures of one prompt are alike but not the same.
//
// Pure functions of their arguments: the same prompt, variant and size give
// the same pixels. Any thread.
//
//   cairo_t* cr = cairo_create(surface);
//   drawScene(cr, 512, 768, "a red fox under the moon", 2);
#pragma once

#include <string>

// cairo's drawing context, as cairo.h declares it; users that draw include it.
typedef struct _cairo cairo_t;

namespace zorb::devbackend {

// Paints the whole `width` × `height` area of `cr`.
void drawScene(cairo_t* cr, int width, int height, const std::string& prompt, int variant);

// The scene as PNG bytes.
std::string drawScenePng(const std::string& prompt, int variant, int width, int height);

}  // namespace zorb::devbackend

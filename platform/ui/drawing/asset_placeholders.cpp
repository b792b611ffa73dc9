#include "platform/ui/drawing/asset_placeholders.h"

#include <algorithm>

namespace zorb::ui {

namespace {
using K = AssetPlaceholder::Kind;
}  // namespace

const std::vector<AssetPlaceholder>& AssetPlaceholders::entries() {
  // Built on the first call, which C++ makes thread-safe for a local static, and const afterwards,
  // so the pointers find() hands out into it stay valid. Rows are filled by position: name, kind,
  // symbol, colour, floor colour. Colours left out become 0, so a stage given only its sky would
  // fade to black, and a portrait given none would be drawn in black.
  static const std::vector<AssetPlaceholder> kEntries = {
      // Icons of the app's own set.
      {"zorb-3-dots", K::icon, "ellipsis"},
      {"zorb-alarm-clock", K::icon, "alarm"},
      {"zorb-bolt", K::icon, "bolt.fill"},
      {"zorb-camera", K::icon, "camera"},
      {"zorb-chat", K::icon, "message"},
      {"zorb-checkmark", K::icon, "checkmark"},
      {"zorb-close", K::icon, "xmark"},
      {"zorb-compose", K::icon, "square.and.pencil"},
      {"zorb-copy", K::icon, "square.on.square"},
      {"zorb-flip", K::icon, "camera.rotate"},
      {"zorb-edit-image", K::icon, "wand.and.stars"},
      {"zorb-file", K::icon, "doc.text"},
      {"zorb-ghost", K::icon, "theatermasks"},
      {"zorb-ghost-filled", K::icon, "theatermasks"},
      {"zorb-image", K::icon, "photo"},
      {"zorb-like", K::icon, "hand.thumbsup"},
      {"zorb-like-filled", K::icon, "hand.thumbsup.fill"},
      {"zorb-make-image", K::icon, "sparkles"},
      {"zorb-memories", K::icon, "memorychip"},
      {"zorb-menu", K::icon, "line.3.horizontal"},
      {"zorb-mic", K::icon, "mic"},
      {"zorb-mic-muted", K::icon, "mic.slash"},
      {"zorb-photo-library", K::icon, "photo.on.rectangle"},
      {"zorb-play", K::icon, "play.fill"},
      {"zorb-play-stroke", K::icon, "play"},
      {"zorb-regenerate", K::icon, "arrow.clockwise"},
      {"zorb-reply", K::icon, "arrow.turn.down.right"},
      {"zorb-rocket", K::icon, "paperplane"},
      {"zorb-save", K::icon, "arrow.down.to.line"},
      {"zorb-share", K::icon, "square.and.arrow.up"},
      {"zorb-sliders", K::icon, "slider.horizontal.3"},
      {"zorb-speaker", K::icon, "speaker.wave.2"},
      {"zorb-speaker-muted", K::icon, "speaker.slash"},
      {"zorb-star", K::icon, "star"},
      {"zorb-think", K::icon, "brain"},
      {"zorb-thumbs-down", K::icon, "hand.thumbsdown"},
      {"zorb-thumbs-down-filled", K::icon, "hand.thumbsdown.fill"},
      {"zorb-thumbs-up", K::icon, "hand.thumbsup"},
      {"zorb-thumbs-up-filled", K::icon, "hand.thumbsup.fill"},
      {"zorb-video", K::icon, "video"},
      {"regenerate-video", K::icon, "arrow.clockwise"},
      {"zorb-video-camera", K::icon, "video.fill"},
      {"zorb-waveform", K::icon, "waveform"},
      {"zorb-eye", K::icon, "eye"},
      {"zorb-brontal-grid", K::icon, "square.grid.2x2"},
      {"moon", K::icon, "moon"},
      {"voice-wave", K::icon, "waveform"},
      {"loupe", K::icon, "magnifyingglass"},
      {"xmark", K::icon, "xmark"},
      {"comp-24", K::icon, "person.wave.2.fill"},
      {"captions-on", K::icon, "captions.bubble"},
      {"mic-slash", K::icon, "mic.slash"},
      // Logos and character images.
      {"zorb-logo", K::monogram, "Z"},
      {"zorb_logo_symbol", K::monogram, "Z"},
      {"zorb_logo_horizontal", K::monogram, "Z"},
      {"ZorbLogo", K::monogram, "Z"},
      {"orda_logo", K::monogram, "O"},
      {"orda_logo_tall", K::monogram, "O"},
      {"Brontal", K::monogram, "B"},
      {"Vane", K::monogram, "V"},
      {"Instagram", K::monogram, "I"},
      {"TikTok", K::monogram, "T"},
      {"Google", K::monogram, "G"},
      {"LockupVertical", K::monogram, "Z"},
      {"Zorb", K::monogram, "Z"},
      {"ImageTabPreview", K::monogram, "L"},
      {"VoicePreview", K::monogram, "V"},
      // Companion portraits, each in the character's own colour.
      {"companion-ani", K::portrait, "", 0xE0679A},
      {"companion-mirel", K::portrait, "", 0x3AA7A3},
      {"companion-rudi", K::portrait, "", 0xE08A3C},
      {"mirel", K::portrait, "", 0x3AA7A3},
      {"domric", K::portrait, "", 0x5A4A6E},
      {"tolbek", K::portrait, "", 0xD9A520},
      {"bad_tolbek", K::portrait, "", 0x9C2F5E},
      {"pelko", K::portrait, "", 0xD9A520},
      {"pelko_dark", K::portrait, "", 0x9C2F5E},
      // Hair styles of the appearance editor, in the hair's colour.
      {"hair_long", K::portrait, "", 0x8A5A3B},
      {"hair_bob", K::portrait, "", 0x2F2A28},
      {"hair_braid", K::portrait, "", 0xC99A4B},
      // Outfits of the appearance editor.
      {"outfit_casual", K::garment, "tshirt", 0x4A7BD0},
      {"outfit_dress", K::garment, "tshirt", 0xC2477A},
      {"outfit_sport", K::garment, "tshirt", 0x3E9E5A},
      {"outfit_winter", K::garment, "tshirt", 0x5B6F8A},
      {"outfit_party", K::garment, "tshirt", 0x8C4FC9},
      // Stages behind a character: sky, then floor.
      {"stage_none", K::stage, "", 0xD9DCE1, 0xB8BDC6},
      {"stage_beach", K::stage, "", 0x7CC6F2, 0xEED9A4},
      {"stage_night", K::stage, "", 0x1B2350, 0x3A2E5C},
      // Overlays.
      {"EasingTopGradient", K::gradient, ""},
      // Substitute pictures of moderated media, shown under a blur: soft
      // colour washes, so the veil reads as a picture and not as a blank tile.
      {"Mesh0", K::stage, "", 0x7FA7E8, 0xC9B8E8},
      {"Mesh1", K::stage, "", 0xE8A28F, 0x9FD3C7},
      {"Mesh2", K::stage, "", 0x8FB8E8, 0xD8CFA8},
      // The picture behind the listening card's white title and subtitle.
      {"AdvancedListening", K::stage, "", 0x2B3A8C, 0x6B3FA0},
  };
  return kEntries;
}

// All measures are fractions of the side `s`, with y growing downwards. For a square from 0 to 100
// the head spans x 33 to 67 and y 20 to 54, and the shoulders rise from (14, 100) to a top at (50,
// 62) and come down at (86, 100).
Path AssetPlaceholders::silhouette(const Rect& square) {
  // Taking the shorter side and centring on the midpoints keeps the head round when the rectangle
  // is not square.
  const double s = std::min(square.width(), square.height());
  const double x = square.midX(), top = square.midY() - s / 2;
  Path figure;
  // The head, a circle in the upper middle.
  figure.addEllipse({x - s * 0.17, top + s * 0.2, s * 0.34, s * 0.34});
  // The shoulders, a rounded mound standing on the bottom edge.
  const double base = top + s, shoulder = top + s * 0.62;
  figure.moveTo({x - s * 0.36, base});
  // The control points make the curve leave the bottom edge vertically and reach the top
  // horizontally. The next curve mirrors it, so the two halves meet at the middle without a kink;
  // change the offsets in both together.
  figure.addCurveTo({x, shoulder}, {x - s * 0.36, shoulder + s * 0.12}, {x - s * 0.2, shoulder});
  figure.addCurveTo({x + s * 0.36, base}, {x + s * 0.2, shoulder}, {x + s * 0.36, shoulder + s * 0.12});
  // Closing draws the straight bottom edge. The mound starts at 0.62 of the side and the head ends
  // at 0.54, so the two subpaths never overlap and fill alike under either fill rule.
  figure.closeSubpath();
  return figure;
}

// Matches the whole name, case included: "Zorb" is found, "zorb" is not. Should a name appear
// twice, the earlier row wins. The result points into the static table, so callers must not free
// it.
const AssetPlaceholder* AssetPlaceholders::find(std::string_view name) {
  const auto& all = entries();
  auto it = std::find_if(all.begin(), all.end(), [&](const AssetPlaceholder& p) { return name == p.name; });
  // The end test has to come first, as the end iterator must not be dereferenced; `&*it` then
  // turns the iterator into a plain pointer to the row.
  return it == all.end() ? nullptr : &*it;
}

}  // namespace zorb::ui

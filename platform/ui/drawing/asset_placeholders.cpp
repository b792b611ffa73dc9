#include "platform/ui/drawing/asset_placeholders.h"

#include <algorithm>

namespace zorb::ui {

namespace {
using K = AssetPlaceholder::Kind;
}  // namespace

const std::vector<AssetPlaceholder>& AssetPlaceholders::entries() {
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
      // Overlays.
      {"EasingTopGradient", K::gradient, ""},
      // Substitute pictures of moderated media, shown under a blur.
      {"Mesh0", K::gradient, ""},
      {"Mesh1", K::gradient, ""},
      {"Mesh2", K::gradient, ""},
      {"AdvancedListening", K::gradient, ""},
  };
  return kEntries;
}

const AssetPlaceholder* AssetPlaceholders::find(std::string_view name) {
  const auto& all = entries();
  auto it = std::find_if(all.begin(), all.end(), [&](const AssetPlaceholder& p) { return name == p.name; });
  return it == all.end() ? nullptr : &*it;
}

}  // namespace zorb::ui

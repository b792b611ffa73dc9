// NavigationBarSupplementaryView: the drop-down panel under the top bar,
// drawn full-window in a window of its own. Behind the content a soft glow
// falls from the top edge; a clear layer over the whole area closes the
// panel on a tap or on a drag of more than 30 points downwards (while the
// finger is still down); the content, shown only while the panel is open,
// is the selection card and, for a conversation the server knows, a footer
// with its id and the app's version. At accessibility text sizes the
// content is drawn at the smallest of them.
//
// Builds declarative nodes on the main loop; the panel's controller builds
// it again whenever the flag, the voice flag or a setting changes.
//
//   Node panel = NavigationBarSupplementaryView(neighbours, {.isPresenting = true});
#pragma once

#include <optional>
#include <string>

#include "app/shell/navigation/supplementary_model_selector.h"
#include "platform/ui/declarative/node.h"

namespace zorb::shell::navigation {

struct SupplementarySnapshot {
  bool isPresenting = false;
  bool isVoicePresented = false;
  // The selected conversation's server id.
  std::optional<std::string> conversationID;
  // The bundle's short version and build; none when missing.
  std::optional<std::string> shortVersion;
  std::optional<std::string> build;
};

// "ID (vSHORTxBUILD)"; a missing version string is left out.
std::string supplementaryFooterText(const std::string& conversationID, const std::optional<std::string>& shortVersion,
                                    const std::optional<std::string>& build);
// A drag closes the panel once it is more than 30 points below where it
// began.
bool dragClosesPanel(double translationY);

ui::Node NavigationBarSupplementaryView(const SupplementaryPanel& panel, const SupplementarySnapshot& snapshot);

}  // namespace zorb::shell::navigation

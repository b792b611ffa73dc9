// The folder the app and its extensions share (the app group's container):
// $ZORB_APP_GROUP when set, else "AppGroup" in the app home. The share
// extension's transfer folder lives directly inside it.
//
//   auto folder = transferFolder(appGroupRoot(home));
#pragma once

#include <filesystem>
#include <string_view>

namespace zorb::handoff {

inline constexpr std::string_view kAppGroupVariable = "ZORB_APP_GROUP";
inline constexpr std::string_view kTransferFolderName = "shareExtensionTransfer";

// $ZORB_APP_GROUP when set and not empty, else `home` / "AppGroup".
std::filesystem::path appGroupRoot(const std::filesystem::path& home);

inline std::filesystem::path transferFolder(const std::filesystem::path& appGroup) {
  return appGroup / kTransferFolderName;
}

}  // namespace zorb::handoff

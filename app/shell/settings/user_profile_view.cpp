#include "app/shell/settings/user_profile_view.h"

#include <nlohmann/json.hpp>

#include "api/backend/backend_error.h"
#include "app/shell/settings/profile_picture.h"
#include "app/ui/avatar_and_effect_views.h"
#include "app/ui/button_view.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::shell::settings {

namespace {

using namespace ui::nodes;
using ProfileServices = std::shared_ptr<const UserProfileServices>;

struct UploadState {
  int running = 0;  // uploads under way; the picture shows a spinner
  std::function<void()> changed;
};

void failed(const UserProfileServices& s, const std::string& text) {
  if (s.presentError) s.presentError(text);
  if (s.logError) s.logError("Error loading image data for pfp: " + text);
}

runtime::Task<void> upload(ProfileServices s, std::shared_ptr<UploadState> state, std::string photo) {
  ++state->running;
  if (state->changed) state->changed();
  Result<std::string> png = profilePicturePng(photo);
  auto backend = s->backend ? s->backend() : nullptr;
  if (!png) {
    failed(*s, png.error().message());
  } else if (backend) {
    auto key = co_await backend->account().updateProfileImage(std::move(*png));
    if (key) {
      models::UserProfile profile = s->userManager->profile();
      profile.profileImage = key.value();
      s->userManager->userProfile.send(profile);
    } else {
      failed(*s, backend::readableDescription(key.error()));
    }
  }
  --state->running;
  if (state->changed) state->changed();
}

}  // namespace

ui::Node UserProfileView(std::shared_ptr<const UserProfileServices> services, models::UserProfile profile,
                         bool showOnlyAvatar, std::function<void()> action) {
  return Component([services, profile, showOnlyAvatar, action](ui::BuildContext& ctx) -> ui::Node {
    auto holder = ctx.state<std::shared_ptr<UploadState>>(nullptr);
    auto revision = ctx.state<int>(0);
    if (!holder.get()) holder.set(std::make_shared<UploadState>());
    std::shared_ptr<UploadState> state = holder.get();
    state->changed = [revision] { revision.set(revision.get() + 1); };
    const double edit = 24;

    std::vector<ui::Node> picture = {appui::UserProfileAvatarImageView(80)};
    if (state->running > 0) {
      picture.push_back(ZStack({ColorNode(ui::Color::black().opacity(0.15)), ProgressView().tint(ui::Color::white())}));
    }
    ui::Node badge = ZStack({Circle().fill(ui::Color::system(ui::SystemColor::secondarySystemBackground)),
                             Circle().stroke(ui::Color::system(ui::SystemColor::separator), 1),
                             ImageNode(ui::Image::systemNamed("pencil", 13))
                                 .foregroundColor(ui::Color::system(ui::SystemColor::label))})
                         .frame(edit, edit)
                         .offset(edit / 10, edit / 10);
    ui::Node avatar = ZStack(ui::Alignment::bottomTrailing(),
                             {ZStack(std::move(picture)).frame(80, 80).clipShape(ui::ShapeSpec{.kind = ui::ShapeKind::circle}), badge})
                          .accessibilityLabel("Profile picture");
    ui::Node pictureButton = Button(avatar,
                                    [services, state, action] {
                                      if (action) {
                                        action();
                                        return;
                                      }
                                      if (!services->pickPhoto) return;
                                      services->pickPhoto([services, state](std::optional<std::string> photo) {
                                        if (!photo || !services->loop) return;
                                        runtime::spawnDetached(*services->loop, upload(services, state, std::move(*photo)));
                                      });
                                    })
                                 .buttonStyle(appui::PlainButtonStyle())
                                 .accessibilityIdentifier("settings.profile.picture");
    std::vector<ui::Node> top = {pictureButton};
    std::vector<ui::Node> column;
    if (!showOnlyAvatar) top.push_back(Text(profile.fullName()).font(ui::Font::preferred(ui::TextStyle::headline)));
    column.push_back(VStack({.spacing = 12}, std::move(top)));
    if (!showOnlyAvatar) {
      const auto faded = ui::Color::system(ui::SystemColor::label).opacity(0.5);
      const auto callout = ui::Font::preferred(ui::TextStyle::callout);
      if (profile.vaneUsername) {
        const std::string name = *profile.vaneUsername;
        column.push_back(Button(Text("@" + name).font(callout).foregroundColor(faded),
                                [services, name] {
                                  if (name.empty() || name.find_first_of("/?# ") != std::string::npos) return;
                                  if (services->openURL) services->openURL(services->vaneOrigin + "/" + name);
                                  if (services->event) services->event("settings_view_vane_profile", foundation::Json::object());
                                })
                             .buttonStyle(appui::PlainButtonStyle())
                             .accessibilityIdentifier("settings.profile.vane"));
      } else if (profile.email) {
        column.push_back(Text(*profile.email).font(callout).foregroundColor(faded).lineLimit(1));
      }
    }
    return VStack({.spacing = 4}, std::move(column)).maxWidth().accessibilityIdentifier("settings.profile");
  });
}

}  // namespace zorb::shell::settings

#include "tools/zorb/companion_job_screen.h"

#include <functional>
#include <optional>
#include <utility>

#include "app/companions/animation/rendering_engine_manager.h"
#include "app/companions/animation/video_recorder.h"
#include "app/companions/characters/avatar_view_model.h"
#include "app/companions/characters/character_views.h"
#include "app/companions/characters/characters_view.h"
#include "app/shell/managers/user_manager.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tools/zorb/scene.h"

namespace zorb::tools {

Result<void> drawCompanionScreen(companions::RenderingEngineManager& engine, companions::AvatarViewModel& avatar,
                                 const std::string& id, std::int64_t startExperience,
                                 const CompanionJobOptions& options) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  if (!fonts) return fonts.error();
  ScreenLook look;
  look.dark = options.dark;
  if (options.size) look.size = {options.size->first, options.size->second};
  constexpr double kScale = 2;
  const int width = static_cast<int>(look.size.width * kScale);
  const int height = static_cast<int>(look.size.height * kScale);
  auto frame = companions::captureDrawablePixelBuffer(&engine.renderingImplementation(), width, height);
  std::optional<ui::PixelBuffer> picture = frame ? companions::makeImage(*frame) : std::nullopt;
  if (!picture) return Error("companion", "the engine drew nothing");
  companions::CharactersContent content{ui::nodes::ImageNode(ui::Image::fromPixels(std::move(*picture), kScale))
                                            .resizable()
                                            .ignoresSafeArea(),
                                        std::nullopt, false, {}};
  content.engine = companions::UnityEngineView(engine.isUnityViewReady(), content.engine);
  companions::fillOutfitControl(avatar, content.toolbar);
  const bool metered = (id == "mirel" || id == "domric") && avatar.userManager();
  std::function<void(std::int64_t)> setScore;
  ui::TestApp app(testAppOptions(look, **fonts));
  app.setRoot(ui::nodes::Component([&](ui::BuildContext& ctx) {
    auto score = ctx.state<std::int64_t>(startExperience);
    setScore = [score](std::int64_t value) { score.set(value); };
    companions::CharactersContent shown = content;
    if (metered) shown.relationshipScore = score.get();
    return companions::CharactersMainContentView(std::move(shown));
  }));
  app.advance(1);
  if (metered && setScore) {
    setScore(avatar.userManager()->currentRelationshipExp());
    app.advance(0.5);
  }
  ui::RenderOptions render;
  render.scale = kScale;
  render.fonts = fonts->get();
  return ui::ViewRenderer::writePng(app.window(), *options.png, render);
}

}  // namespace zorb::tools

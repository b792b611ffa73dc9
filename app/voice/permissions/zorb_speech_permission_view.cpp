#include "app/voice/permissions/zorb_speech_permission_view.h"

#include <memory>

#include "app/telemetry/analytics_view_utilities.h"
#include "app/ui/button_view.h"
#include "app/ui/view_utilities.h"
#include "platform/runtime/cancellable.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::voice {

using namespace ui::nodes;

namespace {

ui::Node asset(const std::string& name, double side) {
  return ImageNode(ui::Image::named(name, ui::Size{side, side})).resizable().frame(side, side);
}

// Mirrors a status subject into view state while the node is on screen.
std::function<std::function<void()>()> follow(const runtime::CurrentValueSubject<ZorbSpeechPermissionStatus>& subject,
                                               ui::State<ZorbSpeechPermissionStatus> state) {
  runtime::Publisher<ZorbSpeechPermissionStatus> publisher = subject;
  return [publisher, state] {
    auto sub = std::make_shared<runtime::Cancellable>(publisher.sink([state](const ZorbSpeechPermissionStatus& s) {
      if (state.get() != s) state.set(s);
    }));
    return std::function<void()>([sub] { sub->cancel(); });
  };
}

}  // namespace

ui::Node ZorbSpeechPermissionItem(std::string icon, std::string title, std::string description,
                                  ZorbSpeechPermissionStatus status, std::function<void()> onTapped,
                                  double verticalSpacing) {
  return Component([=](ui::BuildContext& ctx) {
    std::vector<ui::Node> row;
    if (ctx.traits().preferredContentSizeCategory <= ui::ContentSizeCategory::extraLarge) {
      row.push_back(asset(icon, 22).accessibilityIdentifier("permission.icon"));
    }
    row.push_back(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = appui::scaledMetric(ctx, verticalSpacing)},
                         {Text(title).fontWeight(ui::FontWeight::medium),
                          Text(description)
                              .font(ui::Font::preferred(ui::TextStyle::callout))
                              .foregroundColor(ui::Color::system(ui::SystemColor::secondaryLabel))})
                      .maxWidth(1e300, ui::Alignment::leading()));
    // The switch only shows the status: touches go to the tap gesture.
    row.push_back(Toggle("", ui::Binding<bool>::constant(status == ZorbSpeechPermissionStatus::granted))
                      .fixedSize()
                      .allowsHitTesting(false)
                      .contentShape(ui::ShapeSpec{ui::ShapeKind::rectangle})
                      .onTapGesture(onTapped)
                      .accessibilityIdentifier("permission.switch"));
    return HStack({.alignment = ui::VerticalAlignment::center, .spacing = 14}, row);
  });
}

ui::Node ZorbSpeechPermissionView(ZorbSpeechPermissionViewModel& viewModel, ZorbSpeechPermissionViewLengths lengths) {
  ZorbSpeechPermissionViewModel* model = &viewModel;
  telemetry::ZorbCustomSheet sheet{[model, lengths] {
    return Component([model, lengths](ui::BuildContext& ctx) {
      auto mic = ctx.state<ZorbSpeechPermissionStatus>(model->micPermissionStatus.value());
      auto speech = ctx.state<ZorbSpeechPermissionStatus>(model->speechPermissionStatus.value());
      auto act = [model] { model->requestOrOpenSettings(); };
      const double top = appui::scaledMetric(ctx, lengths.topPadding);
      const double bottom = appui::scaledMetric(ctx, lengths.bottomPadding);
      ui::Node content;
      if (model->needsSpeechRecognition()) {
        content =
            VStack({.alignment = ui::HorizontalAlignment::center, .spacing = lengths.outerSpacing},
                   {asset("zorb-wav", 34).font(ui::Font::preferred(ui::TextStyle::largeTitle)),
                    VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 10},
                           {Text("Talk to Zorb")
                                .font(ui::Font::preferred(ui::TextStyle::title3).withWeight(ui::FontWeight::medium)),
                            Text("Zorb can hear you speak")}),
                    VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 16},
                           {ZorbSpeechPermissionItem("zorb-mic", "Allow Microphone", "Zorb will listen to you",
                                                     mic.get(), act)
                                .accessibilityIdentifier("permission.microphone"),
                            ZorbSpeechPermissionItem("zorb-wav", "Allow Speech Recognition",
                                                     "Zorb will transcribe your voice", speech.get(), act)
                                .accessibilityIdentifier("permission.speech")}),
                    Spacer().frame(std::nullopt, 4),
                    appui::StyledButton(Text("Next"), act, 20)
                        .accessibilityIdentifier("permission.button")
                        .padding(ui::Edge::horizontal, lengths.horizontalPadding)})
                .padding(ui::Edge::top, top)
                .padding(ui::Edge::bottom, bottom)
                .padding(ui::Edge::horizontal, lengths.horizontalPadding);
      } else {
        const bool micBlocked = mic.get() == ZorbSpeechPermissionStatus::denied;
        const bool askable = !micBlocked && speech.get() != ZorbSpeechPermissionStatus::denied;
        content =
            VStack({.alignment = ui::HorizontalAlignment::center},
                   {asset("zorb-mic", 44),
                    Spacer().frame(std::nullopt, 32),
                    VStack({.alignment = ui::HorizontalAlignment::center, .spacing = appui::scaledMetric(ctx, lengths.innerSpacing)},
                           {Text("Speak to Zorb")
                                .font(ui::Font::preferred(ui::TextStyle::title1).withWeight(ui::FontWeight::medium))
                                .fixedSize(),
                            Text(micBlocked ? "Open settings to enable microphone" : "Allow microphone to speak to Zorb")
                                .font(ui::Font::preferred(ui::TextStyle::subheadline))
                                .accessibilityIdentifier("permission.subtitle")}),
                    Spacer().frame(std::nullopt, 48),
                    appui::StyledButton(Text(askable ? "Continue" : "Open Settings"), act, 20)
                        .accessibilityIdentifier("permission.button")
                        .padding(ui::Edge::horizontal, lengths.horizontalPadding)})
                .padding(ui::Edge::top, top)
                .padding(ui::Edge::bottom, bottom);
      }
      return content.foregroundColor(ui::Color::system(ui::SystemColor::label))
          .onReceive(follow(model->micPermissionStatus, mic))
          .onReceive(follow(model->speechPermissionStatus, speech));
    });
  }};
  return sheet.content();
}

}  // namespace zorb::voice

#include "app/conversation/reasoning/survey_inline_view.h"

#include <memory>

#include "app/conversation/reasoning/reasoning_colors.h"
#include "app/ui/background_highlight_view.h"
#include "app/ui/scale_button_style.h"
#include "app/ui/stroke_border.h"
#include "platform/foundation/json_document.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::conversation {

using namespace ui::nodes;

namespace {

using ui::hierarchical::primary;

const ui::ShapeSpec kCapsule{.kind = ui::ShapeKind::capsule, .continuous = true};

// A choice or feedback button's look: 40 high, a highlight in a capsule and
// the standard outline.
ui::Node pill(ui::Node label) {
  return label.frame(std::nullopt, 40)
      .foregroundColor(primary())
      .background(appui::BackgroundHighlightView(0.5, 0.1).clipShape(kCapsule))
      .overlay(appui::StrokeBorder::standard(kCapsule));
}

models::Survey surveyOf(const models::Message& message) {
  return message.survey ? *message.survey : models::Survey();
}

}  // namespace

std::optional<models::SurveyQuestion> surveyQuestionAt(const models::Message& message, int index) {
  if (!message.survey || index < 0) return std::nullopt;
  std::vector<models::SurveyQuestion> questions = models::surveyQuestions(*message.survey);
  if (static_cast<std::size_t>(index) >= questions.size()) return std::nullopt;
  models::SurveyQuestion& question = questions[static_cast<std::size_t>(index)];
  if (question.kind == models::SurveyQuestionKind::none) return std::nullopt;
  return std::move(question);
}

std::string surveyTextBoxPrompt(const models::SurveyQuestion& textBox) {
  return textBox.placeholder ? *textBox.placeholder : "How could Zorb improve?";
}

ui::Node SurveyInlineView(const models::Message& message, std::function<void()> onSubmit, SurveyServices services,
                          int initialElementIndex, bool submitted) {
  return Component([message, onSubmit, services, initialElementIndex, submitted](ui::BuildContext& context) {
    auto didSubmit = context.state<bool>(submitted);
    auto hasAppeared = context.state<bool>(submitted);
    auto elementIndex = context.state<int>(initialElementIndex);
    // The current view state, reached from the closures that outlive this build.
    auto surveyCompleted = [didSubmit, hasAppeared, onSubmit, loop = services.loop] {
      didSubmit.set(true);
      if (loop) {
        // Held by the state slot, not this build: the fade reaches the card
        // as long as it is shown.
        loop->asyncAfter(std::chrono::milliseconds(1500), [hasAppeared] { hasAppeared.set(false); });
      }
      if (onSubmit) onSubmit();
    };
    auto recordAnswer = [message, services, elementIndex](const foundation::Json& properties) {
      const models::Survey survey = surveyOf(message);
      logSurveyAnswer(survey, properties, services.logEvent);
      if (static_cast<std::size_t>(elementIndex.get()) + 1 < models::surveyQuestions(survey).size()) {
        elementIndex.set(elementIndex.get() + 1);
      } else if (services.hub) {
        services.hub.didSendSurveyResults->send(survey);
      }
    };

    ui::Node content = EmptyNode();
    if (didSubmit.get()) {
      content = HStack({.spacing = 12},
                       {ImageNode(ui::Image::systemNamed("checkmark.circle", 24))
                            .resizable()
                            .aspectRatio(1)
                            .frame(24, std::nullopt)
                            .foregroundColor(ui::Color::system(ui::SystemColor::secondaryLabel)),
                        VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 4},
                               {Text("Thanks for your feedback")
                                    .font(ui::Font::preferred(ui::TextStyle::subheadline).withWeight(ui::FontWeight::medium))}),
                        Spacer(0)})
                    .padding(4);
    } else if (const std::optional<models::SurveyQuestion> question = surveyQuestionAt(message, elementIndex.get())) {
      if (question->kind == models::SurveyQuestionKind::textBox) {
        auto hub = services.hub;
        std::optional<models::Survey> survey = message.survey;
        content = HStack({.spacing = 0},
                         {Text(surveyTextBoxPrompt(*question))
                              .font(ui::Font::systemFont(15, ui::FontWeight::bold))
                              .multilineTextAlignment(ui::TextAlignment::left)
                              .fixedSize(false, true)
                              .layoutPriority(1)
                              .maxWidth(1e300, ui::Alignment::leading()),
                          Button(pill(Text("Send Feedback")
                                          .font(ui::Font::systemFont(15, ui::FontWeight::semibold))
                                          .lineLimit(1)
                                          .fixedSize()
                                          .padding(ui::Edge::horizontal, 16)),
                                 [hub, survey] {
                                   if (hub) hub.showReportIssue->send({std::nullopt, survey});
                                 })
                              .buttonStyle(appui::ScaleButtonStyle())});
      } else {
        const bool thumbs = question->kind == models::SurveyQuestionKind::thumbs;
        const std::string type = thumbs ? "thumbs" : "likert";
        const std::string& id = question->id;
        const auto& choices = question->choices;
        std::vector<ui::Node> buttons;
        for (const auto& choice : choices) {
          ui::Node label = thumbs ? ImageNode(ui::Image::systemNamed(choice.label == "thumbs_up" ? "hand.thumbsup"
                                                                                                  : "hand.thumbsdown"))
                                        .fontWeight(ui::FontWeight::bold)
                                  : Text(choice.label);
          buttons.push_back(Button(pill(label.maxWidth()),
                                   [recordAnswer, type, id, choices, tapped = choice.valueID] {
                                     recordAnswer(choiceAnswerProperties(type, id, choices, tapped));
                                   })
                                .buttonStyle(appui::ScaleButtonStyle())
                                .id(choice.valueID));
        }
        content = VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 16},
                         {Text(message.survey ? models::surveyTitle(*message.survey) : std::string())
                              .font(ui::Font::preferred(ui::TextStyle::headline))
                              .multilineTextAlignment(ui::TextAlignment::center)
                              .maxWidth(),
                          HStack({.spacing = 8}, std::move(buttons))});
      }
    }

    const bool shown = hasAppeared.get();
    ui::Node card = VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 0}, {std::move(content)})
                        .padding(12)
                        .maxWidth(1e300, ui::Alignment::topLeading())
                        .background(RoundedRectangle(24, true).stroke(adaptiveInk().opacity(0.09), 2))
                        .opacity(shown ? 1 : 0)
                        .scaleEffect(shown ? 1 : 0.95)
                        .blur(shown ? 0 : 10)
                        .animation(ui::Animation::spring(0.3, 0.8), didSubmit.get())
                        .animation(ui::Animation::spring(0.3, 0.8), shown)
                        .onAppear([hasAppeared] { hasAppeared.set(true); });
    // No spacer under the card: the cell measures its host with an open
    // height, which a spacer would fill.
    ui::Node body = VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 0}, {std::move(card)})
                        .padding(ui::Edge::bottom, 8);
    if (auto* completed = services.hub.didSendSurveyResults) {
      body = body.onReceive([completed, surveyCompleted] {
        auto subscription = std::make_shared<runtime::Cancellable>(
            completed->sink([surveyCompleted](const models::Survey&) { surveyCompleted(); }));
        return [subscription] { subscription->cancel(); };
      });
    }
    return body;
  });
}

}  // namespace zorb::conversation

#include "app/conversation/reasoning/report_issue_sheet.h"

#include "app/conversation/reasoning/reasoning_colors.h"
#include "app/ui/button_view.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::conversation {

using namespace ui::nodes;
using State = ReportIssueSheetModel::ReportState;
using Category = ReportIssueSheetModel::Category;

namespace {

using ui::hierarchical::primary;
ui::Color background() { return ui::Color::system(ui::SystemColor::systemBackground); }

ui::Node categoryList(const std::shared_ptr<ReportIssueSheetModel>& model) {
  std::vector<ui::Node> rows;
  const auto& all = ReportIssueSheetModel::allCategories();
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Category category = all[i];
    const bool selected = model->selectedCategory.value() == category;
    rows.push_back(appui::ButtonView([model, category] { model->selectedCategory.send(category); },
                                     [category, selected](bool pressed) {
                                       std::vector<ui::Node> line = {
                                           Text(ReportIssueSheetModel::displayName(category))
                                               .maxWidth(1e300, ui::Alignment::leading())};
                                       if (selected) line.push_back(ImageNode(ui::Image::systemNamed("checkmark", 15)));
                                       return HStack(std::move(line))
                                           .foregroundColor(primary())
                                           .padding(ui::Edge::horizontal, 16)
                                           .padding(ui::Edge::vertical, 10)
                                           .background(adaptiveInk().opacity(pressed ? 0.09 : 0));
                                     })
                       .id(ReportIssueSheetModel::rawValue(category)));
    if (i + 1 < all.size()) rows.push_back(Divider().padding(ui::Edge::horizontal, 12));
  }
  return VStack({.spacing = 0}, std::move(rows))
      .background(RoundedRectangle(16, true).fill(adaptiveInk().opacity(0.06)));
}

ui::Node submitButton(const std::shared_ptr<ReportIssueSheetModel>& model, bool atBottom) {
  const State state = model->state.value();
  const bool can = model->canSubmit();
  return appui::ButtonView([model] { model->submit(); },
                           [state, atBottom](bool pressed) {
                             ui::Node overlay = EmptyNode();
                             if (state == State::processing) overlay = ProgressView().tint(background());
                             if (state == State::sent) {
                               overlay = ImageNode(ui::Image::systemNamed("checkmark", 15))
                                             .foregroundColor(background())
                                             .accessibilityIdentifier("reportIssue.sent");
                             }
                             ui::Node label = Text("Submit")
                                                  .opacity(state == State::start ? 1 : 0)
                                                  .overlay(std::move(overlay))
                                                  .foregroundColor(background())
                                                  .fontWeight(atBottom ? ui::FontWeight::medium : ui::FontWeight::bold)
                                                  .padding(ui::Edge::horizontal, 16)
                                                  .padding(ui::Edge::vertical, atBottom ? 14 : 10);
                             if (atBottom) label = label.maxWidth();
                             return label.background(RoundedRectangle(atBottom ? 16 : 32, true).fill(primary()))
                                 .opacity(pressed ? 0.5 : 1)
                                 .scaleEffect(pressed ? 0.98 : 1);
                           })
      .opacity(can ? 1 : 0.7)
      .accessibilityIdentifier("reportIssue.submit")
      .id("submit");
}

}  // namespace

ui::Node ReportIssueSheet(std::shared_ptr<ReportIssueSheetModel> model, std::function<void()> close) {
  return Component([model, close](ui::BuildContext& context) -> ui::Node {
    auto version = context.state<int>(0);
    const auto& options = model->options;
    std::vector<ui::Node> content;
    if (options.showCategories) content.push_back(categoryList(model));
    ui::Binding<std::string> text([model] { return model->text.value(); },
                                  [model](std::string value) { model->text.send(std::move(value)); });
    content.push_back(TextField(options.placeholder, text, true)
                          .lineLimit(8)
                          .frame(std::nullopt, std::nullopt, std::nullopt, options.message ? 4 * 22.0 : 8 * 22.0,
                                 std::nullopt, 8 * 22.0, ui::Alignment::topLeading())
                          .disabled(model->state.value() != State::start)
                          .padding(ui::Edge::horizontal, 16)
                          .padding(ui::Edge::vertical, 14)
                          .background(RoundedRectangle(16, true).fill(adaptiveInk().opacity(0.06)))
                          .accessibilityIdentifier("reportIssue.text")
                          .id("text"));
    if (const auto& error = model->errorMessage.value()) {
      content.push_back(Text(*error)
                            .font(ui::Font::preferred(ui::TextStyle::footnote))
                            .foregroundColor(ui::Color::system(ui::SystemColor::systemRed))
                            .accessibilityIdentifier("reportIssue.error")
                            .id("error"));
    }
    if (options.submitAtBottom) content.push_back(submitButton(model, true));

    ui::Node bar = ZStack({Text(options.title).font(ui::Font::preferred(ui::TextStyle::headline)),
                           HStack({Button(ImageNode(ui::Image::systemNamed("xmark", 15)).foregroundColor(primary()),
                                          [close] {
                                            if (close) close();
                                          }),
                                   Spacer(),
                                   options.submitAtBottom ? EmptyNode() : submitButton(model, false)})})
                       .padding(ui::Edge::horizontal, 16)
                       .frame(std::nullopt, 52);
    return VStack({.spacing = 0},
                  {std::move(bar),
                   ScrollView(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 16}, std::move(content))
                                  .padding())})
        .background(background())
        .onReceive([model, version] {
          auto bump = [version](const auto&) { version.set(version.get() + 1); };
          auto subs = std::make_shared<runtime::CancellableSet>();
          subs->push_back(model->state.dropFirst().sink(bump));
          subs->push_back(model->selectedCategory.dropFirst().sink(bump));
          subs->push_back(model->errorMessage.dropFirst().sink(bump));
          subs->push_back(model->text.dropFirst().sink(bump));
          return [subs] { subs->clear(); };
        });
  });
}

}  // namespace zorb::conversation

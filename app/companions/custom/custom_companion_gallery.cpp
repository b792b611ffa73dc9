/*
 * Builds fixed screens from made-up companions and lists them as named samples. The two row
 * screens go through rowScreen, which sets the row under a headline; the two editor screens go
 * through editor, which gives the sheet local state in place of a host. No store is involved, so
 * an edit made here lasts only as long as the screen's state.
 */
#include <vector>

#include "app/companions/custom/custom_companion_gallery.h"

#include "app/companions/custom/custom_companion_sheet.h"
#include "app/companions/custom/custom_companions_view.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::companions {

using namespace ui::nodes;

namespace {

// `chosen` is the id of the selected record, not its position: "B" picks the Coach, and nullopt
// selects none.
ui::Node rowScreen(const std::vector<CustomAvatarSystemPrompt>& records, std::optional<std::string> chosen) {
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 12},
                {Text("Custom Companions").font(ui::Font::preferred(ui::TextStyle::headline)).padding(ui::Edge::horizontal, 16),
                 CustomCompanionsRow("Mirel", records, chosen, 16, {}), Spacer()})
      .padding(ui::Edge::top, 24);
}

// The arguments are copied into the component and only seed its state; after that the sheet's
// bindings read and write the state, so the fields can be edited.
ui::Node editor(std::string title, std::string prompt, std::vector<std::string> greetings, bool replace,
                bool editing) {
  return Component([=](ui::BuildContext& ctx) {
    auto t = ctx.state<std::string>(title);
    auto p = ctx.state<std::string>(prompt);
    auto g = ctx.state<std::vector<std::string>>(greetings);
    auto r = ctx.state<bool>(replace);
    CustomCompanionSheetValues values{.originalCompanionName = "Mirel",
                                      .title = t.binding(),
                                      .prompt = p.binding(),
                                      .greetings = g.binding(),
                                      .shouldReplaceSystemPrompt = r.binding()};
    // The sheet adds its Delete row only for a non-empty onDelete, so a lambda that does nothing
    // is enough to show it. onSave and onDismiss stay unset, which the sheet's actions allow for.
    if (editing) values.onDelete = [] {};
    // A sheet in the look of the screen it is presented over.
    return CustomCompanionSheet(values).background(
        ColorNode(ui::Color::system(ui::SystemColor::systemBackground)).ignoresSafeArea());
  });
}

}  // namespace

ui::Node customCompanionRowEmptyGalleryScreen() { return rowScreen({}, std::nullopt); }

ui::Node customCompanionRowFullGalleryScreen() {
  return rowScreen({{1, "A", "Captain", "Talk like a pirate", {"Ahoy!"}, true},
                    {1, "B", "Coach", "Cheer me on", {}, false},
                    {1, "C", "Poet", "Answer in rhyme", {"Well met"}, false}},
                   "B");
}

// Empty instructions give the disabled Save and the placeholder; with the switch off, the wording
// names Mirel.
ui::Node customCompanionEditorNewGalleryScreen() { return editor("", "", {}, false, false); }

// With the switch on, the wording says "me" and Save needs the name too; both texts are filled, so
// it is enabled.
ui::Node customCompanionEditorEditingGalleryScreen() {
  return editor("Captain", "Talk like a pirate and call me matey.", {"Ahoy!", "Arr, you're back"}, true, true);
}

std::vector<ui::SampleScreen> customCompanionSampleScreens() {
  return {
      {"companion-custom-row-empty", companions::customCompanionRowEmptyGalleryScreen,
       "the custom companions' row with none: nothing of the assembled app presents the custom companion views"},
      {"companion-custom-row-full", companions::customCompanionRowFullGalleryScreen,
       "three custom companions, the second chosen: nothing of the assembled app presents the custom companion views"},
      {"companion-custom-editor-new", companions::customCompanionEditorNewGalleryScreen,
       "the custom companion editor for a new companion: nothing of the assembled app presents it"},
      {"companion-custom-editor-editing", companions::customCompanionEditorEditingGalleryScreen,
       "the custom companion editor on an existing one: nothing of the assembled app presents it"},
  };
}

}  // namespace zorb::companions

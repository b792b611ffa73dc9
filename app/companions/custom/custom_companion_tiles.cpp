/*
 * Builds the two tiles that open the companion editor and keeps the values being edited in
 * component state. A tap sets the sheet's open flag through Working::open; withEditor binds that
 * flag and the values to the sheet, whose onDismiss clears the flag and tells the host. Edits stay
 * in the working state until Save passes them to the callback. The tiles differ in when they
 * refresh that state: the add tile empties it after a save, the existing companion's tile fills it
 * before opening.
 */
#include "app/companions/custom/custom_companion_tiles.h"

#include "app/ui/background_highlight_view.h"
#include "app/ui/button_view.h"
#include "app/ui/stroke_border.h"
#include "app/voice/personalities/personality_view_template.h"
#include "platform/ui/core/image.h"
#include "platform/ui/declarative/color_scheme_override.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::companions {

using namespace ui::nodes;

namespace {

// The editor's working values, kept by a tile for as long as it is shown.
struct Working {
  // These are handles to the component's state, so the copies of Working captured by callbacks act
  // on the same values, and const methods can set them.
  ui::State<std::string> title;
  ui::State<std::string> prompt;
  ui::State<std::vector<std::string>> greetings;
  ui::State<bool> replace;
  ui::State<bool> sheetOpened;

  static Working in(ui::BuildContext& ctx) {
    return {ctx.state<std::string>(""), ctx.state<std::string>(""), ctx.state<std::vector<std::string>>({}),
            ctx.state<bool>(false), ctx.state<bool>(false)};
  }
  // Leaves sheetOpened alone; closing is the job of onDismiss, which the sheet calls after onSave.
  void reset() const {
    title.set("");
    prompt.set("");
    greetings.set({});
    replace.set(false);
  }
  // The callback may be empty. It runs after the flag is set, just as the closing call runs after
  // the flag is cleared.
  void open(const std::function<void(bool)>& isPresentedChanged) const {
    sheetOpened.set(true);
    if (isPresentedChanged) isPresentedChanged(true);
  }
};

// The editor sheet over `tile`, wired to the working values.
ui::Node withEditor(ui::Node tile, const Working& w, const std::string& originalCompanionName,
                    CustomCompanionSave onSave, std::function<void()> onDelete,
                    std::function<void(bool)> isPresentedChanged) {
  CustomCompanionSheetValues values{.innerSpacing = 12,
                                    .originalCompanionName = originalCompanionName,
                                    .title = w.title.binding(),
                                    .prompt = w.prompt.binding(),
                                    .greetings = w.greetings.binding(),
                                    .shouldReplaceSystemPrompt = w.replace.binding(),
                                    .onSave = std::move(onSave),
                                    .onDelete = std::move(onDelete),
                                    .onDismiss = [w, isPresentedChanged] {
                                      // Cancel, Save and Delete each end in onDismiss, so this one
                                      // place closes the sheet for all three.
                                      w.sheetOpened.set(false);
                                      if (isPresentedChanged) isPresentedChanged(false);
                                    }};
  // The dark style wraps the sheet's content only and leaves the tile in its surrounding style.
  // The pair lists the two sheet heights, half and full.
  return tile.sheet(
      w.sheetOpened.binding(),
      [values] { return ColorSchemeOverride(ui::UserInterfaceStyle::dark, CustomCompanionSheet(values)); },
      {0.5, 1.0});
}

// `lightning` carries a companion's replace setting; the "Custom" tile passes false.
voice::PersonalityTile tileOf(std::string icon, std::string title, bool lightning, bool selected,
                              std::function<void()> action) {
  voice::PersonalityTile tile;
  tile.icon = std::move(icon);
  tile.title = std::move(title);
  tile.showLightningIcon = lightning;
  tile.selected = selected;
  tile.action = std::move(action);
  return tile;  // the metrics' defaults are the row's: 5, 6, 16, 10, 1.5, 100, 150, 30
}

}  // namespace

ui::Node AddCustomCompanionView(const std::string& originalCompanionName, CustomCompanionTileCallbacks callbacks) {
  return Component([originalCompanionName, callbacks](ui::BuildContext& ctx) {
    const Working w = Working::in(ctx);
    auto changed = callbacks.isPresentedChanged;
    ui::Node tile = voice::PersonalityViewTemplate(tileOf("plus", "Custom", false, false, [w, changed] { w.open(changed); }))
                        .accessibilityIdentifier("customTile-add");
    auto save = callbacks.save;
    return withEditor(
        std::move(tile), w, originalCompanionName,
        [w, save](const std::string& name, const std::string& prompt, const std::vector<std::string>& greetings,
                  bool replace) {
          // The save callback gets the values before they are wiped. The reset runs even without a
          // callback; otherwise the next opening would still show the companion just entered,
          // because the state lasts as long as the tile. The nullptr below is an empty onDelete,
          // so the sheet has no Delete row.
          if (save) save(name, prompt, greetings, replace);
          w.reset();
        },
        nullptr, changed);
  });
}

// The record is copied into the component, so the caller's reference need not outlive this call.
// The tile's tap runs `tapped`; opening the editor is left to the badge.
ui::Node CustomCompanionView(const std::string& originalCompanionName, const CustomAvatarSystemPrompt& record,
                             bool selected, std::function<void()> tapped, CustomCompanionTileCallbacks callbacks) {
  return Component([originalCompanionName, record, selected, tapped, callbacks](ui::BuildContext& ctx) {
    const Working w = Working::in(ctx);
    auto changed = callbacks.isPresentedChanged;
    const ui::ShapeSpec circle{ui::ShapeKind::circle};
    // The 24 by 24 frame and the offset below belong together: half the badge, 12, would put its
    // centre on the corner, and taking off 6 leaves an offset of 6 each way. A new badge size
    // needs a new 12.
    ui::Node badge =
        Button(ImageNode(ui::Image::systemNamed("pencil", 12))
                   .font(ui::Font::preferred(ui::TextStyle::caption1))
                   .frame(24, 24)
                   .background(appui::BackgroundHighlightView(0.5, 0.1).clipShape(circle))
                   .overlay(appui::StrokeBorder::standard(circle)),
               [w, record, changed] {
                 // The values are loaded before the sheet opens, so it starts from the record and
                 // drops edits left from an earlier opening. The record itself is not touched by
                 // editing; a change reaches the host only through `save`.
                 w.title.set(record.name);
                 w.prompt.set(record.systemPrompt);
                 w.greetings.set(record.greetings);
                 w.replace.set(record.shouldReplaceSystemPrompt);
                 w.open(changed);
               })
            .buttonStyle(appui::PlainButtonStyle())
            .accessibilityIdentifier("editBadge-" + record.id);
    // The badge's centre sits on the tile's bottom-trailing corner, then
    // 6 points in towards the leading edge and 6 up.
    ui::Node tile = voice::PersonalityViewTemplate(
                        tileOf("person.circle", record.name, record.shouldReplaceSystemPrompt, selected, tapped))
                        .overlay(std::move(badge).offset(12 - 6, 12 - 6), ui::Alignment::bottomTrailing())
                        .accessibilityIdentifier("customTile-" + record.id);
    // The lambda makes onDelete non-empty even when `deleted` is empty, so the Delete row is shown
    // for an existing companion in either case. Neither `save` nor `deleted` receives the record's
    // id, so the caller must supply callbacks that already know their companion.
    auto deleted = callbacks.deleted;
    return withEditor(std::move(tile), w, originalCompanionName, callbacks.save,
                      [deleted] {
                        if (deleted) deleted();
                      },
                      changed);
  });
}

}  // namespace zorb::companions

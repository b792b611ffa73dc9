/*
 * Draws the tile that creates a personality, the tile that selects or edits a stored one, and the
 * sheet both of them open. Each tile keeps its own TileModel in component state; the model's
 * editor holds the draft texts, and the sheet reads and writes them through bindings. A tile must
 * prepare its editor before it presents the sheet. Save and Cancel call the editor and then
 * dismiss, while Delete closes the sheet from its own handler. Without a user manager there is no
 * editor, and the tiles still draw.
 */
#include "app/voice/screen/custom_personality_tiles.h"

#include "app/chat/user/user_manager.h"
#include "app/ui/background_highlight_view.h"
#include "app/ui/button_view.h"
#include "app/ui/customize_zorb_text_view.h"
#include "app/ui/stroke_border.h"
#include "app/ui/view_utilities.h"
#include "app/voice/personalities/custom_personality_editor.h"
#include "app/voice/personalities/personality_view_template.h"
#include "app/voice/screen/voice_mode_text_input_view.h"
#include "platform/foundation/uuid.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::voice {

using namespace ui::nodes;

namespace {

// Shared by the clip and the border in styledField, so that the stroke follows the clipped edge.
const ui::ShapeSpec kFieldShape{ui::ShapeKind::roundedRectangle, 12, true};

ui::Color primary() { return ui::Color::system(ui::SystemColor::label); }

// Spaces and tabs alone do not count as text: "  " gives false and " a" gives true. The sheet uses
// this to decide whether Save is enabled.
bool hasText(const std::string& text) { return text.find_first_not_of(" \t") != std::string::npos; }

// The border lies over the field, so its hit testing is turned off; otherwise it could take the
// taps meant for the field.
ui::Node styledField(ui::Node field) {
  return field.font(ui::Font::preferred(ui::TextStyle::body))
      .padding(ui::Edge::vertical, 12)
      .padding(ui::Edge::horizontal, 8)
      .clipShape(kFieldShape)
      .overlay(appui::StrokeBorder::standard(kFieldShape).allowsHitTesting(false));
}

// A tile's stored list and editor; the editor's three texts are the tile's.
struct TileModel {
  // The editor is built on a reference to this list. Members are destroyed in reverse order, so
  // declaring the list first keeps it alive until the editor is gone.
  std::unique_ptr<CustomVoicePersonalities> list;
  std::unique_ptr<CustomPersonalityEditor> editor;
};

// Never returns null: without a user manager the model comes back with neither list nor editor.
// The tiles therefore create it once, not on every build, and test m->editor before each use.
std::shared_ptr<TileModel> makeTileModel(const VoiceScreenEnvironment& env) {
  auto m = std::make_shared<TileModel>();
  if (!env.user.userManager) return m;
  auto log = env.log;
  m->list = std::make_unique<CustomVoicePersonalities>(env.user.userManager->settings().store(),
                                                       [log](std::string_view line, telemetry::LogLevel level) {
                                                         if (log) log(line, level);
                                                       });
  CustomPersonalityEditor::Services services;
  services.logEvent = env.logEvent;
  services.log = log;
  // The environment's id source wins when it is set; otherwise ids are random UUID strings.
  services.newUUID = env.user.newUUID ? env.user.newUUID : [] { return foundation::Uuid::random().uuidString(); };
  m->editor = std::make_unique<CustomPersonalityEditor>(*m->list, std::move(services));
  return m;
}

// A binding to one of the editor's texts.
ui::Binding<std::string> editorText(std::shared_ptr<TileModel> m, std::string CustomPersonalityEditor::*text) {
  // The text is looked up through the model on each read, so the binding follows whatever the
  // editor holds at that moment, and the shared pointer keeps the model alive as long as the
  // binding. With no editor, reads give an empty string and writes are dropped.
  return ui::Binding<std::string>([m, text] { return m->editor ? (*m->editor).*text : std::string(); },
                                  [m, text](std::string v) {
                                    if (m->editor) (*m->editor).*text = std::move(v);
                                  });
}

// The tile's sheet flag, reporting each change.
ui::Binding<bool> presentedBinding(ui::State<bool> isPresented, std::function<void(bool)> changed) {
  return ui::Binding<bool>([isPresented] { return isPresented.get(); },
                           [isPresented, changed](bool v) {
                             // Setting the value already held returns early, so the callback hears
                             // changes only: setting true twice reports true once.
                             if (isPresented.get() == v) return;
                             isPresented.set(v);
                             if (changed) changed(v);
                           });
}

}  // namespace

// Works only through the bindings and callbacks it is given and knows nothing of the editor behind
// them. The caller decides the variant: newPersonality puts the focus in the name field at the
// start, and a set onDelete adds the Delete button.
ui::Node CustomPersonalitySheetView(CustomPersonalitySheetValues given) {
  return Component([given](ui::BuildContext& ctx) {
    // Each edit re-evaluates the sheet so that Save follows the fields.
    const auto revision = ctx.state<int>(0);
    auto touching = [revision](ui::Binding<std::string> b) {
      return ui::Binding<std::string>([b] { return b.get(); },
                                      [b, revision](std::string v) {
                                        // The text is written before the revision is raised, so
                                        // the build that the new revision causes already reads the
                                        // new text.
                                        b.set(std::move(v));
                                        revision.set(revision.get() + 1);
                                      });
    };
    // A copy whose three texts go through the counting wrappers. The fields below must use these
    // and not the ones in given, or typing would not refresh canSave.
    CustomPersonalitySheetValues values = given;
    values.title = touching(given.title);
    values.voiceStyle = touching(given.voiceStyle);
    values.prompt = touching(given.prompt);
    const auto titleFocused = ctx.state<bool>(false);
    const auto styleFocused = ctx.state<bool>(false);
    const double spacing = appui::scaledMetric(ctx, values.spacing);
    const double inner = appui::scaledMetric(ctx, values.innerSpacing);
    // Worked out anew on each build from the current texts. With the name "Bard", the style "calm"
    // and instructions of two spaces it is false, and Save turns grey and is disabled.
    const bool canSave = hasText(values.title.get()) && hasText(values.voiceStyle.get()) && hasText(values.prompt.get());

    ui::Node bar = HStack({Button(Text("Cancel").foregroundColor(primary()),
                                  [values] {
                                    // The caller's handler runs before the dismissal, so the
                                    // editor has dealt with the draft by the time the sheet starts
                                    // to close. Save below keeps the same order.
                                    if (values.onCancel) values.onCancel();
                                    if (values.dismiss) values.dismiss();
                                  })
                               .buttonStyle(appui::PlainButtonStyle())
                               .accessibilityIdentifier("personalitySheet.cancel"),
                           Spacer(),
                           Button(Text("Save").foregroundColor(canSave ? primary() : ui::Color::system(ui::SystemColor::systemGray)),
                                  [values] {
                                    if (values.onSave) values.onSave();
                                    if (values.dismiss) values.dismiss();
                                  })
                               .buttonStyle(appui::PlainButtonStyle())
                               .disabled(!canSave)
                               .accessibilityIdentifier("personalitySheet.save")})
                       .padding(ui::Edge::horizontal, 16)
                       .frame(std::nullopt, 44);

    std::vector<ui::Node> sections;
    // Plain bindings over the two focus states, so that a field can both read and change its own
    // focus. The instructions editor has none and is told not to take the focus at first.
    ui::Binding<bool> focus([titleFocused] { return titleFocused.get(); }, [titleFocused](bool v) { titleFocused.set(v); });
    ui::Binding<bool> styleFocus([styleFocused] { return styleFocused.get(); }, [styleFocused](bool v) { styleFocused.set(v); });
    sections.push_back(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = inner},
                              {Text("Name"),
                               styledField(VoiceTextField("Storyteller", values.title, focus, [focus] { focus.set(false); }, 1))})
                           .id("nameSection")
                           .accessibilityIdentifier("personalitySheet.nameSection"));
    sections.push_back(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = inner},
                              {Text("Voice style"),
                               styledField(VoiceTextField("You have a calm and beautiful voice", values.voiceStyle, styleFocus,
                                                          [styleFocus] { styleFocus.set(false); }, 1))})
                           .id("voiceStyleSection")
                           .accessibilityIdentifier("personalitySheet.voiceStyleSection"));
    sections.push_back(
        VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = inner},
               {Text(values.question).maxWidth(1e300, ui::Alignment::leading()),
                appui::CustomizeZorbTextView(
                    {.text = values.prompt,
                     .maxCharacterLimit = 1500,
                     .shouldFocusInitially = false,
                     .placeholder = "You\u2019re a master storyteller that creates long and incredibly detailed, captivating stories."})
                    .frame(std::nullopt, 200)})
            .id("instructionsSection")
            .accessibilityIdentifier("personalitySheet.instructionsSection"));
    // Without a handler the button is left out altogether. Its action calls only onDelete and not
    // dismiss, so the handler has to close the sheet itself.
    if (values.onDelete) {
      const ui::ShapeSpec shape{ui::ShapeKind::roundedRectangle, 12, true};
      sections.push_back(appui::ButtonView([values] { values.onDelete(); },
                                           [shape](bool pressed) {
                                             return Text("Delete")
                                                 .foregroundColor(ui::Color::system(ui::SystemColor::systemRed))
                                                 .padding(ui::Edge::horizontal, 16)
                                                 .padding(ui::Edge::vertical, 14)
                                                 .maxWidth()
                                                 .background(ShapeNode(shape).fill(ui::Color::system(ui::SystemColor::systemRed).opacity(0.1)))
                                                 .opacity(pressed ? 0.5 : 1)
                                                 .scaleEffect(pressed ? 0.98 : 1);
                                           },
                                           {.downDuration = 0.1, .upDuration = 0.5})
                             .id("deleteButton")
                             .accessibilityIdentifier("personalitySheet.delete"));
    }
    ui::Node content = ScrollView(ui::ScrollAxis::vertical,
                                  VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = spacing}, std::move(sections)).padding(),
                                  true);
    // Copied into a local so that the appear handler captures one flag and not the whole set of
    // values. A stored personality opens with no field focused.
    const bool focusName = values.newPersonality;
    return VStack({.spacing = 0}, {bar, content})
        .onAppear([titleFocused, focusName] {
          if (focusName) titleFocused.set(true);
        })
        .onDisappear([titleFocused, styleFocused] {
          // Both flags are cleared whichever way the sheet goes away, so neither field is left
          // marked as focused.
          titleFocused.set(false);
          styleFocused.set(false);
        })
        .accessibilityIdentifier("personalitySheet");
  });
}

// The tile that starts a new personality. Its draft lives in this tile's own model, apart from
// those of the stored tiles, though all of them work on the store of the same user settings.
ui::Node CustomPersonalityView(std::shared_ptr<VoiceScreenEnvironment> env, std::function<void(bool)> isPresentedChanged) {
  return Component([env, isPresentedChanged](ui::BuildContext& ctx) {
    auto model = ctx.state<std::shared_ptr<TileModel>>(nullptr);
    // Made on the first build and kept in state, so later builds find the same editor and a
    // half-typed draft survives them.
    if (!model.get()) model.set(makeTileModel(*env));
    std::shared_ptr<TileModel> m = model.get();
    ui::Binding<bool> presented = presentedBinding(ctx.state<bool>(false), isPresentedChanged);
    auto open = [m, presented] {
      // The editor hears of the tap before the sheet is presented, because the sheet shows
      // whatever texts the editor then holds. With no editor the sheet still opens, but typed text
      // is dropped and Save stays disabled.
      if (m->editor) m->editor->customTileTapped();
      presented.set(true);
    };
    PersonalityTile tile;
    tile.icon = "plus";
    tile.title = "Custom";
    tile.overrideForegroundOpacity = 1.0;
    tile.action = open;
    return PersonalityViewTemplate(tile)
        .accessibilityIdentifier("personality.custom")
        .sheet(presented, [m, presented] {
          CustomPersonalitySheetValues v;
          v.newPersonality = true;
          v.title = editorText(m, &CustomPersonalityEditor::title);
          v.voiceStyle = editorText(m, &CustomPersonalityEditor::voiceStyle);
          v.prompt = editorText(m, &CustomPersonalityEditor::prompt);
          v.onSave = [m] {
            // No personality is passed, which marks the save as one for a new entry; the stored
            // tile passes the one being edited.
            if (m->editor) m->editor->save(std::nullopt);
          };
          v.onCancel = [m] {
            if (m->editor) m->editor->cancel();
          };
          v.dismiss = [presented] { presented.set(false); };
          return CustomPersonalitySheetView(std::move(v));
        });
  });
}

// The tile of a stored personality has two targets: the tile itself selects, and the pencil over
// its corner opens the sheet. The personality is captured by value, so the handlers work on the
// one this build was given.
ui::Node ZorbExistingCustomPersonalityView(std::shared_ptr<VoiceScreenEnvironment> env, models::VoicePersonality personality,
                                           bool selected, std::function<void()> tapped,
                                           std::function<void(bool)> isPresentedChanged, std::function<void()> deleted) {
  return Component([env, personality, selected, tapped, isPresentedChanged, deleted](ui::BuildContext& ctx) {
    auto model = ctx.state<std::shared_ptr<TileModel>>(nullptr);
    if (!model.get()) model.set(makeTileModel(*env));
    std::shared_ptr<TileModel> m = model.get();
    ui::Binding<bool> presented = presentedBinding(ctx.state<bool>(false), isPresentedChanged);
    PersonalityTile tile;
    tile.icon = personality.icon.value_or("circle");
    tile.title = personality.title;
    tile.showLightningIcon = personality.enableSearch.value_or(false);
    tile.show18Plus = personality.mature.value_or(false);
    tile.showKids = personality.kids.value_or(false);
    tile.selected = selected;
    tile.action = [m, selected, tapped] {
      // The editor is told whether the tile is already selected and decides by its result whether
      // the tap goes on to the caller. Without an editor, tapped is not called.
      if (m->editor && m->editor->storedTileTapped(selected) && tapped) tapped();
    };
    const ui::ShapeSpec circle{ui::ShapeKind::circle, 0, false};
    ui::Node pencil =
        Button(ImageNode(ui::Image::systemNamed("pencil"))
                   .font(ui::Font::preferred(ui::TextStyle::caption1))
                   .foregroundColor(primary())
                   .frame(24, 24)
                   .background(appui::BackgroundHighlightView(0.5, 0.1).clipShape(circle))
                   .overlay(appui::StrokeBorder::standard(circle)),
               [m, personality, presented] {
                 // The personality must reach the editor before the sheet is presented, since the
                 // sheet's fields read the editor's texts and not the personality.
                 if (m->editor) m->editor->openExisting(personality);
                 presented.set(true);
               })
            .buttonStyle(appui::PlainButtonStyle())
            .accessibilityIdentifier("personality.edit." + personality.id.value_or(""));
    return PersonalityViewTemplate(tile)
        .overlay(pencil.offset(6, 6), ui::Alignment::bottomTrailing())
        .accessibilityIdentifier("personality.customTile." + personality.id.value_or(""))
        .sheet(presented, [m, personality, presented, tapped, isPresentedChanged, deleted] {
          CustomPersonalitySheetValues v;
          v.newPersonality = false;
          v.title = editorText(m, &CustomPersonalityEditor::title);
          v.voiceStyle = editorText(m, &CustomPersonalityEditor::voiceStyle);
          v.prompt = editorText(m, &CustomPersonalityEditor::prompt);
          v.onSave = [m, personality, tapped] {
            // A save that returns true is passed on as a tap on the tile, so the caller handles it
            // like a selection; one that returns false leaves the caller uninformed, though the
            // sheet still closes.
            if (m->editor && m->editor->save(personality) && tapped) tapped();
          };
          v.onCancel = [m] {
            if (m->editor) m->editor->cancel();
          };
          v.onDelete = [m, personality, presented, isPresentedChanged, deleted] {
            if (isPresentedChanged) isPresentedChanged(false);
            presented.set(false);
            // Comes after the sheet has been told to close and before deleted, so the caller's
            // last callback runs once the editor has handled the removal.
            if (m->editor) m->editor->remove(personality);
            if (deleted) deleted();
          };
          v.dismiss = [presented] { presented.set(false); };
          return CustomPersonalitySheetView(std::move(v));
        });
  });
}

}  // namespace zorb::voice

/*
 * Builds the editor sheet and holds the rules behind it: what counts as blank, when Save is
 * allowed and what each button does. The host's bindings are wrapped so that a write from a field
 * first reaches the host and then bumps a local revision, which makes the sheet evaluate again and
 * derive its wording, rows and Save state afresh. The buttons hand the same wrapped values to the
 * cancel, save and delete functions, which call the host's actions and finish with onDismiss. Text
 * is trimmed only to decide whether Save is allowed.
 */
#include "app/companions/custom/custom_companion_sheet.h"

#include "app/ui/button_view.h"
#include "app/ui/stroke_border.h"
#include "platform/ui/core/image.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::companions {

using namespace ui::nodes;

namespace {

// The length of a space or tab at the front of `s`, 0 when none: the tab and
// the Unicode space separators in UTF-8.
std::size_t leadingBlank(std::string_view s) {
  // The size checks here and below guard the byte reads, so an empty or cut-off sequence counts as
  // no blank.
  if (s.empty()) return 0;
  // Plain char may be signed, in which case a byte such as 0xC2 would be negative and never equal
  // the constants below.
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  if (b(0) == ' ' || b(0) == '\t') return 1;
  if (s.size() >= 2 && b(0) == 0xC2 && b(1) == 0xA0) return 2;  // no-break space
  if (s.size() >= 3) {
    if (b(0) == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;                 // ogham space mark
    // The range stops at 0x8A, so the zero width space (0x8B) and the line separator (0xA8) are
    // not blanks.
    if (b(0) == 0xE2 && b(1) == 0x80 && (b(2) <= 0x8A || b(2) == 0xAF)) return 3;  // en quad .. hair, narrow nbsp
    if (b(0) == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;                 // medium mathematical space
    if (b(0) == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;                 // ideographic space
  }
  return 0;
}

// Tries the last one, two and three bytes and accepts a length only if the blank found there fills
// it exactly. For "a" followed by C2 A0, the single byte A0 is no blank, but the last two bytes
// match with length 2. For " a", the last two bytes start with a blank of length 1, not 2, so
// nothing is trimmed.
std::size_t trailingBlank(std::string_view s) {
  for (std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
    if (s.size() >= n && leadingBlank(s.substr(s.size() - n)) == n) return n;
  }
  return 0;
}

using ui::hierarchical::primary;

// Shared by the text fields, the switch row, the instructions editor and the Delete button, so a
// change here alters them together.
const ui::ShapeSpec kFieldShape{ui::ShapeKind::roundedRectangle, 12, true};

// A one-line field or editor over the stroked rounded rectangle.
ui::Node styledField(ui::Node field) {
  // The clip is applied before the border is added, so it cuts the field's content but not the
  // stroke.
  return field.font(ui::Font::preferred(ui::TextStyle::body))
      .padding(ui::Edge::vertical, 12)
      .padding(ui::Edge::horizontal, 8)
      .background(ui::Color::clear())
      .clipShape(kFieldShape)
      .background(ShapeNode(kFieldShape).fill(ui::Color::clear()).overlay(appui::StrokeBorder::standard(kFieldShape)));
}

// A borderless symbol button.
ui::Node symbolButton(const std::string& symbol, ui::Color colour, std::function<void()> action, const std::string& id) {
  // The rectangular content shape makes the icon's whole box take taps, including the gaps around
  // the glyph.
  ui::Node icon = ImageNode(ui::Image::systemNamed(symbol)).foregroundColor(colour);
  return Button(icon.contentShape({ui::ShapeKind::rectangle}), std::move(action))
      .buttonStyle(appui::PlainButtonStyle())
      .accessibilityIdentifier(id);
}

// A titled switch row (title, then the switch), padded as the voice
// settings' switch rows are.
ui::Node titledSwitch(const std::string& title, ui::Binding<bool> isOn) {
  // The toggle's own label is empty because the title is a separate text. The paddings are 16
  // inside the border and 20 - 16 = 4 outside it, so the switch ends 20 points from the row's
  // outer edge.
  return HStack({Text(title).fontWeight(ui::FontWeight::medium).padding(ui::Edge::horizontal, 10).padding(
                     ui::Edge::vertical, 6),
                 Spacer(), Toggle("", isOn).fixedSize().accessibilityIdentifier("replaceSwitch")})
      .padding(ui::Edge::horizontal, 16)
      .padding(ui::Edge::vertical, 12)
      .background(ShapeNode(kFieldShape).fill(ui::Color::clear()).overlay(appui::StrokeBorder::standard(kFieldShape)))
      .padding(ui::Edge::horizontal, 20 - 16);
}

// Presents one element of the list as a binding of its own. A write copies the list, changes that
// element and sets the whole list, so it passes through the list binding's setter and whatever
// that setter triggers. A field may still hold an index whose greeting has been removed: reading
// it then gives an empty string and writing it is dropped, so no element is revived.
ui::Binding<std::string> greetingAt(const ui::Binding<std::vector<std::string>>& greetings, std::size_t index) {
  return ui::Binding<std::string>(
      [greetings, index] {
        auto list = greetings.get();
        return index < list.size() ? list[index] : std::string();
      },
      [greetings, index](std::string text) {
        auto list = greetings.get();
        if (index >= list.size()) return;
        list[index] = std::move(text);
        greetings.set(std::move(list));
      });
}

}  // namespace

// The result is a view into the caller's text and must not outlive it. Each pass removes at least
// one byte, so the loops end, and text made only of blanks comes out empty. A line break stops the
// trimming: " \n " becomes "\n", which is not empty.
std::string_view trimSpacesAndTabs(std::string_view text) {
  while (std::size_t n = leadingBlank(text)) text.remove_prefix(n);
  while (std::size_t n = trailingBlank(text)) text.remove_suffix(n);
  return text;
}

// Instructions are needed in both modes, the name only when replacing. With an empty name and the
// instructions "Be kind", the result is true with the switch off and false with it on.
bool customCompanionCanSave(std::string_view title, std::string_view prompt, bool shouldReplaceSystemPrompt) {
  if (shouldReplaceSystemPrompt && trimSpacesAndTabs(title).empty()) return false;
  return !trimSpacesAndTabs(prompt).empty();
}

std::string customCompanionSubject(const std::string& originalCompanionName, bool shouldReplaceSystemPrompt) {
  return shouldReplaceSystemPrompt ? "me" : originalCompanionName;
}

// The texts are cleared before onDismiss, so the host finds them empty when it hears of the
// dismissal.
void cancelCustomCompanionSheet(const CustomCompanionSheetValues& values) {
  values.title.set("");
  values.prompt.set("");
  if (values.onDismiss) values.onDismiss();
}

// Does not test customCompanionCanSave itself; the sheet keeps invalid input out by disabling the
// button, and another caller has to check first. onSave runs before onDismiss, so the host
// receives the values while the sheet is still presented.
void saveCustomCompanionSheet(const CustomCompanionSheetValues& values) {
  if (values.onSave) {
    values.onSave(values.title.get(), values.prompt.get(), values.greetings.get(),
                  values.shouldReplaceSystemPrompt.get());
  }
  if (values.onDismiss) values.onDismiss();
}

// onDelete carries no id or values, and the texts are already cleared when it runs, so the host
// must know by itself which companion is meant.
void deleteCustomCompanionSheet(const CustomCompanionSheetValues& values) {
  values.title.set("");
  values.prompt.set("");
  if (values.onDelete) values.onDelete();
  if (values.onDismiss) values.onDismiss();
}

// `binding` that also re-evaluates the sheet on each write, so that what the
// sheet derives (Save, the subject, the placeholder, the greeting rows)
// follows the edit even when the host's values are not observed here.
template <class T>
ui::Binding<T> touching(ui::Binding<T> binding, ui::State<int> revision) {
  return ui::Binding<T>([binding] { return binding.get(); },
                        [binding, revision](T value) {
                          // The value is stored before the revision changes, so the evaluation
                          // that the revision causes reads the new value.
                          binding.set(std::move(value));
                          revision.set(revision.get() + 1);
                        });
}

ui::Node CustomCompanionSheet(CustomCompanionSheetValues given) {
  return Component([given](ui::BuildContext& ctx) {
    ui::Window* window = ctx.window();
    const auto revision = ctx.state<int>(0);
    // From here on the wrapped bindings are used, by the fields and by the button actions alike.
    // Writing through `given` would change the host's value without refreshing what is derived
    // below.
    CustomCompanionSheetValues values = given;
    values.title = touching(given.title, revision);
    values.prompt = touching(given.prompt, revision);
    values.greetings = touching(given.greetings, revision);
    values.shouldReplaceSystemPrompt = touching(given.shouldReplaceSystemPrompt, revision);
    const bool replace = values.shouldReplaceSystemPrompt.get();
    const std::string subject = customCompanionSubject(values.originalCompanionName, replace);
    const std::string prompt = values.prompt.get();
    // Computed anew at each evaluation; it sets both the colour of Save and whether it can be
    // pressed, so the two agree.
    const bool canSave = customCompanionCanSave(values.title.get(), prompt, replace);

    ui::Node bar = HStack({Button(Text("Cancel").foregroundColor(primary()), [values] { cancelCustomCompanionSheet(values); })
                               .buttonStyle(appui::PlainButtonStyle())
                               .accessibilityIdentifier("cancelButton"),
                           Spacer(),
                           Button(Text("Save").fontWeight(ui::FontWeight::semibold)
                                      .foregroundColor(canSave ? primary() : ui::Color::system(ui::SystemColor::systemGray)),
                                  [values] { saveCustomCompanionSheet(values); })
                               .buttonStyle(appui::PlainButtonStyle())
                               .disabled(!canSave)
                               .accessibilityIdentifier("saveButton")})
                       .padding(ui::Edge::horizontal, 16)
                       .frame(std::nullopt, 44);

    std::vector<ui::Node> rows;
    rows.push_back(titledSwitch("Replace " + values.originalCompanionName, values.shouldReplaceSystemPrompt));
    rows.push_back(Text("Name"));
    rows.push_back(styledField(TextField("Custom Companion", values.title)).accessibilityIdentifier("nameSection"));

    std::vector<ui::Node> editorLayers;
    // The placeholder goes in first and so lies beneath the editor, whose box has a clear fill.
    // The test is for exactly empty text: a single space hides the placeholder, yet Save stays
    // disabled because the trimmed text is empty.
    if (prompt.empty()) {
      editorLayers.push_back(Text("Describe who you want " + subject + " to be.")
                                 .foregroundColor(ui::Color::system(ui::SystemColor::placeholderText))
                                 .padding(ui::Edge::top, 13)
                                 .padding(ui::Edge::leading, 10)
                                 .accessibilityIdentifier("instructionsPlaceholder"));
    }
    // The maximum width of 1e300 is in effect unlimited, so the editor fills the row. The height
    // is held at 200, and the padding of 5 above and below makes the bordered box 210 high.
    editorLayers.push_back(TextField("", values.prompt, true)
                               .font(ui::Font::preferred(ui::TextStyle::body))
                               .frame(std::nullopt, std::nullopt, 1e300, 200, std::nullopt, 200, ui::Alignment::topLeading())
                               .padding(ui::Edge::horizontal, 4)
                               .padding(ui::Edge::vertical, 5)
                               .background(ShapeNode(kFieldShape).fill(ui::Color::clear()).overlay(
                                   appui::StrokeBorder::standard(kFieldShape)))
                               .accessibilityIdentifier("instructionsEditor"));
    rows.push_back(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = values.innerSpacing},
                          {Text("Who do you want " + subject + " to be?").maxWidth(1e300, ui::Alignment::leading()),
                           ZStack(ui::Alignment::topLeading(), std::move(editorLayers))})
                       .accessibilityIdentifier("instructionsSection"));

    std::vector<ui::Node> greetingRows;
    auto greetings = values.greetings;
    greetingRows.push_back(HStack({Text("How should I greet you?"),
                                   symbolButton("plus.circle.fill", primary(),
                                                [greetings] {
                                                  // Appends an empty greeting, which brings up a new
                                                  // empty field at the end. Greetings left empty are
                                                  // not filtered out on Save.
                                                  auto list = greetings.get();
                                                  list.emplace_back();
                                                  greetings.set(std::move(list));
                                                },
                                                "addGreeting")}));
    const std::size_t count = greetings.get().size();
    // Rows are identified by position, since greetings may be empty or repeated. After removing
    // row 0 of three, rows 0 and 1 show the former second and third greetings and row 2
    // disappears.
    for (std::size_t i = 0; i < count; ++i) {
      greetingRows.push_back(
          HStack({styledField(TextField("Companion greeting", greetingAt(greetings, i)))
                      .accessibilityIdentifier("greeting-" + std::to_string(i)),
                  symbolButton("minus.circle.fill", ui::Color::system(ui::SystemColor::systemRed),
                               [greetings, i] {
                                 auto list = greetings.get();
                                 // The list is read again at the tap and may be shorter than when
                                 // the row was built; erasing past its end would be undefined
                                 // behaviour.
                                 if (i < list.size()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                                 greetings.set(std::move(list));
                               },
                               "removeGreeting-" + std::to_string(i))})
              .id(std::to_string(i)));
    }
    rows.push_back(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = values.innerSpacing},
                          std::move(greetingRows))
                       .accessibilityIdentifier("greetingsSection"));

    if (values.onDelete) {
      const ui::ShapeSpec shape = kFieldShape;
      rows.push_back(appui::ButtonView([values] { deleteCustomCompanionSheet(values); },
                                       [shape](bool pressed) {
                                         return Text("Delete")
                                             .foregroundColor(ui::Color::system(ui::SystemColor::systemRed))
                                             .padding(ui::Edge::horizontal, 16)
                                             .padding(ui::Edge::vertical, 14)
                                             .maxWidth()
                                             .background(ShapeNode(shape).fill(
                                                 ui::Color::system(ui::SystemColor::systemRed).opacity(0.1)))
                                             .opacity(pressed ? 0.5 : 1)
                                             .scaleEffect(pressed ? 0.98 : 1);
                                       })
                         .accessibilityIdentifier("deleteButton"));
    }
    rows.push_back(Spacer());

    // The background is added after the padding, so the margins around the rows also take the tap
    // that ends editing.
    ui::Node scroll =
        ScrollView(ui::ScrollAxis::vertical,
                   VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = values.innerSpacing}, std::move(rows)),
                   false)
            .padding()
            .background(ColorNode(ui::Color::black().opacity(0.1))
                            .ignoresSafeArea()
                            .onTapGesture([window] {
                              // The window is the one found when the sheet was evaluated and may
                              // be null; without a focused view there is nothing to resign.
                              if (!window) return;
                              if (ui::View* responder = window->firstResponder()) (void)responder->resignFirstResponder();
                            })
                            .accessibilityIdentifier("sheetBackground"));
    // The bar stands outside the scroll view, so Cancel and Save stay in place while the rows
    // scroll.
    return VStack({.spacing = 0}, {std::move(bar), std::move(scroll)})
        .font(ui::Font::preferred(ui::TextStyle::body));
  });
}

}  // namespace zorb::companions

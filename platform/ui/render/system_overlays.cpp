/*
 * Draws a window's alert or action sheet, then its open menu, over the window, and answers where
 * their buttons, fields and rows stand. Both sides start from the window's SystemRecorder and keep
 * no layout between calls, so each call measures the text and works out the frames anew. Alerts
 * and menus are drawn and reported through the same helpers (alertFrame, alertFieldFrames,
 * alertButtonFrames, openMenuFrame, menuRows), which keeps the two in step. An action sheet has
 * its arithmetic twice, in actionSheetRowFrames and drawActionSheet, and a change to one must be
 * made in the other.
 */
#include "platform/ui/render/system_overlays.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/core/image.h"
#include "platform/ui/drawing/path.h"
#include "platform/ui/text/text_measurer.h"
#include "platform/ui/views/text_measuring.h"

namespace zorb::ui {

namespace {

// The platform's measures for menus and alerts.
constexpr double kMenuWidth = 250;
constexpr double kMenuRow = 44;
// Taller by 12 points than a plain row, as drawMenu puts the subtitle 22 points below the title's
// top.
constexpr double kMenuRowWithSubtitle = 56;
constexpr double kMenuHeader = 32;
constexpr double kMenuGroupGap = 8;
constexpr double kMenuCorner = 13;
constexpr double kMenuInset = 16;
constexpr double kMenuGap = 8;
constexpr double kAlertWidth = 270;
constexpr double kAlertCorner = 14;
constexpr double kAlertButton = 44;
constexpr double kAlertField = 28;
constexpr double kSheetRow = 57;
// The least distance of menus and sheets from the window's edges, and the gap between a sheet's
// two cards. At the top and bottom a larger safe area inset takes its place.
constexpr double kEdge = 8;

// One row of a drawn menu: an action, a sub-menu's title, the menu's own
// title, or the gap between groups.
struct MenuRow {
  enum class Kind { action, submenu, header, gap };
  Kind kind = Kind::action;
  // Set for action rows only, and null for the other kinds. It points into the menu's own
  // children, so rows must not outlive the menu they were made from.
  const MenuAction* action = nullptr;
  std::string title;

  // openMenuFrame adds these heights up, and drawMenu and shownMenuRows step down by them, so a
  // new kind of row needs its height here and nowhere else.
  double height() const {
    switch (kind) {
      case Kind::gap: return kMenuGroupGap;
      case Kind::header: return kMenuHeader;
      case Kind::submenu: return kMenuRow;
      case Kind::action: return action && !action->subtitle.empty() ? kMenuRowWithSubtitle : kMenuRow;
    }
    return kMenuRow;
  }
};

// The rows of `menu`: inline sub-menus are groups set apart by gaps, other
// sub-menus one row each.
void addRows(const Menu& menu, std::vector<MenuRow>& rows, bool top) {
  // Only the outermost menu's title is added here; an inline sub-menu's title is added by the
  // caller below, after its gap.
  if (top && !menu.title.empty()) rows.push_back({MenuRow::Kind::header, nullptr, menu.title});
  for (const MenuElement& child : menu.children) {
    if (const auto* action = std::get_if<MenuAction>(&child)) {
      rows.push_back({MenuRow::Kind::action, action, action->title});
      continue;
    }
    // A child that is not an action is taken to be a sub-menu; std::get throws if it holds
    // anything else.
    const auto& sub = std::get<std::shared_ptr<Menu>>(child);
    if (!sub) continue;
    if (!sub->displayInline) {
      rows.push_back({MenuRow::Kind::submenu, nullptr, sub->title});
      continue;
    }
    // No gap is added where one already ends the rows, so two inline groups in a row share one. An
    // action A, an inline group of B and C, and an action D become A, gap, B, C, gap, D.
    if (!rows.empty() && rows.back().kind != MenuRow::Kind::gap) rows.push_back({MenuRow::Kind::gap, nullptr, {}});
    if (!sub->title.empty()) rows.push_back({MenuRow::Kind::header, nullptr, sub->title});
    addRows(*sub, rows, false);
    // Closes the group, even when it comes last: the loop below takes trailing gaps off again. It
    // does so in nested calls too, so a group that ends in another group is followed by one gap,
    // not two.
    rows.push_back({MenuRow::Kind::gap, nullptr, {}});
  }
  while (!rows.empty() && rows.back().kind == MenuRow::Kind::gap) rows.pop_back();
}

std::vector<MenuRow> menuRows(const Menu& menu) {
  std::vector<MenuRow> rows;
  addRows(menu, rows, true);
  return rows;
}

Color card() { return Color::system(SystemColor::secondarySystemBackground); }

// Lays `text` out in `width` and draws it with its top-left corner at
// `origin`; answers its height.
double drawLine(const Window& window, GraphicsContext& ctx, const std::string& text, const Font& font,
                const Color& color, Point origin, double width, TextAlignment alignment = TextAlignment::natural,
                int lines = 1, LineBreakMode breaks = LineBreakMode::byTruncatingTail) {
  // Empty text is not laid out and adds no height, so callers can add the answer to their position
  // without a test.
  if (text.empty()) return 0;
  TextAttributes a;
  a.font = font;
  a.foregroundColor = color;
  ParagraphStyle p;
  p.alignment = alignment;
  a.paragraphStyle = p;
  TextContainer c;
  c.size = {width, 0};
  c.maximumNumberOfLines = lines;
  c.lineBreakMode = breaks;
  c.defaultFont = font;
  const TextLayout layout = measurerFor(&window).layout(AttributedString(text, a), c);
  ctx.drawText(layout, origin, color);
  return layout.size.height;
}

// The width of `text` on one line.
double lineWidth(const Window& window, const std::string& text, const Font& font) {
  TextAttributes a;
  a.font = font;
  return measurerFor(&window).boundingSize(AttributedString(text, a), 1e9).width;
}

// The height of `text` wrapped in `width`, and 0 for empty text, which callers use to leave out
// the spacing around it. The font and width must be those the text is later drawn with, or the
// room left for it will not fit.
double textHeight(const Window& window, const std::string& text, const Font& font, double width) {
  if (text.empty()) return 0;
  TextAttributes a;
  a.font = font;
  return measurerFor(&window).boundingSize(AttributedString(text, a), width).height;
}

// Draws the symbol in its own size around `centre`: one of 20 by 18 points centred at (100, 50)
// has its corner at (90, 41).
void drawSymbol(GraphicsContext& ctx, const std::string& name, Point centre, const Color& tint) {
  const Image image = Image::systemNamed(name, 17);
  const Size s = image.size();
  ctx.drawImage(image, {centre.x - s.width / 2, centre.y - s.height / 2, s.width, s.height}, tint);
}

// The shadow is set between save and restore, so what is drawn on the card afterwards casts none.
void drawCard(GraphicsContext& ctx, const Rect& frame, double corner) {
  ctx.save();
  ctx.setShadow(Shadow{{0, 8}, 24, Color::black().opacity(0.18)});
  ctx.fill(Path::roundedRect(frame, corner, CornerStyle::continuous), card());
  ctx.restore();
}

void drawMenu(const Window& window, GraphicsContext& ctx, const Menu& menu, const Rect& frame) {
  drawCard(ctx, frame, kMenuCorner);
  ctx.save();
  // Set after the card is drawn, since the card's shadow falls outside this outline and would be
  // cut off. It rounds the outer rows' corners and cuts the rows that run past a frame
  // openMenuFrame has shortened.
  ctx.clip(Path::roundedRect(frame, kMenuCorner, CornerStyle::continuous));
  double y = frame.minY();
  const std::vector<MenuRow> rows = menuRows(menu);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const MenuRow& row = rows[i];
    const double h = row.height();
    const Rect r{frame.minX(), y, frame.width(), h};
    if (row.kind == MenuRow::Kind::gap) {
      ctx.fillRect(r, Color::system(SystemColor::separator));
    } else if (row.kind == MenuRow::Kind::header) {
      drawLine(window, ctx, row.title, Font::systemFont(13), Color::system(SystemColor::secondaryLabel),
               {r.minX() + kMenuInset, r.minY() + 9}, r.width() - 2 * kMenuInset);
    } else {
      // Null for a sub-menu's row, hence the tests of `a` below: such a row is drawn in the label
      // colour, without subtitle or checkmark.
      const MenuAction* a = row.action;
      const bool disabled = a && a->disabled;
      // Disabled is tested first, so a disabled destructive action is grey, not red.
      const Color colour = disabled                 ? Color::system(SystemColor::tertiaryLabel)
                           : a && a->destructive ? Color::system(SystemColor::systemRed)
                                                 : Color::system(SystemColor::label);
      // Only a checked row's title moves in, from 16 to 36 points, to make room for its checkmark;
      // the titles of the other rows stay where they are.
      const double lead = a && a->on ? kMenuInset + 20 : kMenuInset;
      const bool icon = a && (!a->imageName.empty() || !a->assetImageName.empty());
      // The 28 points keep the title clear of the trailing image. In a row 250 wide with a
      // checkmark and an image the title gets 250 - 36 - 16 - 28 = 170 points and ends at 206; an
      // asset image, 22 wide and centred at 224, starts at 213.
      const double titleWidth = r.width() - lead - kMenuInset - (icon || row.kind == MenuRow::Kind::submenu ? 28 : 0);
      const double titleTop = a && !a->subtitle.empty() ? r.minY() + 8 : r.minY() + 11;
      drawLine(window, ctx, row.title, Font::systemFont(17), colour, {r.minX() + lead, titleTop}, titleWidth);
      if (a && !a->subtitle.empty()) {
        drawLine(window, ctx, a->subtitle, Font::systemFont(13), Color::system(SystemColor::secondaryLabel),
                 {r.minX() + lead, titleTop + 22}, titleWidth);
      }
      if (a && a->on) drawSymbol(ctx, "checkmark", {r.minX() + kMenuInset + 6, r.midY()}, colour);
      const Point trailing{r.maxX() - kMenuInset - 10, r.midY()};
      if (row.kind == MenuRow::Kind::submenu) {
        drawSymbol(ctx, "chevron.right", trailing, Color::system(SystemColor::secondaryLabel));
      } else if (a && !a->imageName.empty()) {
        // A system image name wins over an asset name when an action has both.
        drawSymbol(ctx, a->imageName, trailing, colour);
      } else if (a && !a->assetImageName.empty()) {
        const Image image = Image::named(a->assetImageName, {22, 22});
        ctx.drawImage(image, {trailing.x - 11, trailing.y - 11, 22, 22}, colour);
      }
      // No line under the last row or above a gap, as the gap is itself a band in the separator
      // colour.
      const bool nextIsRow = i + 1 < rows.size() && rows[i + 1].kind != MenuRow::Kind::gap;
      if (nextIsRow) {
        ctx.fillRect({r.minX(), r.maxY() - 0.5, r.width(), 0.5}, Color::system(SystemColor::separator));
      }
    }
    y += h;
  }
  ctx.restore();
}

Color buttonColour(const AlertAction& a) {
  return a.style == AlertActionStyle::destructive ? Color::system(SystemColor::systemRed)
                                                  : Color::system(SystemColor::systemBlue);
}

Font buttonFont(const AlertAction& a) {
  return Font::systemFont(17, a.style == AlertActionStyle::cancel ? FontWeight::semibold : FontWeight::regular);
}

// The alert's card, centred in the window.
Rect alertFrame(const Window& window, const AlertRecord& alert) {
  const Rect b = window.bounds();
  const double textWidth = kAlertWidth - 32;
  const double titleH = textHeight(window, alert.title, Font::systemFont(17, FontWeight::semibold), textWidth);
  const double messageH = textHeight(window, alert.message, Font::systemFont(13), textWidth);
  const double fields = static_cast<double>(alert.textFieldPlaceholders.size()) * (kAlertField + 8);
  // Each part brings its spacing only when it is there. With a title 20 high, a message 16 high
  // and one field this is 20 + 20 + (4 + 16) + (12 + 36) + 20 = 128; two buttons add 44, so the
  // card is 172 high. In a 400 by 800 window at the origin its corner is at (65, 314).
  const double textBlock = 20 + titleH + (messageH > 0 ? 4 + messageH : 0) + (fields > 0 ? 12 + fields : 0) + 20;
  const bool sideBySide = alert.actions.size() == 2;
  const double buttons = sideBySide ? kAlertButton : static_cast<double>(alert.actions.size()) * kAlertButton;
  return {b.midX() - kAlertWidth / 2, b.midY() - (textBlock + buttons) / 2, kAlertWidth, textBlock + buttons};
}

// Its text fields, in order, below its title and message (as alertFrame
// leaves room for them).
std::vector<Rect> alertFieldFrames(const Window& window, const AlertRecord& alert, const Rect& frame) {
  const double textWidth = kAlertWidth - 32;
  const double titleH = textHeight(window, alert.title, Font::systemFont(17, FontWeight::semibold), textWidth);
  const double messageH = textHeight(window, alert.message, Font::systemFont(13), textWidth);
  // The same sums as in alertFrame, down to the 12 points above the first field. In the example
  // there the field starts at 314 + 20 + 20 + 20 + 12 = 386 and ends at 414; 8 + 20 points more
  // reach 442, where the buttons begin.
  double y = frame.minY() + 20 + titleH + (messageH > 0 ? 4 + messageH : 0) + 12;
  std::vector<Rect> frames;
  for (std::size_t f = 0; f < alert.textFieldPlaceholders.size(); ++f) {
    frames.push_back({frame.minX() + 16, y, textWidth, kAlertField});
    y += kAlertField + 8;
  }
  return frames;
}

// Its buttons, in the order of its actions: two side by side, more stacked.
std::vector<Rect> alertButtonFrames(const AlertRecord& alert, const Rect& frame) {
  const bool sideBySide = alert.actions.size() == 2;
  const double buttons = sideBySide ? kAlertButton : static_cast<double>(alert.actions.size()) * kAlertButton;
  // Measured up from the card's bottom edge, so the buttons need no text heights; they fit because
  // alertFrame adds the same `buttons` height.
  const double top = frame.maxY() - buttons;
  std::vector<Rect> frames;
  for (std::size_t i = 0; i < alert.actions.size(); ++i) {
    // Two buttons take half the card each, 135 points; a single one, or three and more, take its
    // full width, one under the other.
    frames.push_back(sideBySide ? Rect{frame.minX() + i * kAlertWidth / 2, top, kAlertWidth / 2, kAlertButton}
                                : Rect{frame.minX(), top + i * kAlertButton, kAlertWidth, kAlertButton});
  }
  return frames;
}

// An action sheet's rows at the bottom, in the order of its actions: the
// cancel action on a card of its own under the others.
std::vector<Rect> actionSheetRowFrames(const Window& window, const AlertRecord& alert) {
  const Rect b = window.bounds();
  // At most 400 points wide: a window 390 wide gives 374 with 8 points at each side, a wider one a
  // centred sheet.
  const double width = std::min(b.width() - 2 * kEdge, 400.0);
  const double x = b.midX() - width / 2;
  const double titleH = textHeight(window, alert.title, Font::systemFont(13, FontWeight::semibold), width - 32);
  const double messageH = textHeight(window, alert.message, Font::systemFont(13), width - 32);
  // Neither title nor message means no header at all, padding included.
  const double header = titleH + messageH > 0 ? 14 + titleH + (messageH > 0 ? 4 + messageH : 0) + 14 : 0;
  std::size_t others = 0;
  bool hasCancel = false;
  for (const AlertAction& a : alert.actions) {
    if (a.style == AlertActionStyle::cancel) {
      hasCancel = true;
    } else {
      ++others;
    }
  }
  double bottom = b.maxY() - std::max(kEdge, window.windowSafeAreaInsets().bottom);
  const Rect cancelRow{x, bottom - kSheetRow, width, kSheetRow};
  if (hasCancel) bottom = cancelRow.minY() - kEdge;
  // The top of the first row, below the header. In a window 844 high with a bottom inset of 34, a
  // cancel action and two others, the cancel row spans 753 to 810, the other card ends at 745, and
  // its rows start at 745 - 2 * 57 = 631 and at 688.
  const double top = bottom - (header + static_cast<double>(others) * kSheetRow) + header;
  std::vector<Rect> frames;
  std::size_t row = 0;
  bool cancelTaken = false;
  for (const AlertAction& a : alert.actions) {
    if (a.style == AlertActionStyle::cancel) {
      // Only the first cancel action is drawn.
      frames.push_back(cancelTaken ? Rect{} : cancelRow);
      cancelTaken = true;
    } else {
      // `row` counts only the actions that are not cancel, so a cancel action in the middle of the
      // list leaves no hole.
      frames.push_back({x, top + static_cast<double>(row++) * kSheetRow, width, kSheetRow});
    }
  }
  return frames;
}

void drawAlert(const Window& window, GraphicsContext& ctx, const AlertRecord& alert) {
  const double textWidth = kAlertWidth - 32;
  const Font titleFont = Font::systemFont(17, FontWeight::semibold);
  const Font messageFont = Font::systemFont(13);
  const double messageH = textHeight(window, alert.message, messageFont, textWidth);
  const Rect frame = alertFrame(window, alert);
  drawCard(ctx, frame, kAlertCorner);
  double y = frame.minY() + 20;
  // Moves on by the height as drawn, while alertFieldFrames places the fields by the height
  // textHeight measures; the font and width are the same in both.
  y += drawLine(window, ctx, alert.title, titleFont, Color::system(SystemColor::label), {frame.minX() + 16, y},
                textWidth, TextAlignment::center, 0);
  if (messageH > 0) {
    y += 4;
    drawLine(window, ctx, alert.message, messageFont, Color::system(SystemColor::label), {frame.minX() + 16, y},
             textWidth, TextAlignment::center, 0);
  }
  const std::vector<Rect> fieldFrames = alertFieldFrames(window, alert, frame);
  for (std::size_t f = 0; f < fieldFrames.size(); ++f) {
    const Rect& field = fieldFrames[f];
    ctx.fill(Path::roundedRect(field, 6), Color::system(SystemColor::systemBackground));
    const std::string shown = alert.shownFieldText(f);
    const Point origin{field.minX() + 6, field.minY() + 6};
    const double room = field.width() - 12;
    // Fields not being edited show their text, or their placeholder when empty, cut off at the
    // tail, with no caret or marking.
    if (f != alert.editingField) {
      drawLine(window, ctx, shown.empty() ? alert.textFieldPlaceholders[f] : shown, messageFont,
               Color::system(shown.empty() ? SystemColor::placeholderText : SystemColor::label), origin, room);
      continue;
    }
    // The field typed into shows where typing goes: the text's end, the
    // head cut off when it is too long, with the caret after it, or the
    // whole text marked when it is selected.
    const Color tint = Color::system(SystemColor::systemBlue);
    const double caret = 2;
    double width = 0;
    if (!shown.empty()) {
      // Held to the room less the caret, so the caret stays inside the field. A field is 238 wide
      // with 226 of room, so the text takes at most 224 and the caret the last 2.
      width = std::min(lineWidth(window, shown, messageFont), room - caret);
      // Filled before the text is drawn, so the marking lies behind it.
      if (alert.editingTextSelected) ctx.fillRect({origin.x, field.minY() + 4, width, field.height() - 8}, tint.opacity(0.25));
      drawLine(window, ctx, shown, messageFont, Color::system(SystemColor::label), origin, room - caret,
               TextAlignment::natural, 1, LineBreakMode::byTruncatingHead);
    } else {
      drawLine(window, ctx, alert.textFieldPlaceholders[f], messageFont, Color::system(SystemColor::placeholderText),
               origin, room);
    }
    // An empty field has a width of 0 here, which puts the caret at its start, over the
    // placeholder. Selected text has the marking instead of a caret.
    if (!alert.editingTextSelected) ctx.fillRect({origin.x + width, field.minY() + 5, caret, field.height() - 10}, tint);
  }
  const Color line = Color::system(SystemColor::separator);
  const std::vector<Rect> frames = alertButtonFrames(alert, frame);
  for (std::size_t i = 0; i < alert.actions.size(); ++i) {
    const AlertAction& a = alert.actions[i];
    // The frames are in the order of the actions, one each, so the same index serves both.
    const Rect r = frames[i];
    ctx.fillRect({r.minX(), r.minY(), r.width(), 0.5}, line);
    // The upright line between two buttons side by side, drawn at the left edge of the second.
    if (alert.actions.size() == 2 && i == 1) ctx.fillRect({r.minX(), r.minY(), 0.5, r.height()}, line);
    drawLine(window, ctx, a.title, buttonFont(a), buttonColour(a), {r.minX() + 8, r.minY() + 11}, r.width() - 16,
             TextAlignment::center);
  }
}

void drawActionSheet(const Window& window, GraphicsContext& ctx, const AlertRecord& alert) {
  const Rect b = window.bounds();
  const double width = std::min(b.width() - 2 * kEdge, 400.0);
  const double x = b.midX() - width / 2;
  std::vector<const AlertAction*> actions, cancel;
  // Splits the actions without copying them, each list in the order of the alert's; the pointers
  // are good as long as `alert` is, which covers this call.
  for (const AlertAction& a : alert.actions) (a.style == AlertActionStyle::cancel ? cancel : actions).push_back(&a);
  const Font titleFont = Font::systemFont(13, FontWeight::semibold);
  const Font messageFont = Font::systemFont(13);
  const double titleH = textHeight(window, alert.title, titleFont, width - 32);
  const double messageH = textHeight(window, alert.message, messageFont, width - 32);
  const double header = titleH + messageH > 0 ? 14 + titleH + (messageH > 0 ? 4 + messageH : 0) + 14 : 0;
  const double body = header + static_cast<double>(actions.size()) * kSheetRow;
  double bottom = b.maxY() - std::max(kEdge, window.windowSafeAreaInsets().bottom);
  // Placed first, as it decides where the other card ends. Only the first cancel action is drawn,
  // the one actionSheetRowFrames gives a frame.
  if (!cancel.empty()) {
    const Rect c{x, bottom - kSheetRow, width, kSheetRow};
    drawCard(ctx, c, kAlertCorner);
    drawLine(window, ctx, cancel.front()->title, Font::systemFont(20, FontWeight::semibold),
             Color::system(SystemColor::systemBlue), {c.minX() + 8, c.minY() + 16}, c.width() - 16,
             TextAlignment::center);
    bottom = c.minY() - kEdge;
  }
  const Rect frame{x, bottom - body, width, body};
  drawCard(ctx, frame, kAlertCorner);
  double y = frame.minY() + (header > 0 ? 14 : 0);
  y += drawLine(window, ctx, alert.title, titleFont, Color::system(SystemColor::secondaryLabel),
                {frame.minX() + 16, y}, width - 32, TextAlignment::center, 0);
  if (messageH > 0) {
    drawLine(window, ctx, alert.message, messageFont, Color::system(SystemColor::secondaryLabel),
             {frame.minX() + 16, y + 4}, width - 32, TextAlignment::center, 0);
  }
  for (std::size_t i = 0; i < actions.size(); ++i) {
    // Comes to the same place as `top` plus the row's offset in actionSheetRowFrames, since the
    // frame starts `header` points above its first row.
    const Rect r{frame.minX(), frame.minY() + header + i * kSheetRow, width, kSheetRow};
    // The first row has a line above it only when a header stands there to be set apart.
    if (header > 0 || i > 0) ctx.fillRect({r.minX(), r.minY(), r.width(), 0.5}, Color::system(SystemColor::separator));
    drawLine(window, ctx, actions[i]->title, Font::systemFont(20), buttonColour(*actions[i]),
             {r.minX() + 8, r.minY() + 16}, r.width() - 16, TextAlignment::center);
  }
}

}  // namespace

std::vector<OverlayButton> shownAlertButtons(const Window& window) {
  const SystemRecorder& system = const_cast<Window&>(window).system();
  // Searched from the back, so the last alert in the list not yet dismissed is found, the one
  // drawSystemOverlays shows.
  auto shown = std::find_if(system.alerts.rbegin(), system.alerts.rend(),
                            [](const AlertRecord& a) { return !a.dismissed; });
  if (shown == system.alerts.rend()) return {};
  // Turns the reverse iterator into an index from the front: with three alerts and the last one
  // dismissed, the distance to rend() is 2 and the index 1.
  const std::size_t index = static_cast<std::size_t>(std::distance(shown, system.alerts.rend())) - 1;
  const std::vector<Rect> frames =
      shown->actionSheet ? actionSheetRowFrames(window, *shown) : alertButtonFrames(*shown, alertFrame(window, *shown));
  std::vector<OverlayButton> buttons;
  for (std::size_t i = 0; i < shown->actions.size(); ++i) {
    // Leaves out the empty frames of cancel actions after the first, which are not drawn and so
    // cannot be pressed.
    if (frames[i].width() > 0) buttons.push_back({index, shown->actions[i].title, frames[i]});
  }
  return buttons;
}

std::vector<OverlayField> shownAlertFields(const Window& window) {
  const SystemRecorder& system = const_cast<Window&>(window).system();
  auto shown = std::find_if(system.alerts.rbegin(), system.alerts.rend(),
                            [](const AlertRecord& a) { return !a.dismissed; });
  // An action sheet is drawn without text fields, so it reports none, whatever placeholders its
  // record holds.
  if (shown == system.alerts.rend() || shown->actionSheet) return {};
  const std::size_t index = static_cast<std::size_t>(std::distance(shown, system.alerts.rend())) - 1;
  std::vector<OverlayField> fields;
  const std::vector<Rect> frames = alertFieldFrames(window, *shown, alertFrame(window, *shown));
  for (std::size_t f = 0; f < frames.size(); ++f) fields.push_back({index, f, frames[f]});
  return fields;
}

// Where the open menu is drawn, or none when no menu is open or the last one is null. drawMenu's
// caller and shownMenuRows dereference the last menu on the strength of an answer here, so these
// tests must stay.
std::optional<Rect> openMenuFrame(const Window& window) {
  const SystemRecorder& system = const_cast<Window&>(window).system();
  if (!system.menuOpen || system.menus.empty() || !system.menus.back()) return std::nullopt;
  double height = 0;
  for (const MenuRow& row : menuRows(*system.menus.back())) height += row.height();
  const Rect b = window.bounds();
  const EdgeInsets safe = window.windowSafeAreaInsets();
  const double width = std::min(kMenuWidth, b.width() - 2 * kEdge);
  const double lowest = b.maxY() - std::max(kEdge, safe.bottom);
  const double highest = b.minY() + std::max(kEdge, safe.top);
  // A menu taller than the space between the insets is shortened to it, and the rows past its end
  // are cut off.
  height = std::min(height, lowest - highest);
  if (!system.menuSource) return Rect{b.midX() - width / 2, b.midY() - height / 2, width, height};
  const Rect source = *system.menuSource;
  // Centred on the source, then pushed inside the edges: in a window 390 wide, a source centred at
  // 370 would put a menu 250 wide at 245, and the clamp moves it to 390 - 8 - 250 = 132.
  const double x = std::clamp(source.midX() - width / 2, b.minX() + kEdge, std::max(kEdge, b.maxX() - kEdge - width));
  double y = source.maxY() + kMenuGap;
  // Below the source if it fits, else above it. With the lowest point at 810, a source from 700 to
  // 740 and a height of 200, 748 + 200 is too far down, so the menu starts at 700 - 8 - 200 = 492.
  if (y + height > lowest) y = source.minY() - kMenuGap - height;
  // Where neither side has room the menu is kept within the window's limits and may cover its
  // source.
  y = std::clamp(y, highest, std::max(highest, lowest - height));
  return Rect{x, y, width, height};
}

std::vector<OverlayButton> shownMenuRows(const Window& window) {
  const std::optional<Rect> frame = openMenuFrame(window);
  if (!frame) return {};
  std::vector<OverlayButton> rows;
  double y = frame->minY();
  for (const MenuRow& row : menuRows(*const_cast<Window&>(window).system().menus.back())) {
    const Rect r{frame->minX(), y, frame->width(), row.height()};
    y += row.height();
    // Headers, gaps and sub-menu rows move `y` on but are not listed. A row that runs past a
    // shortened frame is left out even if part of it shows: in a frame 100 high, plain rows end at
    // 44, 88 and 132, so the third is dropped. The half point allows for rounding in the sums.
    if (row.kind == MenuRow::Kind::action && row.action && r.maxY() <= frame->maxY() + 0.5) {
      rows.push_back({0, row.title, r});
    }
  }
  return rows;
}

// Tests what drawSystemOverlays tests, so it is true exactly when that would draw something. With
// an alert showing, the menu is not measured at all.
bool showsSystemOverlays(const Window& window) {
  const SystemRecorder& system = const_cast<Window&>(window).system();
  return std::any_of(system.alerts.begin(), system.alerts.end(), [](const AlertRecord& a) { return !a.dismissed; }) ||
         openMenuFrame(window).has_value();
}

void drawSystemOverlays(const Window& window, GraphicsContext& ctx) {
  const SystemRecorder& system = const_cast<Window&>(window).system();
  // One alert shows at a time: the newest not yet answered.
  auto shown = std::find_if(system.alerts.rbegin(), system.alerts.rend(),
                            [](const AlertRecord& a) { return !a.dismissed; });
  if (shown != system.alerts.rend()) {
    // Dims the whole window behind an alert or sheet; a menu on its own dims nothing.
    ctx.fillRect(window.bounds(), Color::black().opacity(0.2));
    if (shown->actionSheet) {
      drawActionSheet(window, ctx, *shown);
    } else {
      drawAlert(window, ctx, *shown);
    }
  }
  // Drawn last, so an open menu lies over an alert and its dimming.
  if (std::optional<Rect> frame = openMenuFrame(window)) drawMenu(window, ctx, *system.menus.back(), *frame);
}

}  // namespace zorb::ui

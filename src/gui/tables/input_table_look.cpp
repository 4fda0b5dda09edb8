// The form's look and the help shown for each kind of row.
#include <algorithm>
#include <string>

#include "graphics/draw/gc.h"
#include "gui/core/desktop.h"
#include "gui/tables/input_table.h"
#include "gui/tables/table_look.h"
#include "gui/theme/colours.h"
#include "gui/theme/draw.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/theme/theme.h"
#include "gui/widgets/inputbox.h"

namespace {

// Compared with resMenuLanguage() in drawFormRow; when equal, each row is mirrored with the label
// on the right and the value on the left.
constexpr int32_t kArabic = 7;

// Key caps: 66 up, 67 down, 68 left, 69 right, 70 exit, 71 OK, 76 the digit keys.
const HelpItem kMoveItems[] = {
    {kHelpIcon, 66, 4}, {kHelpIcon, 67, 4}, {kHelpText, STR_HELP_SELECT, 18}, {kHelpEnd, 0, 0}};
const HelpItem kTextItems[] = {{kHelpText, STR_INPUT_HELP, 20}, {kHelpEnd, 0, 0}};
const HelpItem kOptionItems[] = {
    {kHelpIcon, 68, 4}, {kHelpIcon, 69, 4}, {kHelpText, STR_HELP_CHANGE, 16}, {kHelpEnd, 0, 0}};
const HelpItem kActionItems[] = {{kHelpIcon, 71, 5}, {kHelpText, STR_HELP_CONFIRM, 12}, {kHelpEnd, 0, 0}};
const HelpItem kDigitItems[] = {
    {kHelpIcon, 71, 5}, {kHelpIcon, 76, 4}, {kHelpText, STR_HELP_DIGITS, 12}, {kHelpEnd, 0, 0}};

// The count beside each item array is its number of items without the kHelpEnd terminator, e.g.
// kMoveItems holds three items and then the end.
const HelpRow kInfoRows[] = {{kMoveItems, 3}};
const HelpRow kTextRows[] = {{kMoveItems, 3}, {kTextItems, 1}};
const HelpRow kOptionRows[] = {{kMoveItems, 3}, {kOptionItems, 3}};
const HelpRow kActionRows[] = {{kMoveItems, 3}, {kActionItems, 2}};
const HelpRow kDigitRows[] = {{kMoveItems, 3}, {kDigitItems, 3}};
// The count in each description is its number of help rows: the information help shows only the
// movement row, the others add one row for their kind.
const HelpDescription kInfoHelp = {kInfoRows, 1};
const HelpDescription kTextHelp = {kTextRows, 2};
const HelpDescription kOptionHelp = {kOptionRows, 2};
const HelpDescription kActionHelp = {kActionRows, 2};
const HelpDescription kDigitHelp = {kDigitRows, 2};

// As drawFormRow uses them: word 0 is the normal ink, 1 and 2 the fills of even and odd rows, 3
// and 4 the ink and fill of the focused current row, 5 the separator line.
uint32_t colour(int32_t word) { return themeColour(kTableColourGroup, word); }

// The row's number as the digit keys name it: "1." .. "10." for the first ten, "0." for the eleventh.
std::u16string rowNumber(int32_t row) {
  // Rows from index 11 on get no number, and drawFormRow then gives them no indent; e.g. index 9
  // gives "10." and index 10 gives "0.".
  if (row >= 11) return {};
  const int32_t n = row == 10 ? 0 : row + 1;
  std::u16string s;
  for (char c : std::to_string(n) + ".") s += char16_t(c);
  return s;
}

std::u16string valueText(InputTable* f, int32_t index) {
  InputRow& r = f->rows[index];
  switch (r.record.type) {
    case kRowInfo:
    case kRowAction:
      return r.text;
    case kRowText:
      // A masked row shows one mask character per stored character, so the length shows but not
      // the content.
      return r.textData.mask ? std::u16string(r.text.size(), r.textData.mask) : std::u16string(r.text);
    case kRowOptions: {
      const InputOptionData& o = r.options;
      if (o.current < 0 || o.current >= o.count) return {};
      const InputOption& option = o.options[o.current];
      return option.text ? option.text : resString(option.captionId);
    }
    case kRowComputed: {
      const char16_t* text = nullptr;
      // The callback is asked only for the caption (value pointer null); a zero answer or a null
      // text leaves the value empty.
      if (r.computed.caption && r.computed.caption(f, index, &text, nullptr) && text) return text;
      return {};
    }
    default:
      return {};
  }
}

void drawFormRow(const InputTableLook* look, InputTable* f, GraphicsContext* gc, int32_t index) {
  const Rect r = look->rowRect(f, index);
  InputRow& row = f->rows[index];
  const bool focused = hasFocusWithin(f) != 0;
  const bool isCurrent = index == f->current;
  const uint32_t fill = isCurrent && focused ? colour(4) : colour(index % 2 ? 2 : 1);
  uint32_t ink = isCurrent && focused ? colour(3) : colour(0);
  // A disabled row's ink is blended with its fill, fading the text while keeping the row's
  // background.
  if (!row.enabled) ink = blend(fill, colour(0));
  const bool rtl = resMenuLanguage() == kArabic;
  const int32_t labelWidth = std::min(f->valueX, r.width);
  const Rect label{rtl ? r.x + r.width - labelWidth : r.x, r.y, labelWidth, r.height};
  const Rect value{rtl ? r.x : r.x + labelWidth, r.y, r.width - labelWidth, r.height};
  gc_fillRect(gc, r.x, r.y, r.width, r.height, fill);
  // A one-pixel line marks the label/value boundary: at the value's left edge, or in mirrored rows
  // at its right edge where the label begins.
  gc_fillRect(gc, rtl ? value.x + value.width : value.x, r.y, 1, r.height, colour(5));
  const Rect inLabel{label.x + 2, label.y + 2, label.width - 4, label.height - 4};
  if (row.record.labelKind == kLabelIcon) {
    if (const Image* icon = themeIcon(row.record.labelId))
      drawImageAligned(gc, icon, label, kAlignCentre, kAlignCentre);
    else
      drawKeyGlyph(gc, row.record.labelId, label, kAlignCentre, kAlignCentre);
  } else if (row.record.labelKind == kLabelText) {
    GcFontScope font(gc, look->labelFont);
    const std::u16string number = rowNumber(index);
    drawText(gc, number.c_str(), inLabel, kAlignStart, kAlignCentre, ink);
    // The indent is the width of "10. " for every numbered row, so labels start at the same place
    // whether the number has one or two digits.
    const int32_t indent = number.empty() ? 0 : textWidth(u"10. ", look->labelFont);
    const char16_t* text = row.record.labelText ? row.record.labelText : resString(row.record.labelId);
    drawText(gc, text, Rect{inLabel.x + indent, inLabel.y, inLabel.width - indent, inLabel.height}, kAlignStart,
             kAlignEnd, ink);
  }
  // The shared input box draws the current text row itself.
  if (row.record.type == kRowText && isCurrent && focused && widgetIsShown(f->input)) return;
  GcFontScope font(gc, look->valueFont);
  const std::u16string text = valueText(f, index);
  drawText(gc, text.c_str(), Rect{value.x + 2, value.y + 2, value.width - 4, value.height - 4}, kAlignStart, kAlignEnd,
           ink);
}

}  // namespace

// Custom rows share the information help, list and computed rows share the option help, and every
// type from 6 to 11 gets the digit help; types outside 0..11 give null.
const HelpDescription* formRowHelp(int32_t type) {
  switch (type) {
    case kRowInfo:
    case kRowCustom:
      return &kInfoHelp;
    case kRowText:
      return &kTextHelp;
    case kRowOptions:
    case kRowComputed:
      return &kOptionHelp;
    case kRowAction:
      return &kActionHelp;
    default:
      return type > kRowAction && type < kRowTypes ? &kDigitHelp : nullptr;
  }
}

Rect InputTableLook::rowRect(const InputTable* f, int32_t row) const {
  // Rows stack from the widget's top with no scrolling: row 2 with rowHeight 32 starts 64 pixels
  // down. An out-of-range row gives an empty rect.
  if (row < 0 || row >= f->rowCount) return {};
  const Rect w = widgetRect(f);
  return Rect{w.x, w.y + row * f->rowHeight, w.width, f->rowHeight};
}

int InputTableLook::draw(Widget* w, GraphicsContext* gc) {
  auto* f = object_as<InputTable>(w);
  if (!f) return 0;
  for (int32_t i = 0; i < f->rowCount; i++) drawFormRow(this, f, gc, i);
  return 1;
}

int InputTableLook::update(Widget* w, GraphicsContext* gc, const LookChange* change) {
  auto* f = object_as<InputTable>(w);
  if (!f || !change) return 0;
  // Only entry and item changes name a single row, in args[0]; every other change repaints the
  // whole form.
  if (change->code != kChangeEntry && change->code != kChangeItem) return repaint(f, gc);
  const int32_t row = int32_t(change->args[0]);
  const Rect r = rowRect(f, row);
  // A row outside the form or wholly clipped by the context is not drawn and reports 0.
  if (rectIsEmpty(r) || rectIsEmpty(rectClipContext(gc, r))) return 0;
  drawFormRow(this, f, gc, row);
  return 1;
}

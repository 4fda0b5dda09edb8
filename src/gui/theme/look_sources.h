#pragma once
// What some looks read from their widgets. A widget kind whose look needs one of these derives from
// it besides Widget; the look finds it with dynamic_cast and draws the plain parts without it.
#include <cstdint>

// Help descriptions: static tables of rows of items, each item an icon or a text and its width in
// units of 7 pixels; a type-0 item ends a row.
enum HelpItemType : int32_t { kHelpEnd = 0, kHelpIcon = 1, kHelpText = 2 };
struct HelpItem {
  int32_t type;
  int32_t value;  // icon id, or string id
  int32_t width;  // units of 7 pixels
};
struct HelpRow {
  const HelpItem* items;
  int32_t count;  // informative; 0 or more, the end item not counted
};
struct HelpDescription {
  const HelpRow* rows;
  int32_t rowCount;
};
constexpr int32_t kHelpUnit = 7;

class HelpSource {
 public:
  virtual ~HelpSource() = default;
  // The description shown, or null for none.
  virtual const HelpDescription* helpDescription() const = 0;
};

class CaptionSource {
 public:
  virtual ~CaptionSource() = default;
  // The caption shown (a resource string or a literal text), or null for none.
  virtual const char16_t* caption() const = 0;
};

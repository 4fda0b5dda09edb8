#pragma once
// The pages of a common-interface module's menus: one full-screen window per menu, list or enquiry
// object, built hidden, opened on the event task and answered from its keys. One page is current at
// a time.
//
// Locking: every operation here takes the toolkit lock (guiLock) itself, and the current page and
// the page windows are only touched under it. The answer callback is called from the page's key
// handler, so under the toolkit lock, and may close and free the page.
//
// Memory: records, cells and texts are blocks of pool POOL_FTA_APPLICATION_MMI. A page window keeps
// copies of the texts it shows, so it outlives the page record: closing a page hides its window at
// once, and the event task destroys it (with its children and copies) on its next tick, outside any
// handler of the page's own widgets.
#include <cstdint>

class ApplicationWindow;
class Widget;

// Cell kinds, and the flags added to them.
constexpr int32_t kMmiCellList = 0;
constexpr int32_t kMmiCellChoice = 16;
constexpr int32_t kMmiCellInput = 0x50;    // + the input flags
constexpr int32_t kMmiInputBlind = 0x01;   // shown masked
constexpr int32_t kMmiInputDigits = 0x02;  // digits only
constexpr int32_t kMmiInputHex = 0x08;     // hexadecimal digits
constexpr int32_t kMmiCellChosen = 0x80;   // the item the user chose
enum MmiPageKind : int32_t { kMmiPageMenu = 256, kMmiPageEnquiry = 2048 };
enum MmiReason : int32_t { kMmiReasonChoose = 1, kMmiReasonOk = 2, kMmiReasonCancel = 3, kMmiReasonKey = 5 };
constexpr int32_t kMmiMaxLength = 127;

struct MmiCell {
  int32_t kind = 0;
  char16_t* text = nullptr;    // or null
  char16_t* answer = nullptr;  // an enquiry's answer, or null
  int32_t maxLength = kMmiMaxLength;
};

struct MmiPage;
// The answer data: reason 1 (0, chosen index, 0); reason 2 of an enquiry (the UTF-8 answer, 0, 0);
// reason 5 (key code, 0, 0); no data otherwise. 1: answered (or the key taken), 0 not.
using MmiAnswer = int (*)(MmiPage* page, int32_t reason, const intptr_t* data);

struct MmiScreen;
struct MmiPage {
  int32_t rows = 0;
  int32_t columns = 1;
  MmiCell** cells = nullptr;  // rows x columns, row after row
  char16_t* title = nullptr;
  char16_t* subtitle = nullptr;
  char16_t* bottom = nullptr;
  MmiAnswer callback = nullptr;
  MmiScreen* screen = nullptr;  // the window and its parts, until the page is closed
};

// Texts: the bytes widened one per character (Latin-1), up to the first NUL. Null when refused.
char16_t* mmiTextNew(const uint8_t* bytes, int32_t length);
void mmiTextFree(char16_t* text);
// A cell; the text becomes the cell's. A maximum length outside 1..127 becomes 127.
MmiCell* mmiCellNew(int32_t kind, char16_t* text, int32_t maxLength = kMmiMaxLength);

// The page of a menu_last (kind 16 cells) or list_last (kind 0) object, its window built and attached
// hidden. The page takes the items array (`count` cells in a block of mmiCellArrayNew) and the texts,
// also when it cannot be built (then null).
MmiCell** mmiCellArrayNew(int32_t count);
MmiPage* mmiMenuPage(MmiCell** items, int32_t count, char16_t* title, char16_t* subtitle, char16_t* bottom,
                     MmiAnswer callback);
// The page of an enq object: one input cell (digits, masked when blind) with the text as its title.
MmiPage* mmiEnquiryPage(char16_t* text, int32_t answerLength, bool blind, MmiAnswer callback);

// Closes (and frees) the current page, makes this one current and posts the open event with its
// window.
void mmiPageOpen(MmiPage* page);
// Closes the current page (its window hidden and destroyed on the next tick); none is current then.
void mmiPageClose();
// Frees the record, its cells and texts; closes the page first when it is still current.
void mmiPageFree(MmiPage* page);

// Whether a page is current, and which.
bool mmiPageIsCurrent();
MmiPage* mmiCurrentPage();
// The kind of a page (256 or 2048), its window, its focus control (menu or input box); 0 / null
// without a window.
int32_t mmiPageKind(const MmiPage* page);
ApplicationWindow* mmiPageWindow(const MmiPage* page);
Widget* mmiPageFocus(const MmiPage* page);
// The vertical margins of a menu page: above the menu (the last row before it) and of the menu row.
struct MmiMenuMargins {
  int32_t aboveMenu;
  int32_t menuRow;
};
MmiMenuMargins mmiMenuMargins(int32_t items, bool hasBottom);
// Page windows still waiting to be destroyed (tests; 0 once the event task has ticked).
int32_t mmiRetiredWindows();
// Destroys every page window that waits (shutdown, under or outside the toolkit lock).
void mmiDestroyRetired();

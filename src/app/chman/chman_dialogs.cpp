/*
 * Builds the channel manager's four dialogs: the channel editor, the favourite-group names, the
 * group deletion and the PID entry. Each classInit builds its form or menu from the preset passed
 * to object_create, and each open function then sets the callback and user data and shows the
 * dialog. The form dialogs take over OK in their own key handler: they read and check the values,
 * show a notice and stay open on bad input, or else close and pass the result on. The deletion
 * dialog goes from a menu choice to a yes/no prompt, which finds the dialog again by its serial.
 */
#include "app/chman/chman_dialogs.h"

#include "app/chman/chman_form.h"
#include "gui/core/desktop.h"
#include "gui/core/keys.h"
#include "gui/core/live_objects.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/widgets/inputbox.h"
#include "gui/windows/menu.h"
#include "gui/windows/message_prompt.h"
#include "store/channels/channel_db.h"
#include "store/records/repository.h"

namespace {

// Channel numbers fit the four-digit number row. 8191 is the highest value a 13-bit
// transport-stream PID can take.
constexpr int32_t kMaxNumber = 9999, kMaxPid = 8191;

// Only a press of the OK key counts. Releases, repeats and other events go on to the dialog's
// normal handling.
bool okPressed(const UiEvent* event) {
  return event->kind == kEventKey && event->p[1] == kKeyPressed && event->p[0] == kKeyOk;
}

// If the desktop cannot show and focus the dialog, the dialog is destroyed at once, so the caller
// gets null and nothing is left alive.
Dialog* show(Dialog* d) { return d && desktopShowAndFocus(desktopGet(), d) ? d : (widgetDestroy(d), nullptr); }

// --- the channel editor ---

enum EditRow : int32_t { kRowNumber, kRowMode, kRowName, kEditRows };
// The option index follows this order: move is 0 and swap is 1, which matches the selection
// classInit computes from the preset's mode.
const InputOption kModes[] = {{nullptr, STR_CHMAN_MOVE, kEditMove}, {nullptr, STR_CHMAN_SWAP, kEditSwap}};

// Bad input shows a notice and returns 1, so the editor stays open with its values for another
// try.
int editKeys(EventListener* self, const UiEvent* event) {
  auto* d = static_cast<EditChannelDialog*>(self);
  if (!okPressed(event)) return dialogHandleEvent(self, event);
  ChannelEdit edit;
  if (!editChannelValues(d, &edit)) {
    chmanNotice(STR_CHMAN_BAD_NUMBER);
    return 1;
  }
  // The callback and its user data are copied out first because closing destroys the dialog, and
  // its fields cannot be read after dialogClose.
  ChannelEditDone done = d->done;
  void* user = d->user;
  dialogClose(d, 1);
  if (done) done(edit, user);
  return 1;
}

// --- favourite names ---

int favKeys(EventListener* self, const UiEvent* event) {
  auto* d = static_cast<FavNameDialog*>(self);
  if (!okPressed(event)) return dialogHandleEvent(self, event);
  // Row n of the form holds favourite group n + 1. The eight names are stored before the dialog
  // closes, so `done` runs after the store.
  std::u16string names[8];
  for (int32_t n = 0; n < 8; ++n) names[n] = chmanFormText(d->form, n);
  favNamesStore(names);
  void (*done)(void*) = d->done;
  void* user = d->user;
  dialogClose(d, 1);
  if (done) done(user);
  return 1;
}

// --- group deletion ---

struct GroupChoice {
  uint32_t dialog;
  ChManGroup group;
};

// The tag is the dialog's serial, not a pointer, because the dialog may be gone by the time the
// prompt is answered. Any answer but 0 keeps the dialog open and gives the focus back to its menu.
void groupAnswered(MessagePrompt*, int32_t answer, void* tag) {
  auto* d = live_findAs<DeleteGroupDialog>(uint32_t(reinterpret_cast<uintptr_t>(tag)));
  if (!d) return;
  if (answer != 0) return void(containerSetFocusChild(d, d->menu));
  // The menu's cursor is read as the group to delete.
  const auto group = static_cast<ChManGroup>(menuCursor(d->menu));
  int removed = 0;
  {
    // The wait prompt is shown only while the deletion runs and is gone again before the dialog
    // closes.
    ChManWait wait;
    removed = chmanDeleteGroup(d->channel, group);
  }
  GroupDeleted done = d->done;
  void* user = d->user;
  dialogClose(d, 1);
  if (done) done(removed, user);
}

// The menu hands over the dialog pointer as its user data, but the prompt gets only the serial,
// which groupAnswered looks up later.
void groupActivated(Menu*, int32_t, void* user) {
  auto* d = static_cast<DeleteGroupDialog*>(user);
  if (Prompt* p =
          promptYesNo(resString(STR_CHMAN_DELETE_ASK), groupAnswered, reinterpret_cast<void*>(uintptr_t(d->serial))))
    desktopShowAndFocus(desktopGet(), p);
}

// --- PIDs ---

enum PidRow : int32_t { kRowVideo, kRowAudio, kRowPcr, kRowTeletext, kPidRows };

int pidKeys(EventListener* self, const UiEvent* event) {
  auto* d = static_cast<PIDInputDialog*>(self);
  if (!okPressed(event)) return dialogHandleEvent(self, event);
  ChannelPids pids;
  if (!pidInputValues(d, &pids)) {
    chmanNotice(STR_CHMAN_BAD_PID);
    return 1;
  }
  PidsDone done = d->done;
  void* user = d->user;
  dialogClose(d, 1);
  if (done) done(pids, user);
  return 1;
}

}  // namespace

// Without a preset no dialog is built. The rows are the number (digits only, at most 4), the move
// or swap choice, and the name (at most 32 characters).
int EditChannelDialog::classInit(Object* self, void* argument) {
  if (!argument) return 0;
  const auto& preset = *static_cast<const ChannelEdit*>(argument);
  DialogRecord record;
  record.titleId = STR_CHMAN_EDIT;
  record.width = 366;
  record.height = 200;
  if (!object_initAsParent(self, &record, kClassId)) return 0;
  auto* d = static_cast<EditChannelDialog*>(self);
  const std::u16string number = chmanDecimal(preset.number);
  const InputTextData numberData{number.c_str(), kInputDigits, 4, 0};
  const InputOptionData modeData{2, preset.mode == kEditSwap ? 1 : 0, kModes};
  const InputTextData nameData{preset.name.c_str(), kInputAny, 32, 0};
  const InputRowRecord rows[kEditRows] = {{kLabelText, STR_HEADER_NUMBER, nullptr, kRowText, &numberData},
                                          {kLabelText, STR_MODE, nullptr, kRowOptions, &modeData},
                                          {kLabelText, STR_HEADER_NAME, nullptr, kRowText, &nameData}};
  // The key handler is set only after the form exists, so OK reaches editKeys and not the default
  // close.
  if (!(d->form = chmanFormInit(d, rows, kEditRows, 350, 175))) return 0;
  d->handleEvent = editKeys;
  return 1;
}

void EditChannelDialog::classDestroy(Object* self) { widgetDestroy(static_cast<EditChannelDialog*>(self)->form); }

EditChannelDialog* editChannelOpen(const ChannelEdit& preset, ChannelEditDone done, void* user) {
  // The const_cast only fits object_create's argument type; classInit reads the preset and does
  // not change it.
  auto* d = object_create<EditChannelDialog>(const_cast<ChannelEdit*>(&preset));
  if (!d) return nullptr;
  d->done = done;
  d->user = user;
  return static_cast<EditChannelDialog*>(show(d));
}

// Succeeds only for a number from 1 to 9999: "0042" gives 42, while "0", "" and "12a" give false.
// The mode is taken from the option row unchecked.
bool editChannelValues(EditChannelDialog* d, ChannelEdit* out) {
  if (!d || !d->form || !out) return false;
  int32_t number = 0;
  if (!chmanFormNumber(d->form, kRowNumber, kMaxNumber, &number) || number == 0) return false;
  int32_t mode = 0;
  formRowValue(d->form, kRowMode, &mode);
  out->number = number;
  out->mode = mode;
  out->name = chmanFormText(d->form, kRowName);
  return true;
}

// Labels live in the dialog's fields, while the starting names and row records live only for this
// call.
int FavNameDialog::classInit(Object* self, void* argument) {
  (void)argument;
  DialogRecord record;
  record.titleId = STR_CHMAN_FAV_NAME;
  record.width = 400;
  record.height = 400;
  if (!object_initAsParent(self, &record, kClassId)) return 0;
  auto* d = static_cast<FavNameDialog*>(self);
  std::u16string names[8];
  InputTextData data[8];
  InputRowRecord rows[8];
  // Groups are numbered 1 to 8. Group 3 gets the label resource text followed by " 3". A group
  // with no record starts with an empty name.
  for (int32_t n = 1; n <= 8; ++n) {
    RecordRef<Favourite> f = favouriteGroup(n);
    if (f) names[n - 1].assign(f->name.begin(), f->name.end());
    d->labels[n - 1] = std::u16string(resString(STR_FAVOURITE_GROUP_N)) + u" " + char16_t(u'0' + n);
    data[n - 1] = InputTextData{names[n - 1].c_str(), kInputAny, 16, 0};
    rows[n - 1] = InputRowRecord{kLabelText, 0, d->labels[n - 1].c_str(), kRowText, &data[n - 1]};
  }
  if (!(d->form = chmanFormInit(d, rows, 8, 480, 220))) return 0;
  d->handleEvent = favKeys;
  return 1;
}

void FavNameDialog::classDestroy(Object* self) { widgetDestroy(static_cast<FavNameDialog*>(self)->form); }

FavNameDialog* favNameOpen(void (*done)(void* user), void* user) {
  auto* d = object_create<FavNameDialog>();
  if (!d) return nullptr;
  d->done = done;
  d->user = user;
  return static_cast<FavNameDialog*>(show(d));
}

// Runs under the store lock. A group whose name is unchanged is skipped. Otherwise a new record
// with the group's number takes the old one's place. If adding it fails, the new record is deleted
// and the old one goes back. If a record cannot be made, the loop stops and later groups stay as
// they were.
int favNamesStore(const std::u16string names[8]) {
  storeLock();
  int ok = 1;
  for (int32_t n = 1; n <= 8; ++n) {
    RecordRef<Favourite> old = favouriteGroup(n);
    if (old && std::u16string(old->name.begin(), old->name.end()) == names[n - 1]) continue;
    auto* f = recordNew<Favourite>(uint32_t(n));
    if (!f) {
      ok = 0;
      break;
    }
    f->name = names[n - 1].c_str();
    if (old) Records<Favourite>::remove(const_cast<Favourite*>(old.get()));
    if (!Records<Favourite>::add(f)) {
      object_delete(f);
      if (old) Records<Favourite>::add(old);
      ok = 0;
    }
  }
  // save() is called before ok is tested, so whatever was changed is saved even after a failure.
  // The result is 1 only if every change and the save succeeded.
  ok = Records<Favourite>::save() && ok;
  storeUnlock();
  return ok;
}

// The argument is a pointer to the channel id. The dialog fails when the channel or its transport
// is not found. okCloses is 0, so OK reaches the menu and activates the entry under the cursor.
int DeleteGroupDialog::classInit(Object* self, void* argument) {
  if (!argument) return 0;
  DialogRecord record;
  record.titleId = STR_CHMAN_DELETE_ASK;
  record.width = 320;
  record.height = 220;
  record.okCloses = 0;
  if (!object_initAsParent(self, &record, kClassId)) return 0;
  auto* d = static_cast<DeleteGroupDialog*>(self);
  d->channel = *static_cast<const uint32_t*>(argument);
  RecordRef<Channel> c = channelById(d->channel);
  RecordRef<Transport> t = c ? transportOfChannel(c.get()) : RecordRef<Transport>();
  if (!t) return 0;
  const auto all = MenuEntry{int32_t(ChManGroup::all), 0, STR_CHMAN_GROUP_ALL, nullptr, 0};
  MenuEntry entries[3];
  int32_t count = 0;
  // A satellite transport offers transponder, satellite and all. An IP one offers stream and all.
  // Anything else offers multiplex and all. This makes at most three entries, the size of the
  // array.
  switch (deliveryOf(t->satelliteId)) {
    case DeliverySystem::satellite:
      entries[count++] = MenuEntry{int32_t(ChManGroup::transport), 0, STR_CHMAN_GROUP_TRANSPONDER, nullptr, 0};
      entries[count++] = MenuEntry{int32_t(ChManGroup::satellite), 0, STR_CHMAN_GROUP_SATELLITE, nullptr, 0};
      break;
    case DeliverySystem::ip:
      entries[count++] = MenuEntry{int32_t(ChManGroup::transport), 0, STR_CHMAN_GROUP_STREAM, nullptr, 0};
      break;
    default:
      entries[count++] = MenuEntry{int32_t(ChManGroup::transport), 0, STR_CHMAN_GROUP_MULTIPLEX, nullptr, 0};
      break;
  }
  entries[count++] = all;
  MenuRecord m;
  m.count = count;
  m.width = 280;
  m.entries = entries;
  m.activated = groupActivated;
  m.userData = d;
  if (!(d->menu = menuNew(&m))) return 0;
  // The menu is taken off the desktop, then placed inside the dialog, centred horizontally at the
  // top of the inner area.
  containerRemoveChild(desktopGet(), d->menu);
  const Rect inner = dialogInnerRect(d);
  containerAddChild(d, d->menu, inner.x + (inner.width - widgetRect(d->menu).width) / 2, inner.y);
  containerSetFocusChild(d, d->menu);
  return 1;
}

void DeleteGroupDialog::classDestroy(Object* self) { widgetDestroy(static_cast<DeleteGroupDialog*>(self)->menu); }

DeleteGroupDialog* deleteGroupOpen(uint32_t channelId, GroupDeleted done, void* user) {
  // Passing the address of the parameter works because classInit copies the id while object_create
  // runs.
  auto* d = object_create<DeleteGroupDialog>(&channelId);
  if (!d) return nullptr;
  d->done = done;
  d->user = user;
  return static_cast<DeleteGroupDialog*>(show(d));
}

// There are four rows of at most four digits each, enough for the highest PID, 8191.
int PIDInputDialog::classInit(Object* self, void* argument) {
  if (!argument) return 0;
  const auto& preset = *static_cast<const ChannelPids*>(argument);
  DialogRecord record;
  record.titleId = STR_CHMAN_PIDS;
  record.width = 366;
  record.height = 240;
  if (!object_initAsParent(self, &record, kClassId)) return 0;
  auto* d = static_cast<PIDInputDialog*>(self);
  const std::u16string values[kPidRows] = {chmanDecimal(preset.video), chmanDecimal(preset.audio),
                                           chmanDecimal(preset.pcr), chmanDecimal(preset.teletext)};
  const int32_t labels[kPidRows] = {STR_CHMAN_VIDEO_PID, STR_CHMAN_AUDIO_PID, STR_CHMAN_PCR_PID,
                                    STR_CHMAN_TELETEXT_PID};
  InputTextData data[kPidRows];
  InputRowRecord rows[kPidRows];
  for (int32_t i = 0; i < kPidRows; ++i) {
    data[i] = InputTextData{values[i].c_str(), kInputDigits, 4, 0};
    rows[i] = InputRowRecord{kLabelText, labels[i], nullptr, kRowText, &data[i]};
  }
  if (!(d->form = chmanFormInit(d, rows, kPidRows, 350, 250))) return 0;
  d->handleEvent = pidKeys;
  return 1;
}

void PIDInputDialog::classDestroy(Object* self) { widgetDestroy(static_cast<PIDInputDialog*>(self)->form); }

PIDInputDialog* pidInputOpen(const ChannelPids& preset, PidsDone done, void* user) {
  auto* d = object_create<PIDInputDialog>(const_cast<ChannelPids*>(&preset));
  if (!d) return nullptr;
  d->done = done;
  d->user = user;
  return static_cast<PIDInputDialog*>(show(d));
}

// Each row must hold a number from 0 to 8191, and an empty row fails. On failure, the fields for
// rows before the bad one have already been written to `out`.
bool pidInputValues(PIDInputDialog* d, ChannelPids* out) {
  if (!d || !d->form || !out) return false;
  int32_t* fields[kPidRows] = {&out->video, &out->audio, &out->pcr, &out->teletext};
  for (int32_t i = 0; i < kPidRows; ++i)
    if (!chmanFormNumber(d->form, i, kMaxPid, fields[i])) return false;
  return true;
}

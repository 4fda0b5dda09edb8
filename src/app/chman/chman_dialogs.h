#pragma once
// The channel manager's dialogs: the channel editor (number with move or swap, and name), the names of
// the eight favourite groups, the deletion of a group of channels, and the PIDs of a channel. Each
// lives until confirmed or cancelled and destroys itself; results go to the caller's callback, whose
// user data names the caller by serial. Runs on the event task under the toolkit lock.
#include <cstdint>
#include <string>

#include "app/chman/chman_save.h"
#include "gui/windows/dialog.h"

class InputTable;
class Menu;

enum ChManEditMode : int32_t { kEditMove = 0, kEditSwap = 1 };
struct ChannelEdit {
  int32_t number = 0;
  int32_t mode = kEditMove;
  std::u16string name;
};
using ChannelEditDone = void (*)(const ChannelEdit& edit, void* user);

class EditChannelDialog : public Dialog {
 public:
  ORB_CLASS(EditChannelDialog, 90, Dialog)
  static int classInit(Object* self, void* argument);  // the argument: the ChannelEdit to show
  static void classDestroy(Object* self);

  InputTable* form = nullptr;
  ChannelEditDone done = nullptr;
  void* user = nullptr;
};
EditChannelDialog* editChannelOpen(const ChannelEdit& preset, ChannelEditDone done, void* user);
// The dialog's values; false (nothing given) for an empty or zero number.
bool editChannelValues(EditChannelDialog* d, ChannelEdit* out);

class FavNameDialog : public Dialog {
 public:
  ORB_CLASS(FavNameDialog, 92, Dialog)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);

  InputTable* form = nullptr;
  std::u16string labels[8];
  void (*done)(void* user) = nullptr;
  void* user = nullptr;
};
// `done` runs after the names were stored.
FavNameDialog* favNameOpen(void (*done)(void* user), void* user);
// Writes the eight names into the favourite groups (creating the missing ones) and saves them.
int favNamesStore(const std::u16string names[8]);

using GroupDeleted = void (*)(int removed, void* user);
class DeleteGroupDialog : public Dialog {
 public:
  ORB_CLASS(DeleteGroupDialog, 209, Dialog)
  static int classInit(Object* self, void* argument);  // the argument: the channel id (uint32_t*)
  static void classDestroy(Object* self);

  Menu* menu = nullptr;
  uint32_t channel = 0;
  GroupDeleted done = nullptr;
  void* user = nullptr;
};
DeleteGroupDialog* deleteGroupOpen(uint32_t channelId, GroupDeleted done, void* user);

struct ChannelPids {
  int32_t video = 0, audio = 0, pcr = 0, teletext = 0;
};
using PidsDone = void (*)(const ChannelPids& pids, void* user);
class PIDInputDialog : public Dialog {
 public:
  ORB_CLASS(PIDInputDialog, 91, Dialog)
  static int classInit(Object* self, void* argument);  // the argument: the ChannelPids to show
  static void classDestroy(Object* self);

  InputTable* form = nullptr;
  PidsDone done = nullptr;
  void* user = nullptr;
};
PIDInputDialog* pidInputOpen(const ChannelPids& preset, PidsDone done, void* user);
bool pidInputValues(PIDInputDialog* d, ChannelPids* out);

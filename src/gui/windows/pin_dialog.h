#pragma once
// The PIN entry window the application opens for a PIN request (event kind 16): four masked digits
// under "Enter PIN". OK checks them: a right PIN is accepted (the request's callback runs and the PIN
// is not asked again until the next application window); a wrong one is told and, when the request
// allows it, asked for again.
#include "gui/windows/input_dialogs.h"
#include "gui/windows/pin.h"

constexpr int32_t kPinDialogWidth = 380;
constexpr int32_t kPinDigits = 4;

// The application's own check (configured PIN or master number), used when a request names none.
void pinSetDefaultChecker(PinChecker checker);
// The keys the application still takes while the dialog asks (the viewing states' channel change):
// the handler returns 1 when it took the key. Null: none.
void pinSetPassThrough(int (*keys)(const UiEvent* event));
// Opens the dialog for the request (copied), or shows the one already open with the new request;
// null when it cannot be made.
TextInputDialog* pinDialogOpen(const PinRequest* request);
// The callback of the request the open PIN dialog answers; null when none is open.
PinCallback pinDialogCallback();
// Closes the open PIN dialog (as if its exit key was pressed); nothing when none is open.
void pinDialogClose();

#pragma once
// The rules of the timer screens that need no widget: which timers the list shows, the target the
// record key gives next, a new timer's target, and the editor's limits on the end and the start of a
// Monday-to-Friday timer.
#include <cstdint>

// Switch-only timers may run this long; recordings at most kRecordingMaxDuration.
constexpr int64_t kSwitchTimerMaxSeconds = 65535;
constexpr int64_t kTimerMinSeconds = 60;

// The timer list shows kind 0 and the kinds above 15 (no sleep, standby or update timer).
bool timerListed(uint32_t kind);
// The record key's step: 0 -> 1 with the disk mounted, else 2 with the USB store, else 0;
// 1 -> 2 with the USB store, else 0; 2 -> 0.
uint16_t timerNextTarget(uint16_t target, bool diskMounted, bool usbMounted);
// A new timer's target: the disk when mounted, else the USB store when mounted, else switch only.
uint16_t timerDefaultTarget(bool diskMounted, bool usbMounted);
// The end kept at least 60 s after the start and at most 14400 s (recordings) or 65535 s (switch
// only) after it.
int64_t timerClampEnd(int64_t start, int64_t end, uint16_t target);
// A Monday-to-Friday start (local seconds) on a Saturday or Sunday moves on to the Monday.
int64_t timerWeekdayStart(int64_t localStart, uint16_t repeat);
// The string id of a repeat mode's text (modes 0..8; others: the once text).
int32_t timerRepeatTextId(uint16_t repeat);
// The icon of the target cell: the conflict icon, else the disk, USB or switch icon.
int32_t timerTargetIcon(uint16_t target, bool conflict);

#include <string>
// "<date> <hh:mm>" of local seconds, the date in the menu language's style.
std::u16string timerDateTimeText(int64_t local);
// The date alone, in the same style.
std::u16string timerDateText(int64_t local);
// "hh:mm" of local seconds.
std::u16string timerTimeText(int64_t local);
// Whether the store volume ("hdd", "usb") is mounted.
bool managerMounted(const char* volume);

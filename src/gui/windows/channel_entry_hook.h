#pragma once
// What the channel-number bar asks of TV control and the on-screen manager. Those upper layers fill
// it in at start-up (digitBarSetChannels); until then the bar finds no channels.
#include <cstdint>
#include <string>
#include <vector>

class DigitBarChannels {
 public:
  virtual ~DigitBarChannels() = default;
  // The channel-number limit of the current viewing state.
  virtual int32_t channelLimit() { return 1000; }
  // The numbers of the TV channels whose number, in decimal, begins with `digits`.
  virtual std::vector<int32_t> numbersBeginningWith(const std::string& digits) = 0;
  // Selects the channel with that number in the current channel list; false when there is none.
  virtual bool selectNumber(int32_t number) = 0;
  // Shows the current channel's number again after an entry that selected nothing.
  virtual void restoreCurrentNumber() {}
  // The TV channels whose name contains the text, ignoring case, in list order.
  struct Found {
    uint32_t id;
    std::u16string name;
  };
  virtual std::vector<Found> namesContaining(const std::u16string& text) = 0;
  virtual void selectChannel(uint32_t id) = 0;
};

void digitBarSetChannels(DigitBarChannels* channels);
DigitBarChannels* digitBarChannels();

// The channel-number bar's questions answered from the current list: numbers that begin with the
// typed digits, names that contain the typed text, and selecting what the viewer chose.
#include "broadcast/tv/tv_digit_bar.h"

#include <string>

#include "broadcast/tv/tv_control.h"
#include "gui/windows/channel_entry_hook.h"
#include "runtime/text/charset_tables.h"

namespace {

// The name search compares on the receiver's folding table (every script it has letters for); without
// the table it falls back to ASCII and the Latin-1 letters.
char16_t folded(const char16_t* upper, char16_t c) {
  if (upper) return charset_fold(upper, c);
  if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<char16_t>(c + 32);
  return c;
}

bool containsFolded(const RecordText& name, const std::u16string& text) {
  if (text.empty()) return true;
  const char16_t* upper = charset_uppercaseTable();
  for (size_t at = 0; at + text.size() <= name.size(); ++at) {
    size_t i = 0;
    while (i < text.size() && folded(upper, name[at + i]) == folded(upper, text[i])) ++i;
    if (i == text.size()) return true;
  }
  return false;
}

// Walks the current list in order; stops when `visit` returns true and hands back that channel.
template <class F>
RecordRef<Channel> walkList(F visit) {
  int mode = tvMode();
  for (int p = 0, n = tvListSize(mode); p < n; ++p)
    if (RecordRef<Channel> c = tvListAt(mode, p); c && visit(*c.get())) return c;
  return {};
}

class TvDigitBarChannels final : public DigitBarChannels {
 public:
  std::vector<int32_t> numbersBeginningWith(const std::string& digits) override {
    std::vector<int32_t> out;
    walkList([&](const Channel& c) {
      if (std::to_string(c.number).starts_with(digits)) out.push_back(c.number);
      return false;
    });
    return out;
  }
  bool selectNumber(int32_t number) override {
    return select(walkList([&](const Channel& c) { return c.number == number; }));
  }
  std::vector<Found> namesContaining(const std::u16string& text) override {
    std::vector<Found> out;
    walkList([&](const Channel& c) {
      if (containsFolded(c.name, text)) out.push_back({c.serial, std::u16string(c.name.begin(), c.name.end())});
      return false;
    });
    return out;
  }
  void selectChannel(uint32_t id) override {
    select(walkList([&](const Channel& c) { return c.serial == id; }));
  }

 private:
  static bool select(const RecordRef<Channel>& channel) {
    if (!channel) return false;
    tvSelectChannel(channel.get(), kTvMain, tvMode(), false);
    return true;
  }
};

}  // namespace

void tvConnectDigitBar() {
  static TvDigitBarChannels channels;
  digitBarSetChannels(&channels);
}

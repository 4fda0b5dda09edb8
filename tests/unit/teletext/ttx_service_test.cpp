/*
 * Exercises the teletext service end to end. Packets built by the ttxtest helpers are pushed
 * through the demux tap of a chosen tuner and PID. The tests then read back what teletextView,
 * teletextRequest and ttxComposeHeader report. The fixture records pool use when it is built and
 * stops teletext in TearDown, so a test can check that a stop gave back every teletext and
 * POOL_IFRAME block. One test runs a feeding thread while the service is stopped and started
 * again.
 */
#include "broadcast/teletext/ttx_service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "devices/demux/demux_tap.h"
#include "runtime/pool.h"
#include "ttx_packets.h"

using namespace ttxtest;

namespace {

constexpr int kPid = 0x240;

// Sends the packets as one PES through the tuner's taps.
void send(int tuner, const std::vector<Bytes>& packets, int pid = kPid) {
  // Static, so one counter persists over every send in the process, whatever the tuner or PID;
  // transport receives it with each PES.
  static int counter = 0;
  // The PES payload is split into transport packets, and each is handed to the tap of the given
  // tuner, which is how packets reach the demux in these tests.
  for (const Bytes& t : transport(pid, payload(packets), counter)) demux_tapPacket(tuner, t.data());
}

// Page `number` with one text row and links, then the filler header that ends it.
void sendPage(int tuner, int number, const std::string& row, const std::vector<Link>& links = {}, int pid = kPid) {
  // The magazine is the hundreds digit: page 150 gives magazine 1, tens 5 and units 0.
  const int m = number / 100;
  send(tuner,
       {headerPacket({.magazine = m, .tens = number / 10 % 10, .units = number % 10, .text = "HEAD 10:00:00"}),
        rowPacket(m, 1, row), linksPacket(m, links)},
       pid);
  // A second header in the same magazine, with tens and units 15, closes the page just sent; its
  // text becomes the rolling header, as the check on row 0 of v.rolling shows.
  send(tuner, {headerPacket({.magazine = m, .tens = 15, .units = 15, .text = "ROLL 10:00:01"})}, pid);
}

std::string row(const TtxPageData& p, int r) {
  // Takes exactly kTtxColumns characters, so trailing spaces are compared too; the header test
  // relies on this for its full-width rows.
  return std::string(reinterpret_cast<const char*>(p.text[r]), kTtxColumns);
}

class TeletextServiceTest : public ::testing::Test {
 protected:
  void TearDown() override { teletextStop(); }
  // Read before the test body starts teletext; after teletextStop the in-use counts must match
  // again.
  int64_t teletextBytes = pool_stats(POOL_TELETEXT).bytesInUse, pesBytes = pool_stats(POOL_IFRAME).bytesInUse;
};

}  // namespace

TEST_F(TeletextServiceTest, ShowsThePageFromItsTunerAndPid) {
  ASSERT_TRUE(teletextStart(1, kPid, 150));
  TtxView v = teletextView();
  EXPECT_TRUE(v.running);
  EXPECT_EQ(v.requested, 150);
  // Before any packet arrives, the view already carries the requested number, with found still
  // false.
  EXPECT_FALSE(v.found);
  EXPECT_EQ(v.page.number, 150);
  // The same page on the wrong tuner, and then on the neighbouring PID, must both be ignored.
  sendPage(0, 150, "OTHER TUNER");
  sendPage(1, 150, "OTHER PID", {}, kPid + 1);
  EXPECT_FALSE(teletextView().found);
  sendPage(1, 150, "RIGHT ONE");
  v = teletextView();
  // Only the page of our tuner and PID arrived.
  ASSERT_TRUE(v.found);
  EXPECT_EQ(row(v.page, 1).substr(0, 9), "RIGHT ONE");
  // Row 0 keeps the header text from column 8; it comes from the closing filler header, not from
  // page 150's own header.
  EXPECT_EQ(row(v.rolling, 0).substr(8, 13), "ROLL 10:00:01");
  teletextStop();
  EXPECT_FALSE(teletextRunning());
  EXPECT_FALSE(teletextView().running);
  // Once stopped, a request is refused and returns 0 rather than a page number.
  EXPECT_EQ(teletextRequest(200), 0);
  EXPECT_EQ(pool_stats(POOL_TELETEXT).bytesInUse, teletextBytes);
  EXPECT_EQ(pool_stats(POOL_IFRAME).bytesInUse, pesBytes);
}

TEST_F(TeletextServiceTest, RefusesBadStarts) {
  struct Case {
    int tuner, pid, page;
  } cases[] = {{-1, kPid, 100}, {3, kPid, 100},  // past the two tuners and the DVR source
               {0, 0, 100},     {0, 0x1FFF, 100}, {0, kPid, 99}, {0, kPid, 900}};
  // Pages 99 and 900 fail here while 899 is accepted later, so valid pages run from 100 to 899;
  // each refusal must leave nothing running.
  for (const Case& c : cases) {
    EXPECT_FALSE(teletextStart(c.tuner, c.pid, c.page)) << c.tuner << " " << c.pid << " " << c.page;
    EXPECT_FALSE(teletextRunning());
  }
}

TEST_F(TeletextServiceTest, RequestsFollowLinksNeighboursAndHistory) {
  ASSERT_TRUE(teletextStart(0, kPid, 100));
  // Links in order: red, green, yellow, blue, a fifth that no step uses, and index. The yellow one
  // has tens and units of 15, which the steps treat as no link.
  sendPage(0, 100, "INDEX", {{1, 2, 0}, {3, 0, 0}, {8, 15, 15}, {7, 7, 7}, {1, 0, 1}, {5, 0, 0}});
  sendPage(0, 300, "THREE", {});
  struct Step {
    const char* what;
    int32_t request, page;
  } steps[] = {
      {"red link", kTtxLinkRed, 120},
      {"back to the page before", kTtxBack, 100},
      {"green link", kTtxLinkRed - 1, 300},
      {"page without links: red steps back", kTtxLinkRed, 299},
      {"green steps on", kTtxLinkRed - 1, 300},
      {"yellow without a link stays", kTtxLinkBlue + 1, 300},
      {"index without a link", kTtxIndexPage, 100},
      {"index link", kTtxIndexPage, 500},
      {"next page received", kTtxNextPage, 100},
      {"previous page received", kTtxPreviousPage, 300},
      {"yellow link of 100 is none", 100, 100},
      {"yellow", kTtxLinkBlue + 1, 100},
      {"blue link", kTtxLinkBlue, 777},
      {"a number", 899, 899},
      {"nonsense", 950, 899},
      {"nonsense below", -5, 899},
  };
  // Each step starts from the page the previous one left. From 100, red goes to 120 even though
  // 120 was never received. On 300, which has no links, red and green step to 299 and back to 300,
  // and index falls back to 100. Next and previous cycle through the received pages 100 and 300,
  // wrapping from 500 to 100 and from 100 to 300. Numbers out of range keep the current page.
  for (const Step& s : steps) EXPECT_EQ(teletextRequest(s.request), s.page) << s.what;
  // The last accepted request, 899; the refused 950 and -5 left it unchanged.
  EXPECT_EQ(teletextRequested(), 899);
}

TEST_F(TeletextServiceTest, HeaderShowsTheNumberAndTheRollingClock) {
  TtxPageData rolling, page;
  ttxBlankPage(rolling, 0);
  rolling.rows = 1;
  // The first 8 columns are left for the page number; the 32 header characters start at column 8.
  std::memcpy(rolling.text[0] + 8, "ROLLING HEADER          12:34:56", 32);
  ttxBlankPage(page, 123);
  std::memcpy(page.text[0] + 8, "PAGE HEADER             11:11:11", 32);
  struct Case {
    const char* what;
    bool found;
    uint16_t control;
    const char* label;
    const char* row;
  } cases[] = {
      {"searched", false, 0, "123", " 123    ROLLING HEADER          12:34:56"},
      {"typing", false, 0, "12-", " 12-    ROLLING HEADER          12:34:56"},
      {"found", true, 0, "123", " 123    PAGE HEADER             12:34:56"},
      {"header suppressed", true, kTtxSuppressHeader, "123", " 123                            12:34:56"},
  };
  // The label fills columns 1 to 3. The text after it comes from the rolling header while
  // searching or typing, and from the page once found. In every case the last eight characters,
  // the clock, come from the rolling header, and kTtxSuppressHeader blanks the page's text but
  // keeps that clock.
  for (const Case& c : cases) {
    // A found page keeps its own received header; otherwise a blank page numbered 123 is used.
    TtxPageData shown = c.found ? page : TtxPageData{};
    if (!c.found) ttxBlankPage(shown, 123);
    shown.control = c.control;
    ttxComposeHeader(shown, c.found, rolling, c.label);
    EXPECT_EQ(row(shown, 0), c.row) << c.what;
  }
  // Before any header: the number alone.
  TtxPageData alone;
  ttxBlankPage(alone, 100);
  // The value-initialised rolling page has no rows, so nothing but the label is written.
  ttxComposeHeader(alone, false, TtxPageData{}, "100");
  EXPECT_EQ(row(alone, 0), " 100" + std::string(36, ' '));
}

// The reader task feeds while the screen asks and teletext stops and starts again.
TEST_F(TeletextServiceTest, ReaderAndScreenTogether) {
  ASSERT_TRUE(teletextStart(0, kPid, 150));
  std::atomic<bool> done{false};
  // Keeps feeding pages 150 and 151 on tuner 0, including while the service is stopped between
  // restarts.
  std::thread reader([&] {
    while (!done.load()) {
      sendPage(0, 150, "FED");
      sendPage(0, 151, "FED");
    }
  });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!teletextView().found && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  EXPECT_TRUE(teletextView().found);
  // Twenty rounds alternate a page request and a next-page request, each followed by a stop and a
  // restart on page 151, while packets keep arriving.
  for (int i = 0; i < 20; ++i) {
    teletextRequest(i % 2 ? kTtxNextPage : 150);
    teletextStop();
    ASSERT_TRUE(teletextStart(0, kPid, 151));
  }
  done.store(true);
  reader.join();
  teletextStop();
  // Checked only after the reader has joined and teletext has stopped, so no feed can still hold a
  // page.
  EXPECT_EQ(pool_stats(POOL_TELETEXT).bytesInUse, teletextBytes);
}

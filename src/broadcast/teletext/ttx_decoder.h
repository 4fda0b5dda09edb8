#pragma once
// The teletext decoder: from the PES payloads of a teletext stream to a cache of pages, the latest
// version of every page 100..899. A page goes into the cache once it was sent whole (its magazine's
// next header ends it) and replaces the version before. The rolling header (the latest header of any
// page, with the broadcaster's clock) is kept apart. Memory is bounded: one page per page number and
// one page in progress per magazine, all from the teletext pool; every length is checked.
//
// Not shared between tasks: one owner feeds and asks it (the teletext service guards it).
#include <array>
#include <cstddef>
#include <cstdint>

#include "broadcast/teletext/ttx_page.h"

class TtxDecoder {
 public:
  TtxDecoder() = default;
  TtxDecoder(const TtxDecoder&) = delete;
  TtxDecoder& operator=(const TtxDecoder&) = delete;
  ~TtxDecoder();

  // A PES payload of private_stream_1: the data identifier (0x10..0x1F) and data units; anything else
  // is ignored.
  void pes(const uint8_t* payload, size_t size);
  // One 42-byte packet (address and 40 bytes) as sent, bit order not yet reversed.
  void packet(const uint8_t* data);
  // Forgets every page.
  void clear();

  // The cached page, or null.
  const TtxPageData* page(int32_t number) const;
  // The next (step 1) or previous (step -1) page number after `number` that is cached, or 0.
  int32_t neighbour(int32_t number, int step) const;
  // The latest header of any page: number, national option and row 0; number 0 before the first.
  const TtxPageData& rollingHeader() const { return rolling_; }
  // Counts every page that went into the cache.
  uint32_t pagesStored() const { return stored_; }
  // Packets dropped for a damaged address, and pages lost for want of memory.
  uint32_t damaged() const { return damaged_; }

 private:
  static constexpr int kPages = 800;
  void header(int magazine, const uint8_t* data);
  void row(int magazine, int row, const uint8_t* data);
  void links(int magazine, const uint8_t* data);
  void finish(int magazine);
  TtxPageData* slot(int32_t number);

  std::array<TtxPageData*, kPages> cache_{};
  std::array<TtxPageData*, 8> building_{};  // the page in progress per magazine (index magazine - 1)
  std::array<bool, 8> active_{};            // its magazine's rows belong to it
  TtxPageData rolling_;
  uint32_t stored_ = 0, damaged_ = 0;
};

#include "generate.h"

#include <set>

#include "elementary.h"
#include "manifest.h"
#include "si.h"
#include "tables.h"
#include "test_card.h"
#include "tone.h"

namespace streamgen {

namespace {

const std::array<uint8_t, 8> kEvenKey = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
const std::array<uint8_t, 8> kOddKey = {0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xF0, 0x0F};

}  // namespace

namespace {

// A copy of the first section with the next version and a damaged CRC_32, as a receiver meets one
// on the air before the good section.
Bytes damagedCopy(Bytes s) {
  s[5] = static_cast<uint8_t>((s[5] & 0xC1) | ((((s[5] >> 1) + 1) & 0x1F) << 1));
  s[s.size() - 1] ^= 0x5A;
  return s;
}

// Present/following and schedule sections of every service of `tr` that has them.
void eventSections(const Fixture& f, const Transport& tr, int64_t base, unsigned pfTable, unsigned schedTable,
                   bool withSchedule, std::vector<Bytes>& pf, std::vector<Bytes>& schedule) {
  for (size_t index = 0; index < tr.services.size(); ++index) {
    const Service& s = tr.services[index];
    unsigned days = withSchedule ? s.scheduleDays : 0;
    if (!s.eitPf && !days) continue;
    std::vector<Event> events = makeEvents(f, tr, index, base, days);
    if (s.eitPf)
      for (Bytes& x : eitPf(f, tr, s, pfTable, base, events)) pf.push_back(std::move(x));
    if (days)
      for (Bytes& x : eitSchedule(f, tr, s, schedTable, base, events, days)) schedule.push_back(std::move(x));
  }
}

}  // namespace

MuxPlan planStream(const Fixture& f, const Transport& t, int64_t base) {
  MuxPlan plan;
  plan.durationMs = t.durationMs;
  plan.bitrateKbps = t.bitrateKbps;
  plan.evenKey = kEvenKey, plan.oddKey = kOddKey;
  // Repetition: PAT and PMT every 100 ms, SDT and EIT present/following every 250 ms, NIT, CAT and
  // time tables every 500 ms, the schedule once per loop, each section at its own time.
  const bool packed = t.packed || t.defects;
  auto add = [&](const PsiTables& psi, unsigned from, unsigned to) {
    plan.tables.push_back({0x0000, psi.pat, 100, 0, from, to, packed});
    for (const auto& [pid, sections] : psi.pmts) plan.tables.push_back({pid, sections, 100, 0, from, to, packed});
    if (!psi.cat.empty()) plan.tables.push_back({0x0001, psi.cat, 500, 0, from, to, packed});
    if (!psi.nit.empty()) plan.tables.push_back({kNitPid, psi.nit, 500, 0, from, to, packed});
    if (!psi.sdt.empty()) {
      std::vector<Bytes> sdt = psi.sdt;
      if (t.defects) sdt.insert(sdt.begin(), damagedCopy(sdt.front()));
      plan.tables.push_back({kSdtPid, sdt, 250, 0, from, to, packed});
    }
  };
  auto addEvents = [&](const Transport& tr, unsigned from, unsigned to) {
    if (!tr.eit) return;
    std::vector<Bytes> pf, schedule;
    eventSections(f, tr, base, 0x4E, 0x50, true, pf, schedule);
    if (tr.otherTransport)
      eventSections(f, *f.transport(tr.network, tr.otherTransport), base, 0x4F, 0x60, tr.otherSchedule, pf, schedule);
    plan.tables.push_back({kEitPid, pf, 250, 0, from, to, packed});
    if (!schedule.empty()) plan.tables.push_back({kEitPid, schedule, t.durationMs, 1, from, to, packed});
  };
  if (!t.changes) {
    add(psiTables(f, t), 0, 0);
    addEvents(t, 0, 0);
  } else {
    // First half as listed, second half with the changes; tables whose content changed (and the
    // NIT in any case) carry the next version there. A looping reader sees the versions alternate.
    // A service that leaves the PAT and SDT leaves the event tables too.
    const Transport firstHalf = halfOf(t, 1), secondHalf = halfOf(t, 2);
    PsiTables first = psiTables(f, firstHalf), second = psiTables(f, secondHalf);
    bumpChanged(second.pat, first.pat, false);
    for (auto& [pid, sections] : second.pmts) bumpChanged(sections, first.pmts[pid], false);
    bumpChanged(second.nit, first.nit, true);
    bumpChanged(second.sdt, first.sdt, false);
    add(first, 0, t.durationMs / 2);
    add(second, t.durationMs / 2, t.durationMs);
    addEvents(firstHalf, 0, t.durationMs / 2);
    addEvents(secondHalf, t.durationMs / 2, t.durationMs);
  }
  std::vector<Bytes> times;
  if (t.tdt) times.push_back(tdtSection(base));
  if (t.tot) times.push_back(totSection(t, base));
  if (!times.empty()) plan.tables.push_back({kTimePid, times, 500});
  unsigned counter = 0;
  for (const Service& s : t.services)
    if (s.ecmPid)
      plan.tables.push_back({s.ecmPid, {caMessage(0x80, counter), caMessage(0x81, counter + 1)}, 500}), ++counter;
  if (t.emmPid) plan.tables.push_back({t.emmPid, {caMessage(0x82, 7)}, 1000});

  // Payload: two pictures per video stream (or a moving test card for MPEG-2 and H.264 video), three audio
  // frames (or a tone for MPEG audio), one teletext and one subtitle packet (a display set per page).
  std::set<unsigned> pcrs;
  const unsigned cardKbps = testCardKbps(t);
  for (const Service& s : t.services) {
    if (s.pmtMissing) continue;
    pcrs.insert(s.pcrPid);
    for (const ElementaryStream& e : s.streams) {
      if ((e.kind == EsKind::mpeg2video || e.kind == EsKind::h264) && testCardsOn()) {
        std::vector<PesUnit> card = testCardUnits(s, e, t, cardKbps);
        if (!card.empty()) {
          plan.pes.insert(plan.pes.end(), card.begin(), card.end());
          continue;
        }
      }
      if (isAudio(e.kind) && testCardsOn()) {
        std::vector<PesUnit> frames = toneUnits(s, e, t);
        if (!frames.empty()) {
          plan.pes.insert(plan.pes.end(), frames.begin(), frames.end());
          continue;
        }
      }
      std::vector<double> at = isVideo(e.kind)   ? std::vector<double>{0.25, 0.75}
                               : isAudio(e.kind) ? std::vector<double>{0.2, 0.5, 0.8}
                                                 : std::vector<double>{0.4};
      for (double frac : at) {
        // Each stream at its own moment, so that the pictures of all services do not fall due together.
        unsigned ms = static_cast<unsigned>(frac * t.durationMs) + (e.pid * 37 % 101);
        Bytes pes = pesFor(e, static_cast<uint64_t>(1700 + ms) * 90);
        if (!pes.empty()) plan.pes.push_back({e.pid, ms, pes, s.scramble});
      }
    }
  }
  plan.pcrPids.assign(pcrs.begin(), pcrs.end());
  return plan;
}

StreamFile generateStream(const Fixture& f, const Transport& t, int64_t base) {
  StreamFile out;
  out.path = t.file;
  MuxPlan plan = planStream(f, t, base);
  out.data = multiplex(plan);
  if (t.defects) {
    // Junk before the first sync byte, as a recording that starts in the middle of a packet has.
    Bytes junk(100);
    for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<uint8_t>(0x30 + i % 16);
    out.data.insert(out.data.begin(), junk.begin(), junk.end());
  }
  out.manifest = manifestOf(f, t, base, plan, out.data.size() / 188, out.data.size() % 188);
  return out;
}
}  // namespace streamgen

/*
 * Builds the JSON manifest of one generated stream file from the fixture, the transport, the
 * loop's start time and the mux plan. manifestOf is the entry point, and the helpers in the
 * anonymous namespace each render one part: text, delivery, events, NIT, other SDT, PAT programs,
 * elementary streams and the second half. Section counts and event data come from calling the same
 * builders that make the stream (patSections, sdtSections, nitSections, makeEvents) with the same
 * transport. So the manifest agrees with the multiplexed tables only while both sides pass
 * identical inputs. When a transport's tables change halfway, the top level describes half 1 and
 * "second_half" describes half 2.
 */
#include "manifest.h"

#include <set>

#include "events.h"
#include "si.h"
#include "tables.h"

namespace streamgen {

namespace {

// ---------------------------------------------------------------- manifest helpers

Json textJson(const Text& t) {
  Json j = Json::object();
  // For the "raw" table the decoded text is null, so only the hex bytes describe the string.
  j.set("text", t.table == "raw" ? Json() : Json(t.utf8));
  j.set("hex", hex(t.bytes));
  j.set("table", t.table);
  return j;
}

// Any letter other than H, V or L yields "right".
const char* polarisationName(char p) {
  return p == 'H' ? "horizontal" : p == 'V' ? "vertical" : p == 'L' ? "left" : "right";
}

Json deliveryJson(const Fixture& f, const Delivery& d) {
  Json j = Json::object();
  switch (d.kind) {
    case DeliveryKind::satellite: {
      const Satellite* sat = f.satellite(d.satellite);
      j.set("type", "satellite");
      j.set("frequency_khz", d.frequencyKhz);
      j.set("satellite", d.satellite);
      // The signed satellite position is split into a magnitude and an east flag. For example, -50
      // gives orbital_position 50, east false and position_hundredths -500. An unknown satellite
      // gives 0, true and 0.
      j.set("orbital_position", sat ? (sat->position < 0 ? -sat->position : sat->position) : 0);
      j.set("east", sat ? sat->position >= 0 : true);
      j.set("position_hundredths", sat ? sat->position * 10 : 0);
      j.set("polarisation", std::string(1, d.polarisation));
      // Uses the same letter order as polarisationName, so any unrecognised letter maps to 3.
      j.set("polarization_code", d.polarisation == 'H' ? 0 : d.polarisation == 'V' ? 1 : d.polarisation == 'L' ? 2 : 3);
      j.set("polarisation_name", polarisationName(d.polarisation));
      // An empty satellite modulation is reported as QPSK.
      j.set("modulation", d.modulation.empty() ? "QPSK" : d.modulation);
      j.set("symbol_rate", d.symbolRate);
      j.set("fec", d.fec);
      j.set("fec_code", fecCode(d.fec));
      break;
    }
    case DeliveryKind::cable:
      j.set("type", "cable");
      j.set("frequency_khz", d.frequencyKhz);
      j.set("modulation", d.modulation);
      j.set("modulation_code", cableModulationCode(d.modulation));
      j.set("symbol_rate", d.symbolRate);
      // An empty cable FEC is reported as code 15 instead of being passed to fecCode.
      j.set("fec_code", d.fec.empty() ? 15u : fecCode(d.fec));
      break;
    case DeliveryKind::terrestrial:
      j.set("type", "terrestrial");
      j.set("frequency_khz", d.frequencyKhz);
      j.set("bandwidth_code", d.bandwidthCode);
      j.set("constellation", d.modulation);
      j.set("constellation_code", terrestrialConstellationCode(d.modulation));
      j.set("hierarchy", d.hierarchy);
      j.set("guard", d.guard);
      j.set("mode", d.mode);
      break;
  }
  return j;
}

// The title, genre and rating come from the event's programme. Each is null when absent: an empty
// title, a genre of 0 or a negative rating.
Json eventJson(const Fixture& f, const Event& e) {
  const Programme& p = f.programmes[e.programme];
  Json j = Json::object();
  j.set("event_id", e.id);
  j.set("start", isoTime(e.start));
  j.set("duration", e.duration);
  j.set("title", p.title.empty() ? Json() : textJson(p.title));
  j.set("genre", p.genre ? Json(p.genre) : Json());
  j.set("rating", p.rating >= 0 ? Json(p.rating) : Json());
  return j;
}

// Lists every fixture transport on network n, not only the transport of this file. The section
// count is taken from the sections passed in, which the caller builds with nitSections.
Json nitJson(const Fixture& f, const Network& n, const std::vector<Bytes>& sections) {
  Json j = Json::object();
  j.set("network_id", n.id);
  j.set("name", textJson(n.name));
  j.set("sections", static_cast<unsigned>(sections.size()));
  j.set("update_oui", n.updateOui ? Json(n.updateOui) : Json());
  // update_transport is reported only when an update OUI is set, following the same condition
  // nitSections uses for its linkage.
  j.set("update_transport", n.updateOui ? Json(n.updateTransport) : Json());
  Json ts = Json::array();
  for (const Transport& t : f.transports) {
    if (t.network != n.id) continue;
    Json e = Json::object();
    e.set("transport_stream_id", t.tsid);
    e.set("original_network_id", n.id);
    e.set("file", t.file.empty() ? Json() : Json(t.file));
    e.set("delivery", deliveryJson(f, t.delivery));
    Json list = Json::array(), lcn = Json::array();
    for (const Service& s : t.services) {
      Json item = Json::array();
      item.push(s.sid), item.push(s.type);
      list.push(item);
      // LCN pairs appear only when the network carries LCNs and the service has a non-negative
      // number, matching the descriptor condition in nitSections.
      if (n.lcn && s.lcn >= 0) {
        Json l = Json::array();
        l.push(s.sid), l.push(s.lcn);
        lcn.push(l);
      }
    }
    e.set("services", list);
    e.set("lcn", lcn);
    ts.push(e);
  }
  j.set("transports", ts);
  return j;
}

Json sdtOtherJson(const Transport& o) {
  Json j = Json::object();
  j.set("transport_stream_id", o.tsid);
  j.set("original_network_id", o.network);
  Json list = Json::array();
  for (const Service& s : o.services) {
    Json e = Json::object();
    e.set("service_id", s.sid);
    e.set("type", s.type);
    e.set("name", textJson(s.name));
    list.push(e);
  }
  j.set("services", list);
  return j;
}

// Follows the PAT entry order of patSections: program 0 on the NIT PID when the transport carries
// a NIT, then each service's id and PMT PID.
Json programsJson(const Transport& t) {
  Json programs = Json::array();
  if (t.nit) {
    Json p = Json::object();
    p.set("number", 0), p.set("pid", kNitPid);
    programs.push(p);
  }
  for (const Service& s : t.services) {
    Json p = Json::object();
    p.set("number", s.sid), p.set("pid", s.pmtPid);
    programs.push(p);
  }
  return programs;
}

Json streamsJson(const Service& s) {
  Json streams = Json::array();
  for (const ElementaryStream& e : s.streams) {
    Json x = Json::object();
    x.set("pid", e.pid);
    x.set("stream_type", streamTypeOf(e.kind));
    const char* codec = codecNameOf(e.kind);
    // The codec is null when codecNameOf gives no name for the stream kind.
    x.set("codec", *codec ? Json(codec) : Json());
    x.set("language", e.lang.empty() ? Json() : Json(e.lang));
    x.set("component_tag", e.componentTag >= 0 ? Json(e.componentTag) : Json());
    // The teletext and subtitles keys are added only for streams that have such entries, so
    // readers must treat them as optional.
    if (!e.pages.empty()) {
      Json pages = Json::array();
      for (const TeletextPage& p : e.pages) {
        Json pj = Json::object();
        pj.set("language", p.lang), pj.set("type", p.type), pj.set("page", p.page);
        pages.push(pj);
      }
      x.set("teletext", pages);
    }
    if (!e.subtitles.empty()) {
      Json subs = Json::array();
      for (const SubtitleEntry& u : e.subtitles) {
        Json sj = Json::object();
        sj.set("language", u.lang), sj.set("type", u.type), sj.set("composition_page", u.composition);
        sj.set("ancillary_page", u.ancillary);
        subs.push(sj);
      }
      x.set("subtitles", subs);
    }
    streams.push(x);
  }
  return streams;
}

Json secondHalfJson(const Transport& full) {
  // Only services and streams whose half is 0 or 2 survive, and half 2 may carry a second service
  // name (see halfOf).
  const Transport second = halfOf(full, 2);
  Json h = Json::object();
  h.set("pat_programs", programsJson(second));
  Json services = Json::array();
  for (const Service& s : second.services) {
    Json j = Json::object();
    j.set("service_id", s.sid);
    j.set("name", textJson(s.name));
    j.set("pmt_pid", s.pmtPid);
    j.set("pcr_pid", s.pcrPid);
    j.set("streams", streamsJson(s));
    services.push(j);
  }
  h.set("services", services);
  return h;
}

}  // namespace

Json manifestOf(const Fixture& f, const Transport& full, int64_t base, const MuxPlan& plan, size_t packets,
                size_t junkBytes) {
  // With changing tables the manifest describes the first half and lists the second one apart.
  const Transport t = full.changes ? halfOf(full, 1) : full;
  // The transport's network must exist in the fixture, because the result is dereferenced without
  // a check.
  const Network& net = *f.network(t.network);

  Json m = Json::object();
  m.set("file", t.file);
  m.set("time", isoTime(base));
  m.set("packets", static_cast<unsigned>(packets));
  m.set("junk_bytes", static_cast<unsigned>(junkBytes));
  // The plan stores kbit/s, while the manifest reports bit/s.
  m.set("bitrate", plan.bitrateKbps * 1000);
  m.set("duration_ms", plan.durationMs);
  m.set("packed", t.packed);
  m.set("defects", t.defects);
  Json repetition = Json::object();
  repetition.set("pcr_ms", plan.pcrPeriodMs);
  // Each table of the loop with the greatest gap between its repetitions (schedules: once a loop),
  // and the size of the actual schedule: a receiver's guide cache holds each of its sections under a
  // 21-byte name ("EIT_SCHED_50_0101_08" and NUL) after a 32-byte banner.
  Json tables = Json::array();
  // Each (PID, table_id) pair is listed once, taking the period of the first group in plan order
  // that carries it.
  std::set<std::pair<unsigned, unsigned>> seen;
  size_t scheduleBytes = 0, scheduleSections = 0;
  for (const TableGroup& g : plan.tables)
    for (const Bytes& sec : g.sections) {
      // Every section of a spread group with a schedule table id (0x50 to 0x5F) is counted,
      // including pairs already in seen.
      if (g.spread && sec[0] >= 0x50 && sec[0] <= 0x5F) scheduleBytes += sec.size(), ++scheduleSections;
      if (!seen.insert({g.pid, sec[0]}).second) continue;
      Json x = Json::object();
      x.set("pid", g.pid);
      x.set("table_id", sec[0]);
      // A spread group repeats once per loop divided by spread. For example, a 10000 ms loop with
      // spread 2 gives 5000 ms.
      x.set("period_ms", g.spread ? plan.durationMs / g.spread : g.periodMs);
      tables.push(x);
    }
  repetition.set("tables", tables);
  m.set("repetition", repetition);
  m.set("eit_schedule_bytes", static_cast<unsigned>(scheduleBytes));
  m.set("eit_schedule_sections", static_cast<unsigned>(scheduleSections));
  // As an example, 40 schedule sections totalling 100000 bytes give 32 + 100000 + 40 × 21 =
  // 100872.
  m.set("epg_cache_bytes", static_cast<unsigned>(32 + scheduleBytes + 21 * scheduleSections));
  m.set("network_id", net.id);
  // The original network id is always the same as the delivering network's id here.
  m.set("original_network_id", net.id);
  m.set("transport_stream_id", t.tsid);
  m.set("delivery", deliveryJson(f, t.delivery));
  Json keys = Json::object();
  keys.set("even", hex(Bytes(plan.evenKey.begin(), plan.evenKey.end())));
  keys.set("odd", hex(Bytes(plan.oddKey.begin(), plan.oddKey.end())));
  m.set("scrambling_keys", keys);

  Json pat = Json::object();
  pat.set("transport_stream_id", t.tsid);
  // Rebuilding the PAT gives the same section split as the stream, because t.patSections sets the
  // minimum number of sections.
  pat.set("sections", static_cast<unsigned>(patSections(t).size()));
  pat.set("programs", programsJson(t));
  m.set("pat", pat);

  Json services = Json::array();
  for (const Service& s : t.services) {
    Json j = Json::object();
    j.set("service_id", s.sid);
    j.set("type", s.type);
    j.set("name", textJson(s.name));
    j.set("provider", textJson(s.provider));
    j.set("pmt_pid", s.pmtPid);
    j.set("pmt_sent", !s.pmtMissing);
    // Without a PMT there is no PCR PID for a reader to learn, so the value is null.
    j.set("pcr_pid", s.pmtMissing ? Json() : Json(s.pcrPid));
    j.set("running", s.running);
    j.set("free_ca_mode", s.freeCa);
    j.set("scrambled", s.scramble);
    // The service's EIT flags count only when the transport carries an EIT at all, matching the
    // flags sdtSections writes.
    j.set("eit_pf", t.eit && s.eitPf);
    j.set("eit_schedule", t.eit && s.scheduleDays > 0);
    j.set("schedule_days", t.eit ? s.scheduleDays : 0u);
    j.set("lcn", net.lcn && s.lcn >= 0 ? Json(s.lcn) : Json());
    j.set("broken_names", s.brokenNames);
    // mosaic_cells is null when the service has no cells; otherwise it is a list of [onid, tsid,
    // sid] triples.
    Json cells = Json();
    if (!s.mosaicCells.empty()) {
      cells = Json::array();
      for (const Linkage& l : s.mosaicCells) {
        Json c = Json::array();
        c.push(l.onid), c.push(l.tsid), c.push(l.sid);
        cells.push(c);
      }
    }
    j.set("mosaic_cells", cells);
    j.set("vbi_in_sdt", s.vbiInSdt);
    Json ca = Json();
    if (s.caSystem) {
      ca = Json::object();
      // "in" tells whether pmtSection puts the CA descriptor in the stream loops or in the program
      // loop.
      ca.set("system", s.caSystem), ca.set("ecm_pid", s.ecmPid), ca.set("in", s.caInStreams ? "streams" : "program");
    }
    j.set("ca", ca);
    j.set("streams", streamsJson(s));
    Json events = Json();
    // Events are generated only for services that send present/following or a schedule on a
    // transport with EIT.
    if (t.eit && (s.eitPf || s.scheduleDays)) {
      size_t index = 0;
      while (full.services[index].sid != s.sid) ++index;
      std::vector<Event> ev = makeEvents(f, full, index, base, s.scheduleDays);
      events = Json::object();
      const size_t present = presentIndex(ev, base);
      // The present/following events are null when the service sends empty p/f or no event is
      // running or due at base, as in eitPf.
      const bool pf = s.eitPf && !s.emptyPf && present < ev.size();
      events.set("present", pf ? eventJson(f, ev[present]) : Json());
      // The following event also needs an event after the present one.
      events.set("following", pf && present + 1 < ev.size() ? eventJson(f, ev[present + 1]) : Json());
      events.set("empty_pf", s.eitPf && s.emptyPf);
      Json pinned = Json::array();
      for (const Event& e : ev)
        if (e.pinned) pinned.push(eventJson(f, e));
      events.set("pinned", pinned);
      const int64_t day0 = dayStart(base);
      unsigned count = 0;
      Json first, last;
      for (const Event& e : ev)
        if (s.scheduleDays && e.start < day0 + static_cast<int64_t>(s.scheduleDays) * 86400) {
          if (!count) first = eventJson(f, e);
          last = eventJson(f, e);
          ++count;
        }
      events.set("schedule_count", count);
      events.set("schedule_first", first);
      events.set("schedule_last", last);
      events.set("schedule_tables",
                 s.scheduleDays ? Json(static_cast<unsigned>((s.scheduleDays * 8 - 1) / 32 + 1)) : Json(0));
      events.set("linkage", s.pfLinkage
                                ? Json(std::to_string(s.pfLinkage->onid) + "/" + std::to_string(s.pfLinkage->tsid) +
                                       "/" + std::to_string(s.pfLinkage->sid))
                                : Json());
    }
    j.set("events", events);
    services.push(j);
  }
  m.set("services", services);

  m.set("sdt", t.sdt ? Json(static_cast<unsigned>(sdtSections(t, 0x42, t.sdtSections).size())) : Json());
  // The other transport must exist in the fixture on the same network, because the pointer is
  // dereferenced.
  m.set("sdt_other", t.sdt && t.otherTransport ? sdtOtherJson(*f.transport(t.network, t.otherTransport)) : Json());
  m.set("eit_other", t.eit && t.otherTransport ? Json(t.otherTransport) : Json());
  m.set("eit_schedule_other", t.eit && t.otherTransport && t.otherSchedule);
  m.set("bat", t.sdt && t.bat);
  m.set("nit", t.nit ? nitJson(f, net, nitSections(f, net, 0x40, t.nitSections)) : Json());
  m.set("nit_other", t.nit && t.nitOther
                         ? nitJson(f, *f.network(t.nitOther), nitSections(f, *f.network(t.nitOther), 0x41, 1))
                         : Json());
  // Uses the same rule as psiTables: a CAT exists when there is an EMM PID or any service has a CA
  // system.
  bool anyCa = t.emmPid != 0;
  for (const Service& s : t.services) anyCa = anyCa || s.caSystem;
  Json cat = Json();
  if (anyCa) {
    cat = Json::object();
    cat.set("emm_pid", t.emmPid ? Json(t.emmPid) : Json());
    // The CA system falls back to the same default psiTables writes into the CAT's descriptor.
    cat.set("ca_system", t.emmPid ? Json(t.caSystem ? t.caSystem : 0x0B00u) : Json());
  }
  m.set("cat", cat);
  m.set("tdt", t.tdt ? Json(isoTime(base)) : Json());
  Json tot = Json();
  if (t.tot) {
    tot = Json::object();
    tot.set("time", isoTime(base));
    tot.set("country", t.totCountry);
    tot.set("region", t.totRegion);
    // The offsets reported are the ones seasonalOffsets derives for base.
    const LocalOffsets offsets = seasonalOffsets(t.totOffsetMinutes, base);
    tot.set("offset_minutes", offsets.current);
    tot.set("time_of_change", isoTime(offsets.changeAt));
    tot.set("next_offset_minutes", offsets.next);
  }
  m.set("tot", tot);
  m.set("second_half", full.changes ? secondHalfJson(full) : Json());
  return m;
}

}  // namespace streamgen

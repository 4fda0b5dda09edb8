#pragma once
// The simulated tuners: tuning selects a stream file (the stream table) and hands it to the tuner's
// demultiplexer stream; locked when the file opens.
#include <cstdint>

constexpr int kTunerMax = 2;
constexpr int kTunerLocked = 1, kTunerNotLocked = 2;
constexpr uint32_t kTunerLowBandLimit = 10700000;  // kHz

// A tuning request as TV control fills it from the transport, satellite and LNB records; only the
// frequency and the selector choose the file, the rest is carried for a real front end.
struct TuneParams {
  uint32_t frequency = 0;     // kHz for satellite, Hz for cable and terrestrial
  uint32_t symbolRate = 0;    // ksym/s
  uint32_t polarisation = 0;  // 0 vertical, 1 horizontal
  uint32_t modulation = 0;
  uint32_t selector = 0;  // voltage/tone code: picks between satellites that share a frequency
  uint32_t fec = 0;
  uint32_t deliverySystem = 0;
};

using TunerStatusCallback = void (*)(int tuner, int status);

// Opens the tuners with their front-end types (1 satellite, 2 cable, 4 terrestrial); at most kTunerMax.
int tuner_open(int count, const int* frontEndTypes);
void tuner_close();
int tuner_setConnection(int type);
int tuner_tune(int tuner, const TuneParams* params);
int tuner_frequency(int tuner, uint32_t* value);  // the frequency / 1000
int tuner_status(int tuner);
int tuner_lowBand(int tuner);  // 1 below 10 700 000 kHz
int tuner_setStatusCallback(int tuner, TunerStatusCallback callback);
int tuner_notify(int tuner, int status);
int tuner_acquire();
int tuner_release();

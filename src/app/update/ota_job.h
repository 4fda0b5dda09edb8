#pragma once
// The work behind the software-update screens, run on a task of its own: sending the packages the
// receiver assembles (to the simulated sender), receiving a package from the USB store, the serial
// line or the network, and the check for an update announced in the broadcast.
//
// The job is shared by the progress dialog (event task) and its task: the dialog sets `cancel` and
// reads `percent`; the task writes its results and then `finished`, after which it touches nothing.
#include <atomic>
#include <cstdint>

#include "broadcast/scan/update_check.h"
#include "store/packages/package.h"

class DVBScanner;

// Update modes (the first word of the configuration's update location).
enum OtaMode : int32_t {
  kOtaSendSoftware = 0,
  kOtaSendDatabase = 1,
  kOtaSendAll = 2,
  kOtaSendBackup = 3,
  kOtaSerialDownload = 5,
  kOtaNetworkDownload = 6,
  kOtaUsbDownload = 9,
  kOtaBroadcast = 12,
  kOtaModuleHeader = 14,  // the common-interface module sent the header of a software download
  // The broadcast check that stays silent unless it finds an update not offered before, then asks.
  kOtaBroadcastAsk = 16,
};

constexpr int32_t kModuleHeaderSize = 64;

// The argument of the progress dialog: the mode first, so a pointer to a plain int32_t mode serves
// every mode but kOtaModuleHeader, which also needs the header.
struct OtaRequest {
  int32_t mode = kOtaBroadcast;
  uint8_t header[kModuleHeaderSize] = {};
};

enum OtaOutcome : int32_t {
  kOtaReceived = 0,  // a package was decoded: `package` points into `block`
  kOtaSent,          // at least one package went out
  kOtaSendFailed,    // none did
  kOtaNotReceived,   // a missing file, a transfer error, a tuning failure
  kOtaDamaged,       // the package did not decode
  kOtaUnsupported,   // the system has no such link
  kOtaUpdateFound,   // `offer` names the update service
  kOtaNoUpdate,
  kOtaCancelled,
  kOtaModuleOffer,  // the module offers software, which this system cannot load
};

constexpr const char* kUsbUpdateFile = "usb/usbupdate_userdb_BACKUP.bin";
constexpr int32_t kSimulateSteps = 20, kSimulateStepMs = 50;

struct OtaJob {
  int32_t mode = kOtaBroadcast;
  std::atomic<int32_t> percent{0};
  std::atomic<bool> cancel{false};
  std::atomic<bool> finished{false};
  OtaOutcome outcome = kOtaCancelled;
  uint8_t* block = nullptr;  // the received block (POOL_FTA_APPLICATION_UPDATE)
  int32_t blockSize = 0;
  Package package;
  UpdateOffer offer;
  bool offerKnown = false;                 // the configuration's update request already held the offer found
  uint8_t header[kModuleHeaderSize] = {};  // kOtaModuleHeader's
  DVBScanner* scanner = nullptr;           // the broadcast check's, made and destroyed by the dialog
  // 0 while the body runs, 1 once it ended, 2 when the dialog went first and left the job to the body,
  // which then frees it with `release` (a closing dialog never waits for a tuning).
  std::atomic<int32_t> stage{0};
  void (*release)(OtaJob* job) = nullptr;

  ~OtaJob();  // frees the package and the block
};

// The dialog goes while the body may still run: true when the job is now the body's to free (it still
// ran), false when the body had ended or the receiver is shutting down (the caller then waits for the
// body and frees the job).
bool otaLeave(OtaJob* job);
// Shutdown: from now on no dialog leaves its task, and this waits (up to 20 s) until every task left
// before has ended its job, so none touches the receiver after it went. `otaAllowLeaving` undoes it at
// the next start. Any task; one lock guards the count of left tasks, never held while a job runs.
void otaStopLeaving();
void otaAllowLeaving();

// The task name of a mode ("appOTACheckSerialUpload" …); null for a mode that runs nothing.
const char* otaTaskName(int32_t mode);
// The task body: runs the job's mode once and ends. A broadcast check that finds the update service
// records the stream's PID and the version offered in the configuration's update request (the first
// two of its three words).
int otaRun(void* job);
// The request of the serial download: 21 entries naming the wanted types, without data.
int otaRequestPackage(Package* package);

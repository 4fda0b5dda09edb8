/*
 * Runs one update job on its own task. otaRun dispatches on the job's mode to upload, serial,
 * network, USB, broadcast-check or module-header code, then stores the outcome and the finished
 * flag. job->stage decides who finishes the job: 0 while running. If the task ends first, it sets
 * 1 and leaves the job to its dialog. If otaLeave set 2 first, the task calls job->release itself
 * and counts itself out of g_leftTasks. otaStopLeaving refuses any further leaving and waits up to
 * 20 seconds for the left tasks; otaAllowLeaving lifts the refusal.
 */
#include "app/update/ota_job.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "devices/update_link/update_link.h"
#include "runtime/process.h"
#include "store/config/config.h"
#include "store/packages/package_files.h"
#include "store/thread.h"

namespace {

// The tasks whose dialogs went first, and whether leaving is still allowed.
std::mutex g_leftLock;
std::condition_variable g_leftEnded;
// The number of jobs whose dialog left while their task was still running; changed only under
// g_leftLock.
int32_t g_leftTasks = 0;
bool g_leavingStopped = false;

// The entry types of the request package, added in this order.
constexpr int32_t kRequestTypes[] = {2, 0, 4, 39, 40, 3, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 32, 33, 34, 35, 38};

bool cancelled(const OtaJob* job) { return job->cancel.load(); }

int progressOf(void* user, int32_t percent) {
  auto* job = static_cast<OtaJob*>(user);
  // The value is clamped to 0..100; for example, 130 becomes 100 and -5 becomes 0. Returning 0
  // tells the link to stop once the job is cancelled.
  job->percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
  return cancelled(job) ? 0 : 1;
}

// "appOTAWindowsSimulateUpdate": the sender of this system moves the progress and reports success.
int simulateBody(void* user) {
  auto* job = static_cast<OtaJob*>(user);
  for (int32_t step = 1; step <= kSimulateSteps; step++) {
    process_sleep(kSimulateStepMs);
    // The last step gives step * 100 / kSimulateSteps = 100.
    job->percent = step * 100 / kSimulateSteps;
  }
  return 0;
}

bool send(OtaJob* job, const Package& package) {
  int32_t size = 0;
  uint8_t* block = packageEncode(&package, &size);
  if (!block) return false;
  job->percent = 0;
  Thread* sender = threadNew(simulateBody);
  const bool sent =
      sender && threadStart(sender, "appOTAWindowsSimulateUpdate", job) == 0 && threadJoin(sender, -1) == 0;
  object_delete(sender);
  packageFreeBlock(block, size);
  return sent;
}

OtaOutcome upload(OtaJob* job) {
  // Indexed as software, user database, backup. The other send modes use the mode value itself as
  // both the first and last index.
  int (*const assemble[])(Package*) = {softwarePackage, userDbPackage, backupPackage};
  int first = job->mode, last = job->mode;
  if (job->mode == kOtaSendAll) first = 0, last = 2;
  if (job->mode == kOtaSendBackup) first = last = 2;
  int sentCount = 0;
  for (int i = first; i <= last && !cancelled(job); i++) {
    Package package;
    // An empty package (no software image here) is skipped, not a failure.
    if (assemble[i](&package) != 0 || package.count == 0) {
      // Only the first package may be skipped; a failure at any later index ends the run. Example:
      // send all with no software image skips index 0, then sends 1 and 2, and the result is
      // kOtaSent.
      if (i != 0) break;
      continue;
    }
    const bool sent = send(job, package);
    packageFreeEntries(&package);
    if (!sent) break;
    sentCount++;
  }
  // A single package sent is enough to count as success.
  return sentCount > 0 ? kOtaSent : kOtaSendFailed;
}

OtaOutcome decodeReceived(OtaJob* job) {
  if (packageDecode(job->block, job->blockSize, &job->package) == 0) return kOtaReceived;
  printf("\n\t[UPDATE] the received package is damaged (%d bytes), refused\n", job->blockSize);
  return kOtaDamaged;
}

OtaOutcome usbDownload(OtaJob* job) {
  job->block = readWholeFile(kUsbUpdateFile, &job->blockSize);
  if (!job->block) {
    printf("\n\t[UPDATE] %s is missing or empty\n", kUsbUpdateFile);
    return kOtaNotReceived;
  }
  job->percent = 100;
  return decodeReceived(job);
}

OtaOutcome linkOutcome(OtaJob* job, LinkStatus status) {
  // A transfer that reports done without a block is not decoded; it ends as cancelled or not
  // received.
  if (status == kLinkDone && job->block) return decodeReceived(job);
  if (status == kLinkUnsupported) return kOtaUnsupported;
  return status == kLinkCancelled || cancelled(job) ? kOtaCancelled : kOtaNotReceived;
}

OtaOutcome serialDownload(OtaJob* job) {
  Package request;
  int32_t size = 0;
  uint8_t* block = otaRequestPackage(&request) == 0 ? packageEncode(&request, &size) : nullptr;
  packageFreeEntries(&request);
  if (!block) return kOtaNotReceived;
  LinkStatus status = kLinkWaiting;
  // The transfer is retried while it reports waiting. If cancelling ends the loop, the status is
  // still waiting and is treated as cancelled.
  while (status == kLinkWaiting && !cancelled(job))
    status = serial_transfer(block, size, progressOf, job, &job->block, &job->blockSize);
  packageFreeBlock(block, size);
  return linkOutcome(job, status == kLinkWaiting ? kLinkCancelled : status);
}

OtaOutcome networkDownload(OtaJob* job) {
  LinkStatus status = kLinkWaiting;
  while (status == kLinkWaiting && !cancelled(job))
    status = ethernet_download(progressOf, job, &job->block, &job->blockSize);
  return linkOutcome(job, status == kLinkWaiting ? kLinkCancelled : status);
}

// The update request remembers the service found; a save that fails keeps the old file and says so.
// True when the request already held this offer.
bool recordOffer(const UpdateOffer& offer) {
  Configuration* copy = configCopy();
  if (!copy) return false;
  // The configuration is written only when the PID or version differs from what the request
  // already held.
  const bool known = copy->update.words[0] == offer.pid && copy->update.words[1] == offer.version;
  copy->update.words[0] = offer.pid;
  copy->update.words[1] = offer.version;
  if (!known && !configStore(copy))
    printf("\n\t[UPDATE] the update service found (PID %u) could not be recorded\n", unsigned(offer.pid));
  object_delete(copy);
  return known;
}

OtaOutcome broadcastCheck(OtaJob* job) {
  switch (updateCheckRun(job->scanner, &job->offer)) {
    case kUpdateFound:
      job->offerKnown = recordOffer(job->offer);
      return kOtaUpdateFound;
    case kUpdateTuneFailed:
      return kOtaNotReceived;
    case kUpdateCancelled:
      return kOtaCancelled;
    default:
      return kOtaNoUpdate;
  }
}

// The header goes no further: this system loads no software from the module.
OtaOutcome moduleHeader(OtaJob* job) {
  printf("\n\t[UPDATE] software download header from the module: %02x %02x %02x %02x %02x %02x %02x %02x\n",
         job->header[0], job->header[1], job->header[2], job->header[3], job->header[4], job->header[5], job->header[6],
         job->header[7]);
  job->percent = 100;
  return kOtaModuleOffer;
}

}  // namespace

// Frees both the decoded package entries and the raw received block owned by the job.
OtaJob::~OtaJob() {
  packageFreeEntries(&package);
  packageFreeBlock(block, blockSize);
}

const char* otaTaskName(int32_t mode) {
  switch (mode) {
    case kOtaSendSoftware:
    case kOtaSendDatabase:
    case kOtaSendAll:
    case kOtaSendBackup:
      return "appOTACheckSerialUpload";
    case kOtaSerialDownload:
      return "appOTACheckSerialDownload";
    case kOtaNetworkDownload:
      return "appOTACheckEthernetDownload";
    case kOtaUsbDownload:
      return "appOTACheckUSBDownload";
    case kOtaBroadcast:
    case kOtaBroadcastAsk:
      return "appOTACheckBroadcast";
    case kOtaModuleHeader:
      return "appOTACheckModuleHeader";
    default:
      return nullptr;
  }
}

int otaRequestPackage(Package* package) {
  if (!package) return -1;
  package->word0 = 0;
  package->word1 = kHardwareCode;
  for (int32_t type : kRequestTypes)
    if (!packageAddEntry(package, type, 1, kDatabaseCode, nullptr, 0)) {
      // Entries already added are freed, so a failed request leaves the package with no entries.
      packageFreeEntries(package);
      return -1;
    }
  return 0;
}

int otaRun(void* user) {
  auto* job = static_cast<OtaJob*>(user);
  OtaOutcome outcome = kOtaCancelled;
  switch (job->mode) {
    case kOtaSendSoftware:
    case kOtaSendDatabase:
    case kOtaSendAll:
    case kOtaSendBackup:
      outcome = upload(job);
      break;
    case kOtaSerialDownload:
      outcome = serialDownload(job);
      break;
    case kOtaNetworkDownload:
      outcome = networkDownload(job);
      break;
    case kOtaUsbDownload:
      outcome = usbDownload(job);
      break;
    case kOtaBroadcast:
    case kOtaBroadcastAsk:
      outcome = broadcastCheck(job);
      break;
    case kOtaModuleHeader:
      outcome = moduleHeader(job);
      break;
    default:
      break;
  }
  // A cancel overrides every outcome except a package already received or sent.
  if (cancelled(job) && outcome != kOtaReceived && outcome != kOtaSent) outcome = kOtaCancelled;
  job->outcome = outcome;
  job->finished = true;
  int32_t running = 0;
  // If the dialog has not left, stage becomes 1 and the dialog keeps ownership of the finished
  // job.
  if (job->stage.compare_exchange_strong(running, 1)) return 0;
  if (job->release) job->release(job);
  std::lock_guard lock(g_leftLock);
  --g_leftTasks;
  g_leftEnded.notify_all();
  return 0;
}

bool otaLeave(OtaJob* job) {
  std::lock_guard lock(g_leftLock);
  int32_t running = 0;
  // Fails when leaving has been stopped or the task has already finished (stage 1).
  if (g_leavingStopped || !job->stage.compare_exchange_strong(running, 2)) return false;
  ++g_leftTasks;
  return true;
}

void otaStopLeaving() {
  std::unique_lock lock(g_leftLock);
  g_leavingStopped = true;
  // On timeout the count still running is printed and shut-down goes on anyway.
  if (!g_leftEnded.wait_for(lock, std::chrono::seconds(20), [] { return g_leftTasks == 0; }))
    std::printf("update: %d left check task(s) still running at shutdown\n", int(g_leftTasks));
}

void otaAllowLeaving() {
  std::lock_guard lock(g_leftLock);
  g_leavingStopped = false;
}

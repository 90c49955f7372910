/*
 * Asks the CUPS server about one queue: a single IPP request yields its state, and the list of the
 * user's jobs yields the newest id. Both take a printer name, cut it down to the queue and fall
 * back to a neutral answer, a default state or 0, when the name is empty or the server gives
 * nothing. The refusal text is read from the error CUPS keeps for the calling thread, so it has to
 * be fetched before another CUPS call there replaces it.
 */
#include "qtbridge/qt_print_queue.h"

#include <cups/cups.h>

#include <algorithm>

namespace orv {

namespace {

// Without a slash find gives npos and substr keeps the whole name: "office/draft" becomes
// "office", and "office" stays.
std::string QueueOf(const std::string& printerName) { return printerName.substr(0, printerName.find('/')); }

}  // namespace

TPrintQueueState PrintQueueState(const std::string& printerName) {
  TPrintQueueState state;
  const std::string queue = QueueOf(printerName);
  if (queue.empty()) return state;
  char uri[HTTP_MAX_URI];
  if (httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                       queue.c_str()) != HTTP_URI_STATUS_OK)
    return state;
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  static const char* const wanted[] = {"printer-is-accepting-jobs", "printer-state", "printer-state-message"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(std::size(wanted)), nullptr,
                wanted);
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");  // takes the request
  if (!response) return state;
  // The successful statuses end here. An attribute the answer lacks leaves its field at the
  // default.
  if (ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING) {
    if (ipp_attribute_t* a = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
      state.Accepting = ippGetBoolean(a, 0) != 0;
    if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
      state.Paused = ippGetInteger(a, 0) == IPP_PSTATE_STOPPED;
    if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
      if (const char* text = ippGetString(a, 0, nullptr)) state.Message = text;
  }
  ippDelete(response);
  return state;
}

int NewestPrintJob(const std::string& printerName) {
  const std::string queue = QueueOf(printerName);
  if (queue.empty()) return 0;
  cups_job_t* jobs = nullptr;
  // The 1 limits the list to this user's jobs. On failure the count is negative, so the loop is
  // skipped and the result stays 0.
  const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 1, CUPS_WHICHJOBS_ALL);
  int newest = 0;
  for (int i = 0; i < count; ++i) newest = std::max(newest, jobs[i].id);
  cupsFreeJobs(count, jobs);
  return newest;
}

std::string LastPrintRequestRefusal() {
  if (cupsLastError() <= IPP_STATUS_OK_CONFLICTING) return {};
  const char* reason = cupsLastErrorString();
  return reason && *reason ? reason : ippErrorString(cupsLastError());
}

}  // namespace orv

// What the print system (CUPS) says of a queue and of the jobs sent to it, which Qt's
// print engine does not pass on: whether the queue takes jobs, whether it holds them,
// the id of the job it took, and the reason it gave for one it refused. A name
// "queue/instance" is the queue's.
#pragma once

#include <string>

#include "qtbridge/printer_list.h"

namespace orv {

// The queue's state as its server answers now; a queue it does not answer for reads as
// ready (the job then says what is wrong).
TPrintQueueState PrintQueueState(const std::string& printerName);
// The id of this user's newest job on the queue, in any state; 0 when there is none.
int NewestPrintJob(const std::string& printerName);
// The print system's reason for refusing the last request this thread made of it
// (cupsLastErrorString); empty when the request was taken.
std::string LastPrintRequestRefusal();

}  // namespace orv

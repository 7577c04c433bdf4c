#pragma once

// Test support for loopers: waiting until all message handling has settled,
// and counting what is alive for leak checks.

#include <OS.h>
#include <SupportDefs.h>

namespace platform::testing {

// Waits until every running looper has an empty queue and is not
// dispatching, and no looper is quitting, twice in a row with no message
// queued or finished in between. Loopers that were never run (a window not
// yet shown, a BApplication whose Run() is not active) are left out, since
// nothing would ever empty their queues. Call it without holding any looper
// lock: a looper waiting for its lock is not idle. False on timeout.
bool WaitForIdle(bigtime_t timeout = 5000000);

// Loopers alive in the process, be_app included when there is one.
int32 CountLoopers();
// Handlers alive in the process, loopers included.
int32 CountHandlers();

} // namespace platform::testing

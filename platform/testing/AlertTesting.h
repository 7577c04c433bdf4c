#pragma once

// Test support for alerts: answering them as a person at the screen would.
//
// Alerts wait for these functions only after SetAlertsAnsweredByTests(true);
// otherwise a program without a display asks on its terminal or, without
// one, takes the fallback button at once. Call them without holding any
// window's lock.

#include <Alert.h>
#include <OS.h>

#include "WindowTesting.h"

#include <string>
#include <vector>

namespace platform::testing {

// Makes alerts wait for the test to answer them, even without a display; false restores answering
// at once.
void SetAlertsAnsweredByTests(bool answered);

// The oldest alert that is shown and waits for a button, with exactly this
// title when one is given; waits up to `timeout` for one to open. NULL on
// timeout.
BAlert* FindAlert(const char* title = NULL, bigtime_t timeout = 5000000);

// Empty when the alert is no longer open.
std::string AlertTitle(BAlert* alert);
// The alert's text.
std::string AlertText(BAlert* alert);
// The labels of the alert's buttons, button 0 first.
std::vector<std::string> AlertButtonLabels(BAlert* alert);

// Clicks the button (a press and release at its centre). B_BAD_INDEX for a
// button the alert does not have, B_BAD_VALUE for an alert that is not open.
status_t PressAlertButton(BAlert* alert, int32 index);
// Types a key into the alert, e.g. B_ESCAPE or a button's shortcut.
status_t PressAlertKey(BAlert* alert, uint32 key);

// The window's pixels as the display shows them now, without waiting for
// idle: while a window's thread waits in BAlert::Go() its looper is never
// idle, but it still redraws.
Image CaptureNow(BWindow* window);

} // namespace platform::testing

#pragma once

// Internal to the platform layer: how alerts get their answer, and the
// alerts that wait for one, for the test-support API.

#include <SupportDefs.h>

#include <string>
#include <vector>

class BAlert;

namespace BPrivate {

enum alert_answer_mode
{
	// A window on the display, answered by its buttons.
	kAlertInWindow,
	// No display: asked on the terminal.
	kAlertInTerminal,
	// No display and no terminal: the fallback button at once.
	kAlertAtOnce
};

// When set, alerts show their window even without a display and wait for
// platform::testing to press a button.
void SetAlertsAnsweredByTests(bool answered);
bool AlertsAnsweredByTests();

alert_answer_mode AlertAnswerMode();

struct OpenAlert
{
	BAlert* alert;
	std::string title;
};

// Alerts that are shown and wait for a button, oldest first.
std::vector<OpenAlert> OpenAlerts();
bool IsAlertOpen(const BAlert* alert);

} // namespace BPrivate

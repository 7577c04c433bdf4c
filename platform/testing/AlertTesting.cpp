/*
 * Reads and answers open alerts on behalf of a test. FindAlert() polls the list of open alerts and
 * hands out a plain pointer, which the functions that read or answer an alert check again through
 * LockOpenAlert() before they use it. Contents are copied out under the lock, while clicks and
 * keys are sent after it is released.
 */
#include "AlertTesting.h"

#include <Button.h>
#include <TextView.h>

#include "display/Display.h"
#include "interface/AlertPrivate.h"
#include "interface/WindowPrivate.h"

namespace platform::testing {

namespace {

const bigtime_t kLockTimeout = 2000000;

// Locks the alert if it is still open; the lock goes through the looper
// registry, so an alert that is gone is refused, not touched.
bool LockOpenAlert(BAlert* alert)
{
	if (alert == NULL || !BPrivate::IsAlertOpen(alert))
		return false;
	if (alert->LockWithTimeout(kLockTimeout) != B_OK)
		return false;
	// The alert may have been answered while this thread waited for the lock, so the check is
	// repeated now that the lock is held.
	if (!BPrivate::IsAlertOpen(alert)) {
		alert->Unlock();
		return false;
	}
	return true;
}

} // namespace

void SetAlertsAnsweredByTests(bool answered)
{
	BPrivate::SetAlertsAnsweredByTests(answered);
}

BAlert* FindAlert(const char* title, bigtime_t timeout)
{
	const bigtime_t deadline = system_time() + timeout;
	for (;;) {
		for (const BPrivate::OpenAlert& open : BPrivate::OpenAlerts()) {
			if (title == NULL || open.title == title)
				return open.alert;
		}
		// Tested after a pass over the list, so a timeout of 0 still looks once.
		if (system_time() >= deadline)
			return NULL;
		snooze(1000);
	}
}

std::string AlertTitle(BAlert* alert)
{
	if (!LockOpenAlert(alert))
		return std::string();
	std::string title = alert->Title();
	alert->Unlock();
	return title;
}

std::string AlertText(BAlert* alert)
{
	if (!LockOpenAlert(alert))
		return std::string();
	std::string text = alert->TextView()->Text();
	alert->Unlock();
	return text;
}

std::vector<std::string> AlertButtonLabels(BAlert* alert)
{
	std::vector<std::string> labels;
	if (!LockOpenAlert(alert))
		return labels;
	// A button without a label adds an empty string, which keeps positions in the result equal to
	// button indices.
	for (int32 i = 0; BButton* button = alert->ButtonAt(i); i++)
		labels.push_back(button->Label() != NULL ? button->Label() : "");
	alert->Unlock();
	return labels;
}

status_t PressAlertButton(BAlert* alert, int32 index)
{
	if (!LockOpenAlert(alert))
		return B_BAD_VALUE;
	BButton* button = alert->ButtonAt(index);
	if (button == NULL) {
		alert->Unlock();
		return B_BAD_INDEX;
	}
	BPoint where = CenterOf(button);
	alert->Unlock();
	Click(alert, where);
	return B_OK;
}

status_t PressAlertKey(BAlert* alert, uint32 key)
{
	if (!LockOpenAlert(alert))
		return B_BAD_VALUE;
	alert->Unlock();
	TypeKey(alert, key);
	return B_OK;
}

Image CaptureNow(BWindow* window)
{
	Image image;
	if (window == NULL)
		return image;
	BPrivate::Framebuffer pixels;
	if (!BPrivate::GetDisplay()->CopyPresented(BPrivate::WindowData::Of(window)->fSurface, &pixels))
		return image;
	// Widening to size_t before multiplying keeps the product out of 32-bit arithmetic; 200 by 100
	// pixels copies 20000 values.
	std::vector<uint32> bits(pixels.Bits(),
	                         pixels.Bits() + size_t(pixels.Width()) * size_t(pixels.Height()));
	image.SetTo(pixels.Width(), pixels.Height(), std::move(bits));
	return image;
}

} // namespace platform::testing

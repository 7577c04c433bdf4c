#pragma once

#include <Rect.h>
#include <SupportDefs.h>

class BMessage;
class BView;

// A print job. This platform has no printer: every call that would reach one
// answers B_ERROR (ConfigPage(), ConfigJob(), BeginJob(), CommitJob()), no
// page is ever spooled, and CanContinue() is false, so a program's print
// loop ends at once. The settings message is kept as given.
class BPrintJob
{
public:
	enum
	{
		B_BW_PRINTER = 0,
		B_COLOR_PRINTER
	};

	// A job with this name (copied).
	BPrintJob(const char* jobName);
	virtual ~BPrintJob();

	// B_ERROR: no printer to set up a page or a job for.
	status_t ConfigPage();
	status_t ConfigJob();
	// B_ERROR: no job can start.
	status_t BeginJob();
	// B_ERROR: there is no started job to send.
	status_t CommitJob();
	// Ends the job (nothing was started).
	void CancelJob();
	// Nothing to spool to: does nothing.
	void SpoolPage();
	// False: no job runs.
	bool CanContinue();
	// Nothing to draw into: does nothing.
	virtual void DrawView(BView* view, BRect rect, BPoint where);

	// The job's settings, a copy the caller owns; NULL when none were set.
	BMessage* Settings();
	// Takes message (owned) as the job's settings.
	void SetSettings(BMessage* message);
	// False: no printer could have made them.
	bool IsSettingsMessageValid(BMessage* message) const;

	// Invalid rectangles and zero resolution and pages: there is no paper.
	BRect PaperRect();
	BRect PrintableRect();
	void GetResolution(int32* xdpi, int32* ydpi);
	int32 FirstPage();
	int32 LastPage();
	int32 PrinterType(void* type = NULL) const;

private:
	BPrintJob(const BPrintJob&) = delete;
	BPrintJob& operator=(const BPrintJob&) = delete;

	char* fName;
	BMessage* fSettings;
};

/*
 * Answers the print job interface without printing anything: configuring, beginning and committing
 * a job return B_ERROR, CanContinue() says no, and pages and views are ignored. The only state is
 * a private copy of the job name and one settings message, both released by the destructor.
 */
#include <PrintJob.h>

#include <Errors.h>
#include <Message.h>

#include <cstdlib>
#include <cstring>

BPrintJob::BPrintJob(const char* jobName)
    : fName(jobName != NULL ? strdup(jobName) : NULL), fSettings(NULL)
{
}

BPrintJob::~BPrintJob()
{
	delete fSettings;
	free(fName);
}

status_t BPrintJob::ConfigPage()
{
	return B_ERROR;
}

status_t BPrintJob::ConfigJob()
{
	return B_ERROR;
}

status_t BPrintJob::BeginJob()
{
	return B_ERROR;
}

status_t BPrintJob::CommitJob()
{
	return B_ERROR;
}

void BPrintJob::CancelJob() {}

void BPrintJob::SpoolPage() {}

bool BPrintJob::CanContinue()
{
	return false;
}

void BPrintJob::DrawView(BView*, BRect, BPoint) {}

// Hands out a fresh copy that the caller must delete, or NULL while no settings are set.
BMessage* BPrintJob::Settings()
{
	return fSettings != NULL ? new BMessage(*fSettings) : NULL;
}

// Takes ownership of message. Passing the pointer already held does nothing, because deleting it
// first would leave fSettings dangling.
void BPrintJob::SetSettings(BMessage* message)
{
	if (message == fSettings)
		return;
	delete fSettings;
	fSettings = message;
}

bool BPrintJob::IsSettingsMessageValid(BMessage*) const
{
	return false;
}

BRect BPrintJob::PaperRect()
{
	return BRect();
}

BRect BPrintJob::PrintableRect()
{
	return BRect();
}

void BPrintJob::GetResolution(int32* xdpi, int32* ydpi)
{
	if (xdpi != NULL)
		*xdpi = 0;
	if (ydpi != NULL)
		*ydpi = 0;
}

int32 BPrintJob::FirstPage()
{
	return 0;
}

int32 BPrintJob::LastPage()
{
	return 0;
}

int32 BPrintJob::PrinterType(void*) const
{
	return B_BW_PRINTER;
}

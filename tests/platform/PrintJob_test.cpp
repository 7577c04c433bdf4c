// Printing: there is no printer, and every call says so plainly.

#include <PrintJob.h>

#include <Message.h>

#include <gtest/gtest.h>

TEST(PrintJob, AnswersThatThereIsNoPrinter)
{
	BPrintJob job("report");
	EXPECT_EQ(job.ConfigPage(), B_ERROR);
	EXPECT_EQ(job.ConfigJob(), B_ERROR);
	EXPECT_EQ(job.BeginJob(), B_ERROR);
	EXPECT_FALSE(job.CanContinue());
	job.SpoolPage();
	EXPECT_EQ(job.CommitJob(), B_ERROR);
	job.CancelJob();
	EXPECT_FALSE(job.PaperRect().IsValid());
	EXPECT_FALSE(job.PrintableRect().IsValid());
	// Starting from -1 shows that GetResolution() really writes its zeros.
	int32 x = -1;
	int32 y = -1;
	job.GetResolution(&x, &y);
	EXPECT_EQ(x, 0);
	EXPECT_EQ(y, 0);
}

TEST(PrintJob, KeepsTheSettingsItIsGiven)
{
	BPrintJob job("report");
	EXPECT_EQ(job.Settings(), nullptr);
	BMessage* settings = new BMessage('PRST');
	settings->AddInt32("copies", 2);
	job.SetSettings(settings);
	// Settings() hands out a separate message that the caller deletes. The one given to
	// SetSettings() is not deleted here.
	BMessage* copy = job.Settings();
	ASSERT_NE(copy, nullptr);
	EXPECT_NE(copy, settings);
	EXPECT_EQ(copy->GetInt32("copies", 0), 2);
	EXPECT_FALSE(job.IsSettingsMessageValid(copy));
	delete copy;
}

/*
 * Checks how BClipboard objects of one name share data. Lock() takes the committed state, changes
 * stay in the locked object, and Commit() publishes them, raises the name's count and notifies its
 * watchers. The system clipboard additionally exchanges its text with the display, so some tests
 * play the other program by setting or reading the display's text directly. The text view tests
 * then send edit commands through the same path. Notices and posted commands are handled in other
 * threads, so the tests call WaitForIdle() before looking at their effects.
 */
#include <Clipboard.h>

#include <Application.h>
#include <Autolock.h>
#include <TextView.h>

#include "MessageInbox.h"
#include "WindowTestFixture.h"

#include <string>
#include <thread>
#include <vector>

namespace {

using namespace platform::testing;

// The "text/plain" of a locked clipboard's data, or "(none)".
std::string TextOf(BClipboard* clipboard)
{
	// The caller must hold the lock, because Data() is null without it. The string is built from
	// the reported length, as PutText() stores no terminating zero.
	const void* bytes = NULL;
	ssize_t length = 0;
	if (clipboard->Data()->FindData("text/plain", B_MIME_TYPE, &bytes, &length) != B_OK)
		return "(none)";
	return std::string(static_cast<const char*>(bytes), size_t(length));
}

void PutText(BClipboard* clipboard, const char* text)
{
	// This changes local data only; nothing is published until the caller commits. strlen() leaves
	// the terminating zero out of the stored data.
	clipboard->Data()->AddData("text/plain", B_MIME_TYPE, text, ssize_t(strlen(text)));
}

// Commits text as the clipboard's only data.
void CommitText(BClipboard* clipboard, const char* text)
{
	ASSERT_TRUE(clipboard->Lock());
	// Without clearing, entries taken over by Lock() would be committed along with the new text.
	clipboard->Clear();
	PutText(clipboard, text);
	EXPECT_EQ(clipboard->Commit(), B_OK);
	clipboard->Unlock();
}

std::string DisplayText()
{
	std::string text;
	// A failed read gives "(none)", which keeps it apart from a display that holds an empty text.
	if (!DisplayClipboardText(&text))
		return "(none)";
	return text;
}

class ClipboardTest : public WindowTestFixture
{
};

TEST_F(ClipboardTest, DataIsOnlyThereWhileLocked)
{
	BClipboard clipboard("lumo-test-locking");
	EXPECT_STREQ(clipboard.Name(), "lumo-test-locking");
	EXPECT_FALSE(clipboard.IsLocked());
	EXPECT_EQ(clipboard.Data(), nullptr);
	EXPECT_EQ(clipboard.Clear(), B_NOT_ALLOWED);
	EXPECT_EQ(clipboard.Commit(), B_NOT_ALLOWED);
	EXPECT_EQ(clipboard.Commit(true), B_NOT_ALLOWED);
	EXPECT_EQ(clipboard.Revert(), B_NOT_ALLOWED);

	ASSERT_TRUE(clipboard.Lock());
	EXPECT_TRUE(clipboard.IsLocked());
	ASSERT_NE(clipboard.Data(), nullptr);
	EXPECT_TRUE(clipboard.Data()->IsEmpty());
	// Another thread does not hold it.
	bool lockedThere = true;
	// The flag starts as true so that a thread that never wrote it would fail the test, and join()
	// makes reading it afterwards free of a race.
	std::thread([&] { lockedThere = clipboard.IsLocked(); }).join();
	EXPECT_FALSE(lockedThere);
	clipboard.Unlock();
	EXPECT_EQ(clipboard.Data(), nullptr);

	// A null name selects the system clipboard.
	BClipboard system(NULL);
	EXPECT_STREQ(system.Name(), "system");
	EXPECT_STREQ(be_clipboard->Name(), "system");
}

TEST_F(ClipboardTest, ACommitIsWhatEveryObjectOfTheNameTakes)
{
	BClipboard writer("lumo-test-shared");
	ASSERT_TRUE(writer.Lock());
	PutText(&writer, "shared words");
	writer.Data()->AddInt32("count", 3);
	ASSERT_EQ(writer.Commit(), B_OK);
	EXPECT_EQ(writer.DataSource(), be_app_messenger);
	writer.Unlock();

	BClipboard reader("lumo-test-shared");
	ASSERT_TRUE(reader.Lock());
	EXPECT_EQ(TextOf(&reader), "shared words");
	EXPECT_EQ(reader.Data()->GetInt32("count", 0), 3);
	EXPECT_EQ(reader.DataSource(), be_app_messenger);
	// Both objects end up at the same commit, one by making it and the other by taking it at
	// Lock(), so their counts agree.
	EXPECT_EQ(reader.LocalCount(), writer.LocalCount());
	reader.Unlock();

	BClipboard other("lumo-test-other");
	ASSERT_TRUE(other.Lock());
	EXPECT_TRUE(other.Data()->IsEmpty()) << "clipboards of other names are apart";
	// Before the first commit there is no source, which compares equal to a default messenger.
	EXPECT_EQ(other.DataSource(), BMessenger());
	other.Unlock();
}

TEST_F(ClipboardTest, LocalChangesStayLocalUntilCommitted)
{
	BClipboard first("lumo-test-local");
	CommitText(&first, "kept");

	BClipboard second("lumo-test-local");
	ASSERT_TRUE(first.Lock());
	ASSERT_EQ(first.Clear(), B_OK);
	PutText(&first, "draft");
	// The second object is locked while the first still holds its own lock, and it must see the
	// committed text rather than the draft.
	ASSERT_TRUE(second.Lock());
	EXPECT_EQ(TextOf(&second), "kept");
	second.Unlock();

	// A nested lock keeps the local data.
	ASSERT_TRUE(first.Lock());
	// Only the outermost Lock() takes the committed data; if a nested one did so too, this would
	// read "kept".
	EXPECT_EQ(TextOf(&first), "draft");
	first.Unlock();

	ASSERT_EQ(first.Revert(), B_OK);
	EXPECT_EQ(TextOf(&first), "kept");
	first.Unlock();

	// Unlocked without a commit, the changes are gone at the next Lock().
	ASSERT_TRUE(first.Lock());
	first.Clear();
	PutText(&first, "dropped");
	first.Unlock();
	ASSERT_TRUE(first.Lock());
	EXPECT_EQ(TextOf(&first), "kept");
	first.Unlock();
}

TEST_F(ClipboardTest, EachCommitCountsAndCommitTrueFailsAfterAnother)
{
	BClipboard mine("lumo-test-count");
	BClipboard theirs("lumo-test-count");
	// Later counts are compared with this one, so the test does not depend on what the name's
	// count was before.
	const uint32 start = mine.SystemCount();

	ASSERT_TRUE(mine.Lock());
	EXPECT_EQ(mine.LocalCount(), start);
	PutText(&mine, "mine");

	CommitText(&theirs, "theirs");
	EXPECT_EQ(mine.SystemCount(), start + 1);
	EXPECT_EQ(mine.LocalCount(), start) << "taken at Lock()";
	EXPECT_EQ(theirs.LocalCount(), start + 1);

	// The check compares the count taken at Lock(), start, with the current start + 1 and refuses.
	// The plain commit below skips the check and reaches start + 2, and the checked one after
	// Revert() reaches start + 3.
	EXPECT_EQ(mine.Commit(true), B_ERROR);
	EXPECT_EQ(mine.SystemCount(), start + 1) << "a refused commit changes nothing";
	{
		BClipboard look("lumo-test-count");
		ASSERT_TRUE(look.Lock());
		EXPECT_EQ(TextOf(&look), "theirs");
		look.Unlock();
	}

	// Commit() without the check overwrites; after Revert() the check passes.
	ASSERT_EQ(mine.Commit(), B_OK);
	EXPECT_EQ(mine.LocalCount(), start + 2);
	ASSERT_EQ(mine.Revert(), B_OK);
	PutText(&mine, "again");
	EXPECT_EQ(mine.Commit(true), B_OK);
	EXPECT_EQ(mine.SystemCount(), start + 3);
	mine.Unlock();
}

TEST_F(ClipboardTest, WatchersHearOfEveryCommitUntilTheyStop)
{
	MessageInbox inbox;
	// The looper is given the inbox's address, so it has to quit before the inbox goes out of
	// scope. Loopers are created with new because Quit() deletes them.
	InboxLooper* watcher = new InboxLooper(&inbox);
	watcher->Run();
	BClipboard clipboard("lumo-test-watched");
	EXPECT_EQ(clipboard.StartWatching(BMessenger()), B_BAD_VALUE);
	// Stopping a watch that was never started is an error, not a silent success.
	EXPECT_EQ(clipboard.StopWatching(BMessenger(watcher)), B_BAD_VALUE);
	ASSERT_EQ(clipboard.StartWatching(BMessenger(watcher)), B_OK);
	// Watching twice still gives one notice per commit.
	ASSERT_EQ(clipboard.StartWatching(BMessenger(watcher)), B_OK);

	// Any object of the name commits for the watchers of the name.
	BClipboard other("lumo-test-watched");
	CommitText(&other, "one");
	CommitText(&clipboard, "two");
	ASSERT_TRUE(WaitForIdle());
	// Take() also removes what it returns, so the check after "three" counts new notices only.
	EXPECT_EQ(inbox.Take(B_CLIPBOARD_CHANGED).size(), 2u);

	ASSERT_EQ(clipboard.StopWatching(BMessenger(watcher)), B_OK);
	CommitText(&other, "three");
	ASSERT_TRUE(WaitForIdle());
	EXPECT_TRUE(inbox.Take(B_CLIPBOARD_CHANGED).empty());

	// A watcher that is gone is dropped, and commits go on.
	const BMessenger gone(watcher);
	ASSERT_EQ(clipboard.StartWatching(gone), B_OK);
	ASSERT_TRUE(watcher->Lock());
	watcher->Quit();
	CommitText(&other, "four");
	// The commit of "four" found the target gone and removed it, so there is no watch left to
	// stop.
	EXPECT_EQ(clipboard.StopWatching(gone), B_BAD_VALUE);
}

TEST_F(ClipboardTest, CommitsFromManyThreadsAreAllCounted)
{
	MessageInbox inbox;
	InboxLooper* watcher = new InboxLooper(&inbox);
	watcher->Run();
	BClipboard counter("lumo-test-threads");
	ASSERT_EQ(counter.StartWatching(BMessenger(watcher)), B_OK);
	const uint32 start = counter.SystemCount();
	const int kThreads = 4;
	const int kCommits = 25;
	std::vector<std::thread> threads;
	for (int t = 0; t < kThreads; t++) {
		threads.emplace_back([&counter, t] {
			// Half share the one object, half have their own.
			BClipboard own("lumo-test-threads");
			// Threads 0 and 2 use the shared object and depend on its lock to keep Clear() to
			// Commit() together; threads 1 and 3 meet them only at the commit.
			BClipboard* clipboard = t % 2 == 0 ? &counter : &own;
			for (int i = 0; i < kCommits; i++) {
				clipboard->Lock();
				clipboard->Clear();
				clipboard->Data()->AddInt32("thread", t);
				clipboard->Commit();
				clipboard->Unlock();
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	// Four threads with 25 commits each must add exactly 100; a lost update would leave the count
	// lower.
	EXPECT_EQ(counter.SystemCount(), start + kThreads * kCommits);
	ASSERT_TRUE(WaitForIdle());
	// Notices are not merged: 100 commits give 100 messages.
	EXPECT_EQ(inbox.Take(B_CLIPBOARD_CHANGED).size(), size_t(kThreads * kCommits));
	counter.StopWatching(BMessenger(watcher));
	ASSERT_TRUE(watcher->Lock());
	watcher->Quit();
}

// #pragma mark - The system clipboard and the display

TEST_F(ClipboardTest, SystemTextGoesToTheDisplayAndOtherDataStaysInTheProcess)
{
	const char image[] = {'\x89', 'P', 'N', 'G'};
	ASSERT_TRUE(be_clipboard->Lock());
	be_clipboard->Clear();
	PutText(be_clipboard, "Grüße");
	be_clipboard->Data()->AddData("image/png", B_MIME_TYPE, image, sizeof(image));
	ASSERT_EQ(be_clipboard->Commit(), B_OK);
	be_clipboard->Unlock();
	EXPECT_EQ(DisplayText(), "Grüße");

	// A second object of the same name stands for the rest of the process: it sees the image,
	// which the display was not given.
	BClipboard system("system");
	ASSERT_TRUE(system.Lock());
	EXPECT_EQ(TextOf(&system), "Grüße");
	EXPECT_TRUE(system.Data()->HasData("image/png", B_MIME_TYPE)) << "the process keeps the rest";
	system.Unlock();

	// Without text, other programs find an empty text rather than an old one.
	ASSERT_TRUE(be_clipboard->Lock());
	be_clipboard->Clear();
	be_clipboard->Data()->AddData("image/png", B_MIME_TYPE, image, sizeof(image));
	ASSERT_EQ(be_clipboard->Commit(), B_OK);
	be_clipboard->Unlock();
	EXPECT_EQ(DisplayText(), "");

	// Named clipboards never reach the display.
	BClipboard named("lumo-test-private");
	CommitText(&named, "private");
	EXPECT_EQ(DisplayText(), "");
}

TEST_F(ClipboardTest, TextFromAnotherProgramIsTheSystemClipboardsData)
{
	MessageInbox inbox;
	InboxLooper* watcher = new InboxLooper(&inbox);
	watcher->Run();
	ASSERT_EQ(be_clipboard->StartWatching(BMessenger(watcher)), B_OK);
	CommitText(be_clipboard, "ours");
	const uint32 ours = be_clipboard->LocalCount();
	ASSERT_TRUE(WaitForIdle());
	// The notice of our own commit is thrown away here, so the single one expected below can only
	// come from the outside change.
	inbox.Clear();

	SetDisplayClipboardText("from elsewhere");
	ASSERT_TRUE(be_clipboard->Lock());
	EXPECT_EQ(TextOf(be_clipboard), "from elsewhere");
	// Foreign text replaces the whole content instead of being added to what we had committed.
	EXPECT_EQ(be_clipboard->Data()->CountNames(B_ANY_TYPE), 1);
	EXPECT_EQ(be_clipboard->LocalCount(), ours + 1) << "another program's text counts as a commit";
	// Another program has no messenger that could be named as the source.
	EXPECT_FALSE(be_clipboard->DataSource().IsValid());
	be_clipboard->Unlock();
	// Seen once: looking again is no new change.
	EXPECT_EQ(be_clipboard->SystemCount(), ours + 1);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(inbox.Take(B_CLIPBOARD_CHANGED).size(), 1u);

	// A change from outside since Lock() makes Commit(true) fail.
	ASSERT_TRUE(be_clipboard->Lock());
	PutText(be_clipboard, " and ours");
	// The display changes between Lock() and Commit(true), which has to notice it without a new
	// Lock(). Revert() then takes the newer text and drops the local one.
	SetDisplayClipboardText("newer still");
	EXPECT_EQ(be_clipboard->Commit(true), B_ERROR);
	ASSERT_EQ(be_clipboard->Revert(), B_OK);
	EXPECT_EQ(TextOf(be_clipboard), "newer still");
	be_clipboard->Unlock();

	// be_clipboard outlives this test, so the watch is ended before its looper goes away.
	be_clipboard->StopWatching(BMessenger(watcher));
	ASSERT_TRUE(watcher->Lock());
	watcher->Quit();
}

// #pragma mark - BTextView

class TextViewClipboardTest : public WindowTestFixture
{
protected:
	void SetUp() override
	{
		WindowTestFixture::SetUp();
		fWindow = new BWindow(BRect(100, 100, 399, 199), "Clipboard", B_TITLED_WINDOW, 0);
		fView = new BTextView(fWindow->Bounds(), "text", fWindow->Bounds().InsetByCopy(4, 4),
		                      B_FOLLOW_ALL, B_WILL_DRAW | B_NAVIGABLE);
		fWindow->AddChild(fView);
		// Edit commands posted to the window go to the focus view.
		fView->MakeFocus(true);
		// Once shown, the window runs in its own thread, so the helpers and tests below lock it
		// before calling the view.
		fWindow->Show();
		ASSERT_TRUE(WaitForIdle());
	}

	void TearDown() override
	{
		CloseWindow(fWindow);
		WindowTestFixture::TearDown();
	}

	void Prepare(const char* text, int32 start, int32 end)
	{
		BAutolock lock(fWindow);
		fView->SetText(text);
		// The offsets refer to the new text, so the selection comes after SetText().
		fView->Select(start, end);
	}

	std::string Text()
	{
		BAutolock lock(fWindow);
		return fView->Text();
	}

	BWindow* fWindow = NULL;
	BTextView* fView = NULL;
};

TEST_F(TextViewClipboardTest, EditCommandsGoThroughBeClipboard)
{
	// Offsets 4 to 9 cover "this " with its trailing space, which leaves "cut out". The paste
	// below at offset 4 then gives "cut pasted out".
	Prepare("cut this out", 4, 9);
	fWindow->PostMessage(B_CUT);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Text(), "cut out");
	ASSERT_TRUE(be_clipboard->Lock());
	EXPECT_EQ(TextOf(be_clipboard), "this ");
	EXPECT_EQ(be_clipboard->Data()->CountNames(B_ANY_TYPE), 1);
	be_clipboard->Unlock();
	EXPECT_EQ(DisplayText(), "this ");

	CommitText(be_clipboard, "pasted ");
	Prepare("cut out", 4, 4);
	fWindow->PostMessage(B_PASTE);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Text(), "cut pasted out");
}

TEST_F(TextViewClipboardTest, AClipboardArgumentIsUsedInsteadOfBeClipboard)
{
	CommitText(be_clipboard, "system text");
	BClipboard named("lumo-test-textview");
	CommitText(&named, "named text");

	Prepare("abcdef", 1, 3);
	{
		BAutolock lock(fWindow);
		fView->Copy(&named);
	}
	ASSERT_TRUE(named.Lock());
	EXPECT_EQ(TextOf(&named), "bc");
	named.Unlock();
	ASSERT_TRUE(be_clipboard->Lock());
	EXPECT_EQ(TextOf(be_clipboard), "system text");
	be_clipboard->Unlock();

	{
		// Pasting "bc" at the end gives "abcdefbc"; cutting the first letter leaves "bcdefbc" and
		// puts "a" on the named clipboard. The system clipboard and the display keep their text
		// throughout.
		BAutolock lock(fWindow);
		fView->Select(6, 6);
		fView->Paste(&named);
		fView->Select(0, 1);
		fView->Cut(&named);
	}
	EXPECT_EQ(Text(), "bcdefbc");
	ASSERT_TRUE(named.Lock());
	EXPECT_EQ(TextOf(&named), "a");
	named.Unlock();
	EXPECT_EQ(DisplayText(), "system text");
}

TEST_F(TextViewClipboardTest, PasteTakesAnotherProgramsText)
{
	// The text is set behind the clipboard's back, so the paste itself has to fetch it from the
	// display.
	SetDisplayClipboardText("é und ü");
	Prepare("", 0, 0);
	fWindow->PostMessage(B_PASTE);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Text(), "é und ü");
}

} // namespace

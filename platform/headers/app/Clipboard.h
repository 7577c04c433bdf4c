#pragma once

#include <Locker.h>
#include <Message.h>
#include <Messenger.h>
#include <SupportDefs.h>

namespace BPrivate {
struct ClipboardStore;
} // namespace BPrivate

// Sent to the watchers of a clipboard after each commit to it.
enum
{
	B_CLIPBOARD_CHANGED = 'CLCH'
};

// A named clipboard: a message of data that applications put there and
// take from it, by MIME type (text as "text/plain", B_MIME_TYPE data in
// UTF-8, without a closing NUL).
//
// Each BClipboard object keeps its own copy of the data. Lock() takes the
// clipboard's current data into it, Data() gives it to read and change
// while locked, and Commit() makes it the clipboard's data for everyone;
// Revert() takes the current data again, dropping local changes. Every
// commit increments the clipboard's count, so a program can tell whether
// the clipboard changed since it looked (LocalCount() against
// SystemCount(), or Commit(true)).
//
// Clipboards of the same name are one clipboard throughout the process.
// The clipboard named "system" (be_clipboard) is also the display's
// clipboard, shared with every other program where the display has one (on
// X11 the CLIPBOARD selection): a commit to it hands its "text/plain" to the
// display (a commit without text leaves the display an empty text), and
// when another program has put text there since, Lock() shows that text as
// "text/plain" (which counts as a commit). Other data, and every other
// clipboard, stays within the process.
class BClipboard
{
public:
	// The clipboard with this name; NULL is "system". transient is accepted
	// for source compatibility: nothing is kept past the process.
	BClipboard(const char* name, bool transient = false);
	virtual ~BClipboard();

	// The clipboard's name.
	const char* Name() const;

	// The count when this object last took the data or committed.
	uint32 LocalCount() const;
	// The clipboard's count now.
	uint32 SystemCount() const;

	// target gets B_CLIPBOARD_CHANGED after each commit to this clipboard
	// (by any BClipboard object of its name) until it stops watching or is
	// gone. B_BAD_VALUE for an invalid messenger.
	status_t StartWatching(BMessenger target);
	// B_BAD_VALUE when target was not watching.
	status_t StopWatching(BMessenger target);

	// Locks this object (recursively, for the calling thread); the
	// outermost Lock() takes the clipboard's current data. False only when
	// the lock cannot be had.
	bool Lock();
	// Releases one Lock(). The next outermost Lock() takes the clipboard's
	// data again: changes not committed by then are dropped.
	void Unlock();
	// True when the calling thread holds the lock.
	bool IsLocked() const;

	// Empties the local data. B_NOT_ALLOWED unless locked.
	status_t Clear();
	// Makes the local data the clipboard's data, tells the watchers and
	// increments the count. B_NOT_ALLOWED unless locked.
	status_t Commit();
	// As Commit(), but with failIfChanged it changes nothing and answers
	// B_ERROR when someone committed since this object took the data.
	status_t Commit(bool failIfChanged);
	// Takes the clipboard's current data again. B_NOT_ALLOWED unless
	// locked.
	status_t Revert();

	// The application that committed the data this object holds (its
	// be_app); an invalid messenger for data from another program or from a
	// process without an application.
	BMessenger DataSource() const;
	// The local data, valid while locked; NULL when not locked.
	BMessage* Data() const;

private:
	BClipboard(const BClipboard&) = delete;
	BClipboard& operator=(const BClipboard&) = delete;

	void _Download();

	char* fName;
	BPrivate::ClipboardStore* fStore;
	BLocker fLock;
	BMessage* fData;
	BMessenger fDataSource;
	uint32 fCount;
};

// The system clipboard.
extern BClipboard* be_clipboard;

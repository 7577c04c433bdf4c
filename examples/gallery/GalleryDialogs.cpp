/*
 * Runs an alert on a thread of its own, so that the caller goes on at once. A call packs its
 * texts, and for a question the target and reply, into a heap Request that passes to the new
 * thread, which shows the alert, sends the answer and marks itself finished. The thread list is
 * shared under one lock; a later call joins the finished entries, and WaitForAll() joins those
 * that are left.
 */
#include "GalleryDialogs.h"

#include <OS.h>

#include <LumoTok.h>

#include <stdio.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

struct GalleryDialogs::Request
{
	bool confirm;
	BString text;
	BString detail;
	bool hasDetail;
	BMessenger target;
	BMessage reply;
};

namespace {

struct DialogThread
{
	thread_id thread;
	bool finished;
};

std::mutex sThreadsLock;
std::vector<DialogThread> sThreads;

// Called by the dialog thread just before it returns. WaitForAll() may have removed the entry
// already; then nothing matches and nothing changes.
void markFinished(thread_id thread)
{
	std::lock_guard<std::mutex> guard(sThreadsLock);
	for (DialogThread& entry : sThreads) {
		if (entry.thread == thread)
			entry.finished = true;
	}
}

} // namespace

void GalleryDialogs::ShowMessage(const char* text, const char* detail)
{
	Request* request = new Request;
	request->confirm = false;
	request->text = text;
	request->hasDetail = detail != NULL;
	request->detail = detail;
	_Start(request);
}

void GalleryDialogs::AskConfirmation(const char* text, BMessenger target, const BMessage& reply)
{
	Request* request = new Request;
	request->confirm = true;
	request->text = text;
	request->hasDetail = false;
	request->target = target;
	request->reply = reply;
	_Start(request);
}

void GalleryDialogs::WaitForAll()
{
	_JoinFinished(true);
}

void GalleryDialogs::_Start(Request* request)
{
	// Threads that have ended are joined here, so a long session does not
	// collect them.
	_JoinFinished(false);

	// The lock is held from spawning to recording, so that the thread's own
	// markFinished() finds its entry.
	std::lock_guard<std::mutex> guard(sThreadsLock);
	thread_id thread = spawn_thread(_Run, "gallery dialog", B_NORMAL_PRIORITY, request);
	if (thread < 0) {
		fprintf(stderr, "gallery: cannot start a dialog thread\n");
		// No thread took the request over, so it is still owned here.
		delete request;
		return;
	}
	sThreads.push_back(DialogThread{thread, false});
	resume_thread(thread);
}

status_t GalleryDialogs::_Run(void* data)
{
	std::unique_ptr<Request> request(static_cast<Request*>(data));
	if (request->confirm) {
		bool yes = LumoTok::ConfirmAlert(request->text.String());
		BMessage reply(request->reply);
		reply.AddBool("yes", yes);
		request->target.SendMessage(&reply);
	} else {
		LumoTok::OkAlert(request->text.String(),
		                 request->hasDetail ? request->detail.String() : NULL);
	}
	markFinished(find_thread(NULL));
	return B_OK;
}

void GalleryDialogs::_JoinFinished(bool all)
{
	// Ids are copied and entries removed under the lock, but the waiting comes after its release:
	// a thread still in its alert needs the lock in markFinished() and could not end otherwise.
	std::vector<thread_id> joinable;
	{
		std::lock_guard<std::mutex> guard(sThreadsLock);
		for (const DialogThread& entry : sThreads) {
			if (all || entry.finished)
				joinable.push_back(entry.thread);
		}
		sThreads.erase(
		    std::remove_if(sThreads.begin(), sThreads.end(),
		                   [all](const DialogThread& entry) { return all || entry.finished; }),
		    sThreads.end());
	}
	for (thread_id thread : joinable)
		wait_for_thread(thread, NULL);
}

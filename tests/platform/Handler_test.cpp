/*
 * Tests how handlers pass messages along, watch each other, lock, filter and archive. The observer
 * tests put the watched handler and its observer in two loopers, each with its own thread, so a
 * notice travels as a message and is looked at once WaitForIdle() has returned. Notify() sends a
 * change, Recorder keeps what arrives, and ObservedChanges() turns that into a list of kinds. The
 * other tests build their own handlers, and loopers where they need them.
 */
#include <Handler.h>

#include <Archivable.h>
#include <Debug.h>
#include <List.h>
#include <Looper.h>
#include <Message.h>
#include <MessageFilter.h>
#include <Messenger.h>

#include <LooperTesting.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

using platform::testing::CountLoopers;
using platform::testing::WaitForIdle;

namespace {

enum
{
	kColorChanged = 'colr',
	kSizeChanged = 'size',
	kUnknown = 'unkn',
};

// Records every message it gets, then lets BHandler complete what it knows.
class Recorder : public BHandler
{
public:
	Recorder(const char* name) : BHandler(name) {}

	void MessageReceived(BMessage* message) override
	{
		// The message belongs to the looper, so a copy is kept. Passing it on to BHandler matters:
		// that is where watch requests are carried out and unknown messages move to the next
		// handler.
		fReceived.push_back(*message);
		BHandler::MessageReceived(message);
	}

	std::vector<uint32> Whats() const
	{
		std::vector<uint32> whats;
		for (const BMessage& message : fReceived)
			whats.push_back(message.what);
		return whats;
	}

	std::vector<BMessage> fReceived;
};

// The watched handler and its observer live in different loopers. Lists are
// read after WaitForIdle().
class ObserverTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		fLoopersBefore = CountLoopers();
		fSubjectLooper = new BLooper("subject");
		fObserverLooper = new BLooper("observer");
		fSubject = new Recorder("watched");
		fObserver = new Recorder("observer");
		fSubjectLooper->AddHandler(fSubject);
		fObserverLooper->AddHandler(fObserver);
		fSubjectLooper->Run();
		fObserverLooper->Run();
	}

	void TearDown() override
	{
		QuitWith(fSubjectLooper, fSubject);
		QuitWith(fObserverLooper, fObserver);
		EXPECT_TRUE(WaitForIdle());
		EXPECT_EQ(CountLoopers(), fLoopersBefore);
	}

	// Takes the looper's lock, which Quit() needs and gives up along with the looper itself; the
	// looper must not be used afterwards. The handler is removed first and deleted here, since
	// removing it returns ownership to the caller. A NULL handler is skipped.
	static void QuitWith(BLooper* looper, Recorder* handler)
	{
		ASSERT_TRUE(looper->Lock());
		if (handler != NULL) {
			looper->RemoveHandler(handler);
			delete handler;
		}
		looper->Quit();
	}

	// SendNotices() from the subject's own thread, as a handler would.
	void Notify(uint32 what, const BMessage* notice)
	{
		// SendNotices() needs the lock on the subject's looper, and the calling thread takes it
		// here. It is released before waiting, or the subject's looper could not go on to handle
		// its messages.
		ASSERT_TRUE(fSubject->LockLooper());
		fSubject->SendNotices(what, notice);
		fSubject->UnlockLooper();
		ASSERT_TRUE(WaitForIdle());
	}

	std::vector<uint32> ObservedChanges()
	{
		std::vector<uint32> changes;
		for (const BMessage& message : fObserver->fReceived) {
			EXPECT_EQ(message.what, uint32(B_OBSERVER_NOTICE_CHANGE));
			changes.push_back(uint32(message.GetInt32(B_OBSERVE_WHAT_CHANGE, 0)));
		}
		return changes;
	}

	BLooper* fSubjectLooper;
	BLooper* fObserverLooper;
	Recorder* fSubject;
	Recorder* fObserver;
	int32 fLoopersBefore = 0;
};

TEST_F(ObserverTest, StartWatchingAllThroughAMessenger)
{
	ASSERT_EQ(fObserver->StartWatchingAll(BMessenger(fSubject)), B_OK);
	// StartWatchingAll() on a messenger only sends the request, so the watch holds once the
	// subject has handled it.
	ASSERT_TRUE(WaitForIdle());
	// The request reached the watched handler as a message.
	ASSERT_EQ(fSubject->Whats(), std::vector<uint32>{B_OBSERVER_START_WATCHING});
	EXPECT_EQ(uint32(fSubject->fReceived[0].GetInt32(B_OBSERVE_WHAT_CHANGE, 0)),
	          B_OBSERVER_OBSERVE_ALL);
	EXPECT_TRUE(fSubject->IsWatched());

	BMessage notice(kColorChanged);
	notice.AddInt32("red", 255);
	Notify(kColorChanged, &notice);
	Notify(kSizeChanged, NULL);

	ASSERT_EQ(ObservedChanges(), (std::vector<uint32>{kColorChanged, kSizeChanged}));
	const BMessage& first = fObserver->fReceived[0];
	// The sent copy has B_OBSERVER_NOTICE_CHANGE as its what, so the original code travels in a
	// field.
	EXPECT_EQ(first.GetInt32(B_OBSERVE_ORIGINAL_WHAT, 0), int32(kColorChanged));
	EXPECT_EQ(first.GetInt32("red", 0), 255) << "the notice's own fields come along";
}

TEST_F(ObserverTest, AlternativeStartCodeIsAccepted)
{
	BMessage request(B_OBSERVER_START_WATCHING_ALT);
	request.AddMessenger(B_OBSERVE_TARGET, BMessenger(fObserver));
	request.AddInt32(B_OBSERVE_WHAT_CHANGE, kSizeChanged);
	ASSERT_EQ(BMessenger(fSubject).SendMessage(&request), B_OK);
	ASSERT_TRUE(WaitForIdle());
	Notify(kSizeChanged, NULL);
	EXPECT_EQ(ObservedChanges(), std::vector<uint32>{kSizeChanged});
}

TEST_F(ObserverTest, ObserversHearOnlyTheirKinds)
{
	// Passing the observer itself acts directly on the subject, which takes effect at once and
	// needs its looper locked.
	ASSERT_TRUE(fSubject->LockLooper());
	EXPECT_EQ(fSubject->StartWatching(fObserver, kColorChanged), B_OK);
	fSubject->UnlockLooper();

	Notify(kSizeChanged, NULL);
	Notify(kColorChanged, NULL);
	EXPECT_EQ(ObservedChanges(), std::vector<uint32>{kColorChanged});

	// Watching all kinds as well still gives one notice per change.
	ASSERT_TRUE(fSubject->LockLooper());
	fSubject->StartWatchingAll(fObserver);
	fSubject->UnlockLooper();
	fObserver->fReceived.clear();
	Notify(kColorChanged, NULL);
	EXPECT_EQ(ObservedChanges(), std::vector<uint32>{kColorChanged});
}

TEST_F(ObserverTest, StopWatchingAllEndsNotices)
{
	ASSERT_EQ(fObserver->StartWatchingAll(BMessenger(fSubject)), B_OK);
	ASSERT_EQ(fObserver->StartWatching(BMessenger(fSubject), kColorChanged), B_OK);
	// All three requests go to the same looper and are handled in order. Stopping all ends the
	// single-kind watch as well, so nothing is left watching.
	ASSERT_EQ(fObserver->StopWatchingAll(BMessenger(fSubject)), B_OK);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_FALSE(fSubject->IsWatched());
	Notify(kColorChanged, NULL);
	EXPECT_TRUE(fObserver->fReceived.empty());
}

TEST_F(ObserverTest, StopWatchingOneKindKeepsTheOthers)
{
	ASSERT_TRUE(fSubject->LockLooper());
	fSubject->StartWatching(fObserver, kColorChanged);
	fSubject->StartWatching(fObserver, kSizeChanged);
	EXPECT_EQ(fSubject->StopWatching(fObserver, kColorChanged), B_OK);
	fSubject->UnlockLooper();
	Notify(kColorChanged, NULL);
	Notify(kSizeChanged, NULL);
	EXPECT_EQ(ObservedChanges(), std::vector<uint32>{kSizeChanged});
}

TEST_F(ObserverTest, ObserverThatIsGoneIsDropped)
{
	ASSERT_EQ(fObserver->StartWatchingAll(BMessenger(fSubject)), B_OK);
	ASSERT_TRUE(WaitForIdle());
	// Deletes the observer while the subject still has it registered. A fresh looper and a NULL
	// handler take their places so that TearDown() can run as usual.
	QuitWith(fObserverLooper, fObserver);
	fObserverLooper = new BLooper("observer");
	fObserver = NULL;
	fObserverLooper->Run();

	ASSERT_TRUE(fSubject->LockLooper());
	// Sending is what finds the observer gone and drops it, so IsWatched() must be asked after it,
	// here under the same lock.
	fSubject->SendNotices(kColorChanged);
	EXPECT_FALSE(fSubject->IsWatched());
	fSubject->UnlockLooper();
}

TEST(Handler, UnknownMessagesGoToTheNextHandlerElseAreNotUnderstood)
{
	BLooper* looper = new BLooper("chain");
	Recorder* first = new Recorder("first");
	Recorder* next = new Recorder("next");
	looper->AddHandler(first);
	looper->AddHandler(next);
	first->SetNextHandler(next);
	// Ends the chain at next. Otherwise it would go on to the looper, which AddHandler() makes the
	// next handler.
	next->SetNextHandler(NULL);
	looper->Run();

	BMessage reply;
	// Waits for the reply, so both handlers have seen the message when it returns and
	// WaitForIdle() is not needed.
	ASSERT_EQ(BMessenger(first).SendMessage(kUnknown, &reply), B_OK);
	EXPECT_EQ(reply.what, uint32(B_MESSAGE_NOT_UNDERSTOOD));
	ASSERT_TRUE(looper->Lock());
	EXPECT_EQ(first->Whats(), std::vector<uint32>{kUnknown});
	EXPECT_EQ(next->Whats(), std::vector<uint32>{kUnknown});
	looper->RemoveHandler(first);
	looper->RemoveHandler(next);
	delete first;
	delete next;
	looper->Quit();
}

TEST(Handler, LockLooperNeedsALooper)
{
	BHandler loose("loose");
	EXPECT_FALSE(loose.LockLooper());
	EXPECT_EQ(loose.LockLooperWithTimeout(0), B_BAD_VALUE);

	BLooper* looper = new BLooper("lockable");
	BHandler* handler = new BHandler("inside");
	looper->AddHandler(handler);
	looper->Run();
	ASSERT_TRUE(handler->LockLooper());
	EXPECT_TRUE(looper->IsLocked());
	handler->UnlockLooper();
	EXPECT_FALSE(looper->IsLocked());

	looper->Lock();
	looper->RemoveHandler(handler);
	delete handler;
	looper->Quit();
}

// Counts its own destruction, so that ownership shows.
struct CountedFilter : public BMessageFilter
{
	CountedFilter(std::atomic<int>* deleted) : BMessageFilter(kUnknown), fDeleted(deleted) {}
	~CountedFilter() override { (*fDeleted)++; }
	std::atomic<int>* fDeleted;
};

std::atomic<int32> sReports{0};

void CountReport(const char*)
{
	sReports++;
}

TEST(Handler, OwnsItsFilters)
{
	std::atomic<int> deleted{0};
	CountedFilter* kept = new CountedFilter(&deleted);
	CountedFilter* removed = new CountedFilter(&deleted);
	{
		BHandler handler("filtered");
		handler.AddFilter(kept);
		handler.AddFilter(removed);
		EXPECT_EQ(handler.FilterList()->CountItems(), 2);
		// Removing hands the filter back to the test, which deletes it at the end; a second
		// removal finds nothing.
		EXPECT_TRUE(handler.RemoveFilter(removed));
		EXPECT_FALSE(handler.RemoveFilter(removed));

		BHandler other("other");
		// The hook is swapped in just for this call, which is refused: it reports once and other
		// gets no filter list.
		BPrivate::DebuggerHook previous = BPrivate::SetDebuggerHook(&CountReport);
		const int32 before = sReports;
		other.AddFilter(kept);
		BPrivate::SetDebuggerHook(previous);
		EXPECT_EQ(sReports, before + 1) << "a filter belongs to one handler";
		EXPECT_EQ(other.FilterList(), nullptr);

		BList* replacement = new BList;
		replacement->AddItem(new CountedFilter(&deleted));
		handler.SetFilterList(replacement);
		// Only kept has gone: removed was already out of the list, and the replacement's filter is
		// deleted with the handler, which makes it 2.
		EXPECT_EQ(deleted, 1) << "the old list's filters go with it";
	}
	EXPECT_EQ(deleted, 2);
	delete removed;
}

TEST(Handler, ArchivesItsName)
{
	BHandler handler("archived");
	BMessage archive;
	ASSERT_EQ(handler.Archive(&archive), B_OK);
	// instantiate_object() makes a new object from the class named in the archive, and the caller
	// owns it.
	std::unique_ptr<BArchivable> restored(instantiate_object(&archive));
	BHandler* copy = dynamic_cast<BHandler*>(restored.get());
	ASSERT_NE(copy, nullptr);
	EXPECT_STREQ(copy->Name(), "archived");
	copy->SetName("renamed");
	EXPECT_STREQ(copy->Name(), "renamed");
}

} // namespace

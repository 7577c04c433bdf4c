/*
 * Opens a menu at a given point and, unless asked to run asynchronously, waits for the user's
 * choice. Go() leads to _Go(), which starts a looper thread, hands it a shared menu session and
 * opens the first menu. The session's end handler clears the menu's link to the session, may
 * delete the menu, and tells the looper to quit. Much of the rest passes straight to BMenu.
 */
#include <PopUpMenu.h>

#include <Looper.h>
#include <Message.h>
#include <MenuItem.h>
#include <Window.h>

#include "interface/MenuWindow.h"
#include "interface/WindowPrivate.h"

using BPrivate::MenuData;
using BPrivate::MenuSession;

B_REGISTER_ARCHIVABLE(BPopUpMenu);

namespace {

// Coordinates the menus that Go() opens: the caller may be a window's
// thread that waits for the choice, so the menus need a thread of their own
// to run the session.
class MenuTracker : public BLooper
{
public:
	MenuTracker() : BLooper("pop-up menu tracker") {}

	void SetSession(std::shared_ptr<MenuSession> session) { fSession = std::move(session); }

	virtual void MessageReceived(BMessage* message)
	{
		if (MenuSession::IsRequest(message->what)) {
			// The local copy keeps the session alive until Handle() returns, even if fSession is
			// reset meanwhile.
			if (std::shared_ptr<MenuSession> session = fSession)
				session->Handle(message);
			return;
		}
		BLooper::MessageReceived(message);
	}

	virtual bool QuitRequested()
	{
		// Gives up the tracker's share of the session; _Go() may still hold its own to read the
		// result.
		fSession.reset();
		return true;
	}

private:
	std::shared_ptr<MenuSession> fSession;
};

} // namespace

BPopUpMenu::BPopUpMenu(const char* title, bool radioMode, bool labelFromMarked, menu_layout layout)
    : BMenu(title, layout), fWhere(0, 0), fAutoDestruct(false)
{
	SetRadioMode(radioMode);
	if (labelFromMarked)
		SetLabelFromMarked(true);
}

BPopUpMenu::BPopUpMenu(BMessage* archive) : BMenu(archive), fWhere(0, 0), fAutoDestruct(false)
{
	fAutoDestruct = archive->GetBool("_asyncautodestruct", false);
}

BPopUpMenu::~BPopUpMenu() {}

BArchivable* BPopUpMenu::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BPopUpMenu"))
		return NULL;
	return new BPopUpMenu(archive);
}

status_t BPopUpMenu::Archive(BMessage* archive, bool deep) const
{
	status_t status = BMenu::Archive(archive, deep);
	// Written only when set, since the archive constructor reads a missing field as false.
	if (status == B_OK && fAutoDestruct)
		status = archive->AddBool("_asyncautodestruct", true);
	return status;
}

void BPopUpMenu::MessageReceived(BMessage* message)
{
	BMenu::MessageReceived(message);
}

void BPopUpMenu::MouseDown(BPoint where)
{
	BMenu::MouseDown(where);
}

void BPopUpMenu::MouseUp(BPoint where)
{
	BMenu::MouseUp(where);
}

void BPopUpMenu::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	BMenu::MouseMoved(where, transit, dragMessage);
}

void BPopUpMenu::AttachedToWindow()
{
	BMenu::AttachedToWindow();
}

void BPopUpMenu::DetachedFromWindow()
{
	BMenu::DetachedFromWindow();
}

void BPopUpMenu::FrameMoved(BPoint newPosition)
{
	BMenu::FrameMoved(newPosition);
}

void BPopUpMenu::FrameResized(float newWidth, float newHeight)
{
	BMenu::FrameResized(newWidth, newHeight);
}

void BPopUpMenu::ResizeToPreferred()
{
	BMenu::ResizeToPreferred();
}

void BPopUpMenu::GetPreferredSize(float* width, float* height)
{
	BMenu::GetPreferredSize(width, height);
}

void BPopUpMenu::MakeFocus(bool focus)
{
	BMenu::MakeFocus(focus);
}

void BPopUpMenu::AllAttached()
{
	BMenu::AllAttached();
}

void BPopUpMenu::AllDetached()
{
	BMenu::AllDetached();
}

BMenuItem* BPopUpMenu::Go(BPoint where, bool deliversMessage, bool openAnyway, bool async)
{
	return _Go(where, deliversMessage, openAnyway, async);
}

BMenuItem* BPopUpMenu::Go(BPoint where, bool deliversMessage, bool openAnyway, BRect, bool async)
{
	return _Go(where, deliversMessage, openAnyway, async);
}

BMenuItem* BPopUpMenu::_Go(BPoint where, bool deliversMessage, bool openAnyway, bool async)
{
	if (CountItems() == 0 && !openAnyway)
		return NULL;
	// A menu that is shown, already part of a session or attached to a window cannot be opened a
	// second time.
	if (fData->IsShown() || fData->coordinated != NULL || Window() != NULL)
		return NULL;

	// Finds the window whose thread is calling, if there is one. It counts as the caller only
	// while locked; otherwise the session gets no return window and the wait below gets NULL.
	BWindow* caller = dynamic_cast<BWindow*>(BLooper::LooperForThread(find_thread(NULL)));
	if (caller != NULL && !caller->IsLocked())
		caller = NULL;
	fData->fallbackTarget = caller != NULL ? BMessenger(caller) : BMessenger();
	fWhere = where;

	MenuTracker* tracker = new MenuTracker;
	tracker->Run();
	std::shared_ptr<MenuSession> session = std::make_shared<MenuSession>(this, BMessenger(tracker));
	session->SetDeliversMessage(deliversMessage);
	if (caller != NULL)
		session->SetReturnWindow(caller);
	// Fixed at opening time, so a later SetAsyncAutoDestruct() does not affect this session. A
	// synchronous call never deletes the menu.
	const bool autoDestruct = async && fAutoDestruct;
	BMessenger trackerMessenger(tracker);
	session->SetEndHandler([this, autoDestruct, trackerMessenger](BMenuItem*, bool aborted) {
		// Clearing the link first lets the menu be opened again, and it has to happen before the
		// delete, which ends all use of the menu's members. The messenger is captured by value so
		// that it can still be used afterwards.
		fData->coordinated.reset();
		if (autoDestruct && !aborted)
			delete this;
		trackerMessenger.SendMessage(B_QUIT_REQUESTED);
	});

	// The tracker cannot dispatch messages while its lock is held here, so no request is handled
	// until the session is set on both sides and Open() has returned.
	if (!tracker->Lock())
		return NULL;
	tracker->SetSession(session);
	fData->coordinated = session;
	bool opened =
	    session->Open(0, this, NULL, BRect(where, where), MenuSession::kAtPoint, 0, false);
	// Ending a session that failed to open as aborted keeps the handler from deleting the menu.
	if (!opened)
		session->End(NULL, true);
	tracker->Unlock();
	// An asynchronous call returns NULL even when the menu opened, so NULL does not signal failure
	// there.
	if (!opened || async)
		return NULL;

	// Waiting must come after Unlock(), because the tracker's thread needs its lock to handle the
	// requests that bring the session to its end.
	session->WaitForEnd(caller);
	// Activates the calling window again only if no other window has become active in the
	// meantime.
	if (caller != NULL && BPrivate::WindowData::ActiveWindow() == NULL)
		caller->Activate(true);
	return session->Result();
}

void BPopUpMenu::SetAsyncAutoDestruct(bool on)
{
	fAutoDestruct = on;
}

bool BPopUpMenu::AsyncAutoDestruct() const
{
	return fAutoDestruct;
}

BPoint BPopUpMenu::ScreenLocation()
{
	// As a submenu the position comes from BMenu; otherwise it is the point last passed to Go().
	if (Superitem() != NULL)
		return BMenu::ScreenLocation();
	return fWhere;
}

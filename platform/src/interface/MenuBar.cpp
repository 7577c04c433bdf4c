/*
 * Runs a bar of menu titles: it draws them and turns presses, pointer movement and shortcut keys
 * into opened menus or invoked items. Menus open through a MenuSession held in fData->coordinated,
 * which the mouse handlers, _OpenTitle, _Step and _CloseMenus share. _OpenTitle makes the session
 * for the first title and uses it again for later ones; when it ends, its handler calls
 * _SessionEnded, which drops it and clears the selection. Attaching makes the bar the window's key
 * menu bar and adds a shortcut filter, unless the bar serves as a field's button, and detaching
 * takes both back.
 */
#include <MenuBar.h>

#include <Message.h>
#include <MessageFilter.h>
#include <MenuItem.h>
#include <Window.h>

#include "interface/MenuWindow.h"

#include <cctype>
#include <cstring>

using BPrivate::MenuData;
using BPrivate::MenuMetrics;
using BPrivate::MenuSession;

B_REGISTER_ARCHIVABLE(BMenuBar);

namespace {

// The modifiers that tell shortcuts apart. Others, such as Caps Lock, are masked off before the
// lookup, so they can't keep a shortcut from matching.
const uint32 kShortcutModifiers = B_SHIFT_KEY | B_CONTROL_KEY | B_OPTION_KEY | B_COMMAND_KEY;

// The resizing mode holds each edge in four bits: the left one is read from bits 12 to 15, the
// right one from bits 4 to 7. Both must follow their own side of the parent for the bar to span
// it.
bool FollowsBothSides(uint32 mode)
{
	return ((mode >> 12) & 0xf) == _VIEW_LEFT_ && ((mode >> 4) & 0xf) == _VIEW_RIGHT_;
}

// Command+key in the bar's window invokes the item with that shortcut
// while the bar is the window's key menu bar. A common filter sees the key
// before the window's own shortcuts, so an item may take over one of them.
class MenuShortcutFilter : public BMessageFilter
{
public:
	explicit MenuShortcutFilter(BMenuBar* bar) : BMessageFilter(B_KEY_DOWN), fBar(bar) {}

	virtual filter_result Filter(BMessage* message, BHandler**)
	{
		BWindow* window = fBar->Window();
		uint32 modifiers = uint32(message->GetInt32("modifiers", 0));
		if (window == NULL || window->KeyMenuBar() != fBar || (modifiers & B_COMMAND_KEY) == 0 ||
		    !fBar->IsEnabled())
			return B_DISPATCH_MESSAGE;
		int32 rawChar = message->GetInt32("raw_char", 0);
		// A missing or negative raw_char counts as 0, and the first byte of the typed string then
		// stands in for it. The uchar cast keeps a byte above 127 from turning negative.
		uint32 key = rawChar > 0 ? uint32(rawChar) : 0;
		if (key == 0) {
			const char* bytes = message->FindString("bytes");
			key = bytes != NULL ? uchar(bytes[0]) : 0;
		}
		if (key == 0)
			return B_DISPATCH_MESSAGE;
		key = uint32(tolower(int(key)));
		BMenuItem* item = MenuData::FindShortcut(fBar, key, modifiers & kShortcutModifiers);
		if (item == NULL)
			return B_DISPATCH_MESSAGE;
		BMenu* menu = item->Menu();
		// The mark is set before the message goes out, so a receiver that asks a radio menu for
		// its marked item finds the new one.
		if (menu != NULL && menu->IsRadioMode())
			item->SetMarked(true);
		item->Invoke();
		// Skipping the message keeps the key from the window and the focus view, which could
		// otherwise act on it as well.
		return B_SKIP_MESSAGE;
	}

private:
	// Not owned. The bar removes and deletes this filter when it leaves the window.
	BMenuBar* fBar;
};

} // namespace

BMenuBar::BMenuBar(BRect frame, const char* name, uint32 resizingMode, menu_layout layout,
                   bool resizeToFit)
    : BMenu(frame, name, resizingMode, B_WILL_DRAW | B_FRAME_EVENTS, layout, resizeToFit),
      fBorder(B_BORDER_FRAME), fShortcutFilter(NULL), fPressedIndex(-1)
{
	fData->isBar = true;
}

BMenuBar::BMenuBar(BMessage* archive)
    : BMenu(archive), fBorder(B_BORDER_FRAME), fShortcutFilter(NULL), fPressedIndex(-1)
{
	fData->isBar = true;
	int32 border;
	// A value outside the enum's range is ignored, and the bar keeps B_BORDER_FRAME.
	if (archive->FindInt32("_border", &border) == B_OK && border >= B_BORDER_FRAME &&
	    border <= B_BORDER_EACH_ITEM)
		fBorder = menu_bar_border(border);
}

BMenuBar::~BMenuBar()
{
	// While this object is whole, so that the session's end reaches it.
	_CloseMenus(true);
}

BArchivable* BMenuBar::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BMenuBar"))
		return NULL;
	return new BMenuBar(archive);
}

status_t BMenuBar::Archive(BMessage* archive, bool deep) const
{
	status_t status = BMenu::Archive(archive, deep);
	if (status == B_OK)
		status = archive->AddInt32("_border", fBorder);
	return status;
}

void BMenuBar::SetBorder(menu_bar_border border)
{
	fBorder = border;
	if (Window() != NULL)
		Invalidate();
}

menu_bar_border BMenuBar::Border() const
{
	return fBorder;
}

void BMenuBar::Draw(BRect updateRect)
{
	fData->Validate();
	BRect bounds = Bounds();
	rgb_color background = ui_color(B_MENU_BACKGROUND_COLOR);
	rgb_color shadow = tint_color(background, B_DARKEN_2_TINT);
	for (BMenuItem* item : fData->items) {
		if (!item->Frame().Intersects(updateRect))
			continue;
		// An item may change colours, pen or drawing mode; the saved state keeps that from
		// reaching the next item and the borders.
		PushState();
		MenuData::DrawItem(item);
		PopState();
		if (fBorder == B_BORDER_EACH_ITEM) {
			SetHighColor(shadow);
			StrokeRect(item->Frame());
		}
	}
	// The frame goes over the titles, which fill the bar's height.
	if (fBorder == B_BORDER_FRAME) {
		SetHighColor(tint_color(background, B_LIGHTEN_2_TINT));
		StrokeLine(bounds.LeftTop(), bounds.RightTop());
		SetHighColor(shadow);
		StrokeLine(bounds.LeftBottom(), bounds.RightBottom());
	}
}

void BMenuBar::AttachedToWindow()
{
	BMenu::AttachedToWindow();
	if (fData->resizeToFit)
		_FitToWindow();
	// A field's button must not become the key menu bar, or it would take that role from the
	// window's real bar.
	if (!fData->isFieldBar) {
		Window()->SetKeyMenuBar(this);
		fShortcutFilter = new MenuShortcutFilter(this);
		Window()->AddCommonFilter(fShortcutFilter);
	}
}

// Ends the session while Window() can still be reached for MenusEnded, then undoes what attaching
// set up. The filter points to this bar, so it has to leave the window with it. The key menu bar
// is cleared only if it is still this one, as another bar may have taken the role since.
void BMenuBar::DetachedFromWindow()
{
	_CloseMenus(true);
	BWindow* window = Window();
	if (window != NULL) {
		if (fShortcutFilter != NULL) {
			window->RemoveCommonFilter(fShortcutFilter);
			delete fShortcutFilter;
			fShortcutFilter = NULL;
		}
		if (window->KeyMenuBar() == this)
			window->SetKeyMenuBar(NULL);
	}
	BMenu::DetachedFromWindow();
}

void BMenuBar::AllAttached()
{
	BMenu::AllAttached();
}

void BMenuBar::AllDetached()
{
	BMenu::AllDetached();
}

// Takes the preferred size, except that a bar following both sides reaches to its parent's right
// edge. With parent bounds ending at 399 and the bar's left at 0, the width becomes 399, which
// covers pixels 0 to 399.
void BMenuBar::_FitToWindow()
{
	float width, height;
	GetPreferredSize(&width, &height);
	if (FollowsBothSides(ResizingMode())) {
		BRect parent = Parent() != NULL ? Parent()->Bounds() : Window()->Bounds();
		width = parent.right - Frame().left;
	}
	ResizeTo(width, height);
}

void BMenuBar::MessageReceived(BMessage* message)
{
	// The session was given a messenger to this bar, so its requests arrive here. One that comes
	// in after the session is gone is dropped, not handed to BMenu.
	if (MenuSession::IsRequest(message->what)) {
		if (std::shared_ptr<MenuSession> session = fData->coordinated)
			session->Handle(message);
		return;
	}
	BMenu::MessageReceived(message);
}

void BMenuBar::MouseDown(BPoint where)
{
	fPressedIndex = -1;
	std::shared_ptr<MenuSession> session = fData->coordinated;
	if (!IsEnabled()) {
		_CloseMenus(false);
		return;
	}
	int32 index = fData->IndexAt(where);
	BMenuItem* item = ItemAt(index);
	// A click on the open title closes its menu again.
	if (session != NULL && item != NULL && session->SuperitemAt(0) == item) {
		_CloseMenus(false);
		return;
	}
	if (item == NULL || !item->IsEnabled()) {
		_CloseMenus(false);
		return;
	}
	// The menu opens on the press, so the user can drag into it and choose by letting go; MouseUp
	// passes that release to the session.
	if (item->Submenu() != NULL) {
		_OpenTitle(index, false);
		return;
	}
	_CloseMenus(false);
	fPressedIndex = index;
	fData->Select(index);
	// Without this, a release outside the bar would not arrive, and the item would stay selected
	// with fPressedIndex still set.
	SetMouseEventMask(B_POINTER_EVENTS);
}

void BMenuBar::MouseUp(BPoint where)
{
	if (fPressedIndex >= 0) {
		int32 pressed = fPressedIndex;
		fPressedIndex = -1;
		fData->Select(-1);
		// The item is looked up again by index, as the list may have changed since the press. It
		// is invoked only when the release falls on the same index.
		BMenuItem* item = ItemAt(pressed);
		if (item != NULL && fData->IndexAt(where) == pressed && item->IsEnabled())
			item->Invoke();
		return;
	}
	// A press on a title that was dragged into its menu and released there
	// chooses the item under the pointer.
	if (std::shared_ptr<MenuSession> session = fData->coordinated)
		session->ReleaseAt(ConvertToScreen(where));
}

void BMenuBar::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	std::shared_ptr<MenuSession> session = fData->coordinated;
	if (session != NULL && !session->IsEnded() && !fData->isFieldBar &&
	    (transit == B_INSIDE_VIEW || transit == B_ENTERED_VIEW)) {
		// With a menu open, the pointer opens the titles it passes over.
		int32 index = fData->IndexAt(where);
		// Movement within the title whose menu is open changes nothing, since SuperitemAt(0) is
		// already that item.
		BMenuItem* item = ItemAt(index);
		if (item != NULL && item->Submenu() != NULL && item->IsEnabled() &&
		    session->SuperitemAt(0) != item)
			_OpenTitle(index, false);
	}
	BMenu::MouseMoved(where, transit, dragMessage);
}

void BMenuBar::WindowActivated(bool active)
{
	BMenu::WindowActivated(active);
}

void BMenuBar::FrameMoved(BPoint newPosition)
{
	BMenu::FrameMoved(newPosition);
}

void BMenuBar::FrameResized(float newWidth, float newHeight)
{
	BMenu::FrameResized(newWidth, newHeight);
	if (Window() != NULL)
		Invalidate();
}

void BMenuBar::Show()
{
	BMenu::Show();
}

void BMenuBar::Hide()
{
	_CloseMenus(true);
	BMenu::Hide();
}

void BMenuBar::MakeFocus(bool focus)
{
	BMenu::MakeFocus(focus);
}

void BMenuBar::GetPreferredSize(float* width, float* height)
{
	BMenu::GetPreferredSize(width, height);
}

void BMenuBar::ResizeToPreferred()
{
	BMenu::ResizeToPreferred();
}

// #pragma mark - Opening titles

void BMenuBar::_OpenTitle(int32 index, bool select)
{
	BMenuItem* item = ItemAt(index);
	BWindow* window = Window();
	if (item == NULL || item->Submenu() == NULL || !item->IsEnabled() || window == NULL)
		return;
	std::shared_ptr<MenuSession> session = fData->coordinated;
	// One session lasts as long as menus stay open. Moving to another title only calls Open at
	// level 0 again, so MenusBeginning runs once and is matched by the MenusEnded in
	// _SessionEnded.
	if (session == NULL || session->IsEnded()) {
		session = std::make_shared<MenuSession>(this, BMessenger(this));
		session->SetDeliversMessage(true);
		session->SetReturnWindow(window);
		// The handlers capture this without owning it, so the session must end before the bar is
		// gone; the destructor and DetachedFromWindow both end it.
		session->SetEndHandler([this](BMenuItem*, bool) { _SessionEnded(); });
		session->SetStepHandler([this](int32 direction) { _Step(direction); });
		fData->coordinated = session;
		window->MenusBeginning();
	}
	fData->Select(index);
	// A field's menu hangs from the whole button and is at least as wide; a title's menu hangs
	// from the title's frame with no minimum width.
	const bool wholeBar = fData->isFieldBar;
	BRect anchor = ConvertToScreen(wholeBar ? Bounds() : item->Frame());
	float minWidth = wholeBar ? Bounds().Width() : 0;
	if (!session->Open(0, item->Submenu(), item, anchor, MenuSession::kBelow, minWidth, select))
		session->End(NULL);
}

void BMenuBar::_CloseMenus(bool aborted)
{
	// The local copy keeps the session alive through End, whose handler resets the bar's own
	// reference.
	if (std::shared_ptr<MenuSession> session = fData->coordinated)
		session->End(NULL, aborted);
}

void BMenuBar::_SessionEnded()
{
	// Dropped first, so that code run from MenusEnded finds the bar closed.
	fData->coordinated.reset();
	fData->Select(-1);
	if (BWindow* window = Window())
		window->MenusEnded();
}

// Moves to the next title that can open, wrapping at both ends. With 4 titles, a step of -1 from
// index 0 gives (0 - 1 + 4) % 4 = 3; adding count keeps the sum from going negative. Titles that
// are disabled or have no submenu are passed over, and the limit of count tries ends the search
// when none can open.
void BMenuBar::_Step(int32 direction)
{
	std::shared_ptr<MenuSession> session = fData->coordinated;
	if (session == NULL || fData->isFieldBar)
		return;
	int32 count = CountItems();
	int32 index = IndexOf(session->SuperitemAt(0));
	for (int32 tries = 0; tries < count; tries++) {
		index = (index + direction + count) % count;
		BMenuItem* item = ItemAt(index);
		if (item != NULL && item->Submenu() != NULL && item->IsEnabled()) {
			_OpenTitle(index, true);
			return;
		}
	}
}

/*
 * Shows one of several pages at a time under a row of tabs. A BTab owns its label and its page
 * view; the BTabView owns the tabs in fTabList and a container view that holds the selected page,
 * while the other pages stay outside the view tree. Clicks and keys lead to Select(), which
 * detaches the old page, sizes the new one and attaches it. fSelection and fFocus are indices into
 * the list, with -1 for none, and RemoveTab() has to keep both in step with it. Drawing takes its
 * geometry from TabFrame(), as does hit testing.
 */
#include <TabView.h>

#include <List.h>
#include <Message.h>
#include <Window.h>

#include "ControlPrivate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

using BPrivate::CopyString;

B_REGISTER_ARCHIVABLE(BTab);
B_REGISTER_ARCHIVABLE(BTabView);

namespace {

// Where the first tab starts, and the room around a tab's label.
const float kTabOffset = 6;
const float kLabelPadding = 10;
// The common tab width of B_WIDTH_AS_USUAL.
const float kUsualTabWidth = 100;
// Unselected tabs are drawn lower, behind the selected one.
const float kBackTabDrop = 2;
const float kTabHeightPadding = 8;

rgb_color panelColor(const BView* owner)
{
	// B_TRANSPARENT_COLOR is a marker and not a colour that could be tinted, so the panel colour
	// stands in for it.
	rgb_color color = owner->ViewColor();
	return color == B_TRANSPARENT_COLOR ? ui_color(B_PANEL_BACKGROUND_COLOR) : color;
}

// The start of the label's baseline, centred in the frame.
BPoint labelOrigin(BView* owner, BRect frame, const char* label)
{
	font_height fh;
	owner->GetFontHeight(&fh);
	float width = owner->StringWidth(label);
	// The + 1 turns a frame's width into a count of pixels: for a frame from 6 to 105 and a label
	// 43 wide, x is floor(6 + (99 + 1 - 43) / 2) = 34.
	float x = floorf(frame.left + (frame.Width() + 1 - width) / 2);
	float y = floorf(frame.top + (frame.Height() + 1 - (fh.ascent + fh.descent)) / 2 + fh.ascent);
	return BPoint(x, y);
}

} // namespace

// #pragma mark - BTab

BTab::BTab(BView* contentsView)
    : fLabel(NULL), fView(contentsView), fTabView(NULL), fEnabled(true), fSelected(false),
      fFocus(false)
{
	// The tab is named after its view. Without a view the label stays NULL until SetLabel() or
	// SetView() supplies one.
	if (contentsView != NULL)
		fLabel = CopyString(contentsView->Name());
}

BTab::BTab(BMessage* archive)
    : BArchivable(archive), fLabel(NULL), fView(NULL), fTabView(NULL), fEnabled(true),
      fSelected(false), fFocus(false)
{
	const char* label;
	if (archive->FindString("_label", &label) == B_OK)
		fLabel = CopyString(label);
	fEnabled = !archive->GetBool("_disable", false);
	BMessage viewArchive;
	if (archive->FindMessage("_view", &viewArchive) == B_OK) {
		BArchivable* object = instantiate_object(&viewArchive);
		// An archived object that is not a view is deleted here, since nothing else would own it.
		// The tab then has no page.
		fView = dynamic_cast<BView*>(object);
		if (fView == NULL)
			delete object;
	}
}

BTab::~BTab()
{
	// Deleting the view takes it out of the tree first.
	delete fView;
	free(fLabel);
}

BArchivable* BTab::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BTab"))
		return NULL;
	return new BTab(archive);
}

status_t BTab::Archive(BMessage* archive, bool deep) const
{
	status_t status = BArchivable::Archive(archive, deep);
	if (status != B_OK)
		return status;
	if (fLabel != NULL)
		archive->AddString("_label", fLabel);
	if (!fEnabled)
		archive->AddBool("_disable", true);
	// A shallow archive leaves the page out, and a page that fails to archive fails the tab as
	// well.
	if (deep && fView != NULL) {
		BMessage viewArchive;
		status = fView->Archive(&viewArchive, true);
		if (status != B_OK)
			return status;
		archive->AddMessage("_view", &viewArchive);
	}
	return B_OK;
}

status_t BTab::Perform(perform_code code, void* arg)
{
	return BArchivable::Perform(code, arg);
}

const char* BTab::Label() const
{
	return fLabel;
}

void BTab::SetLabel(const char* label)
{
	if (label == fLabel)
		return;
	// The copy is made first, as the new label may point into the old one.
	char* copy = CopyString(label);
	free(fLabel);
	fLabel = copy;
	if (fTabView != NULL)
		fTabView->_InvalidateTabs();
}

bool BTab::IsSelected() const
{
	return fSelected;
}

// Marks the tab selected and moves its view into owner. The mark is set even when there is no view
// or no owner. A view that is already a child of owner stays where it is, so selecting a tab twice
// does no harm.
void BTab::Select(BView* owner)
{
	fSelected = true;
	if (fView == NULL || owner == NULL || fView->Parent() == owner)
		return;
	// A view can have one parent at a time, so it must leave its old place before AddChild().
	if (fView->Parent() != NULL || fView->Window() != NULL)
		fView->RemoveSelf();
	owner->AddChild(fView);
}

// Takes the page out of the tree without deleting it; the tab still owns it and can show it again.
void BTab::Deselect()
{
	fSelected = false;
	if (fView != NULL)
		fView->RemoveSelf();
}

void BTab::SetEnabled(bool enabled)
{
	fEnabled = enabled;
}

bool BTab::IsEnabled() const
{
	return fEnabled;
}

void BTab::MakeFocus(bool inFocus)
{
	fFocus = inFocus;
}

bool BTab::IsFocus() const
{
	return fFocus;
}

// Takes ownership of the new view and deletes the old one, so a caller must not keep using the old
// pointer. An existing label is kept; only a tab without one takes the new view's name.
void BTab::SetView(BView* view)
{
	if (view == fView)
		return;
	// Looked up before the old view is deleted, because its parent is where the new view has to
	// go. It stays NULL for an unselected tab, whose new view then waits outside the tree.
	BView* owner = fSelected && fView != NULL ? fView->Parent() : NULL;
	delete fView;
	fView = view;
	if (fLabel == NULL && view != NULL)
		fLabel = CopyString(view->Name());
	if (owner != NULL && view != NULL)
		Select(owner);
}

BView* BTab::View() const
{
	return fView;
}

void BTab::DrawFocusMark(BView* owner, BRect frame)
{
	if (fLabel == NULL)
		return;
	BPoint origin = labelOrigin(owner, frame, fLabel);
	font_height fh;
	owner->GetFontHeight(&fh);
	// Puts the line just under the baseline, but inside the frame: with the baseline at 15,
	// descent 3 and bottom 22, y is min(21, floor(16.5) + 1) = 17.
	float y = std::min(frame.bottom - 1, floorf(origin.y + fh.descent / 2) + 1);
	owner->SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
	owner->StrokeLine(BPoint(origin.x, y), BPoint(origin.x + owner->StringWidth(fLabel), y));
}

void BTab::DrawLabel(BView* owner, BRect frame)
{
	if (fLabel == NULL)
		return;
	const rgb_color panel = panelColor(owner);
	owner->SetHighColor(fEnabled ? ui_color(B_CONTROL_TEXT_COLOR)
	                             : tint_color(panel, B_DISABLED_LABEL_TINT));
	owner->SetDrawingMode(B_OP_OVER);
	owner->DrawString(fLabel, labelOrigin(owner, frame, fLabel));
	owner->SetDrawingMode(B_OP_COPY);
}

void BTab::DrawTab(BView* owner, BRect frame, tab_position position, bool)
{
	const rgb_color panel = panelColor(owner);
	const bool front = position == B_TAB_FRONT;
	BRect tab = frame;
	// Lowering the top alone keeps the bottom edges level, so a back tab is shorter than the front
	// one.
	if (!front)
		tab.top += kBackTabDrop;

	const rgb_color fill = front ? panel : tint_color(panel, B_DARKEN_1_TINT);
	owner->SetHighColor(fill);
	owner->FillRect(tab);

	// The selected tab's sides run down to the frame's top line, whose gap
	// below it joins the tab to its page.
	const float bottom = front ? frame.bottom + 1 : frame.bottom;
	const rgb_color dark = tint_color(panel, B_DARKEN_4_TINT);
	const rgb_color light = tint_color(panel, B_LIGHTEN_MAX_TINT);
	// The count is the room reserved for the AddLine() calls that follow, so it must grow if lines
	// are added.
	owner->BeginLineArray(5);
	owner->AddLine(BPoint(tab.left, bottom), BPoint(tab.left, tab.top), dark);
	owner->AddLine(BPoint(tab.left, tab.top), BPoint(tab.right, tab.top), dark);
	owner->AddLine(BPoint(tab.right, tab.top), BPoint(tab.right, bottom), dark);
	owner->AddLine(BPoint(tab.left + 1, bottom), BPoint(tab.left + 1, tab.top + 1), light);
	owner->AddLine(BPoint(tab.left + 1, tab.top + 1), BPoint(tab.right - 1, tab.top + 1), light);
	owner->EndLineArray();

	// The label blends into the low colour, which therefore has to match the tab's fill while the
	// label is drawn.
	owner->SetLowColor(fill);
	DrawLabel(owner, tab);
	owner->SetLowColor(panel);
}

// #pragma mark - BTabView

BTabView::BTabView(BRect frame, const char* name, button_width width, uint32 resizingMode,
                   uint32 flags)
    : BView(frame, name, resizingMode, flags)
{
	_InitData(width);
}

// Rebuilds the view in a fixed order. _InitData() must come first, because SetBorder(),
// SetTabHeight() and AddTab() use the list and the container it creates. The selection comes last,
// once the tabs it refers to are in the list.
BTabView::BTabView(BMessage* archive) : BView(archive)
{
	int32 width = B_WIDTH_AS_USUAL;
	archive->FindInt32("_but_width", &width);
	// Values outside the known range fall back to the usual width, and the border below is checked
	// in the same manner.
	_InitData(width >= B_WIDTH_AS_USUAL && width <= B_WIDTH_FROM_LABEL ? button_width(width)
	                                                                   : B_WIDTH_AS_USUAL);
	int32 border;
	if (archive->FindInt32("_border", &border) == B_OK && border >= B_PLAIN_BORDER &&
	    border <= B_NO_BORDER)
		SetBorder(border_style(border));
	float height;
	if (archive->FindFloat("_high", &height) == B_OK && height > 0)
		SetTabHeight(height);

	BMessage tabArchive;
	for (int32 i = 0; archive->FindMessage("_l_items", i, &tabArchive) == B_OK; i++) {
		BArchivable* object = instantiate_object(&tabArchive);
		BTab* tab = dynamic_cast<BTab*>(object);
		// An entry that does not yield a BTab is dropped and the loop goes on with the next.
		if (tab == NULL) {
			delete object;
			continue;
		}
		// The tab already holds this view, so SetView() returns at once instead of deleting it.
		AddTab(tab->View(), tab);
	}
	int32 selection;
	if (archive->FindInt32("_sel", &selection) == B_OK)
		Select(selection);
}

// Sets the state both constructors share. The border and the tab height must be set before the
// container is made, because _ContainerFrame() computes from them.
void BTabView::_InitData(button_width width)
{
	fTabList = new BList;
	fTabWidthSetting = width;
	fBorder = B_FANCY_BORDER;
	fSelection = -1;
	fFocus = -1;
	font_height fh;
	GetFontHeight(&fh);
	// With ascent 11, descent 3 and leading 1 the tabs are 15 + 8 = 23 high.
	fTabHeight = ceilf(fh.ascent + fh.descent + fh.leading) + kTabHeightPadding;

	const rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	SetViewColor(panel);
	SetLowColor(panel);
	fContainerView = new BView(_ContainerFrame(), "view container", B_FOLLOW_ALL, B_FRAME_EVENTS);
	fContainerView->SetViewColor(panel);
	fContainerView->SetLowColor(panel);
	AddChild(fContainerView);
}

BTabView::~BTabView()
{
	// Each tab deletes its view, which leaves the container as it goes.
	for (int32 i = 0; i < CountTabs(); i++)
		delete TabAt(i);
	// Freed after the loop, which reads the tabs through it.
	delete fTabList;
}

BArchivable* BTabView::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BTabView"))
		return NULL;
	return new BTabView(archive);
}

status_t BTabView::Archive(BMessage* archive, bool deep) const
{
	// Not deep for BView: the container and the selected page are rebuilt
	// from the tabs.
	status_t status = BView::Archive(archive, false);
	if (status != B_OK)
		return status;
	archive->AddInt32("_but_width", int32(fTabWidthSetting));
	archive->AddInt32("_border", int32(fBorder));
	archive->AddFloat("_high", fTabHeight);
	// The index refers to the order in which the tabs are stored below.
	archive->AddInt32("_sel", fSelection);
	if (!deep)
		return B_OK;
	for (int32 i = 0; i < CountTabs(); i++) {
		BMessage tabArchive;
		status = TabAt(i)->Archive(&tabArchive, true);
		if (status != B_OK)
			return status;
		archive->AddMessage("_l_items", &tabArchive);
	}
	return B_OK;
}

status_t BTabView::Perform(perform_code code, void* arg)
{
	return BView::Perform(code, arg);
}

void BTabView::AttachedToWindow()
{
	// The container gets the same colour as this view, so that the page area and the tab row do
	// not differ.
	rgb_color color = ui_color(B_PANEL_BACKGROUND_COLOR);
	if (Parent() != NULL && Parent()->ViewColor() != B_TRANSPARENT_COLOR)
		color = Parent()->ViewColor();
	SetViewColor(color);
	SetLowColor(color);
	fContainerView->SetViewColor(color);
	fContainerView->SetLowColor(color);
	BView::AttachedToWindow();
	// Tabs added before there was a window were not selected by AddTab(), so the first one is
	// shown now unless Select() has already chosen another.
	if (fSelection < 0 && CountTabs() > 0)
		Select(0);
}

void BTabView::DetachedFromWindow()
{
	BView::DetachedFromWindow();
}

void BTabView::AllAttached()
{
	BView::AllAttached();
}

void BTabView::AllDetached()
{
	BView::AllDetached();
}

void BTabView::MessageReceived(BMessage* message)
{
	BView::MessageReceived(message);
}

// Arrow keys move from the selected tab to the nearest enabled one in that direction, without
// wrapping round. Space and Enter select the focused tab if it is enabled. With no target,
// selection and focus stay as they are.
void BTabView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes != 1) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	int32 target = -1;
	switch (bytes[0]) {
	case B_LEFT_ARROW:
		target = _EnabledTabFrom(fSelection - 1, -1);
		break;
	case B_RIGHT_ARROW:
		target = _EnabledTabFrom(fSelection + 1, 1);
		break;
	case B_SPACE:
	case B_ENTER:
		if (TabAt(fFocus) != NULL && TabAt(fFocus)->IsEnabled())
			target = fFocus;
		break;
	default:
		BView::KeyDown(bytes, numBytes);
		return;
	}
	if (target >= 0) {
		Select(target);
		SetFocusTab(target, true);
	}
}

// Returns the first enabled tab from index onwards in the direction of step, or -1. With tab 2 of
// four disabled and tab 1 selected, the right arrow asks for (2, 1) and gets 3. A start outside
// the list also gives -1.
int32 BTabView::_EnabledTabFrom(int32 index, int32 step) const
{
	for (; index >= 0 && index < CountTabs(); index += step) {
		if (TabAt(index)->IsEnabled())
			return index;
	}
	return -1;
}

void BTabView::MouseDown(BPoint where)
{
	for (int32 i = 0; i < CountTabs(); i++) {
		if (!TabFrame(i).Contains(where))
			continue;
		// A click on a disabled tab ends here without effect and is not passed on to BView.
		if (TabAt(i)->IsEnabled()) {
			Select(i);
			SetFocusTab(i, true);
		}
		return;
	}
	BView::MouseDown(where);
}

void BTabView::MouseUp(BPoint where)
{
	BView::MouseUp(where);
}

void BTabView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	BView::MouseMoved(where, transit, dragMessage);
}

void BTabView::Pulse()
{
	BView::Pulse();
}

// Makes the tab at index the visible one; an index without a tab is ignored. Selecting the current
// tab again skips the swap but still fits its page to the container and redraws.
void BTabView::Select(int32 index)
{
	BTab* tab = TabAt(index);
	if (tab == NULL)
		return;
	if (index != fSelection) {
		// The old page has to leave the container before the new one joins it. TabAt() gives NULL
		// for a selection of -1.
		if (BTab* old = TabAt(fSelection))
			old->Deselect();
		fSelection = index;
	}
	// Sized before it joins, so that it attaches at its final size.
	if (BView* view = tab->View()) {
		BRect bounds = fContainerView->Bounds();
		view->MoveTo(bounds.LeftTop());
		view->ResizeTo(bounds.Width(), bounds.Height());
	}
	tab->Select(fContainerView);
	// The first selection also gives keyboard focus a tab to start from.
	if (fFocus < 0)
		fFocus = index;
	Invalidate();
}

int32 BTabView::Selection() const
{
	return fSelection;
}

void BTabView::WindowActivated(bool active)
{
	// DrawTabs() shows the focus mark in an active window only, so a change of activation has to
	// repaint the tabs.
	if (IsFocus())
		_InvalidateTabs();
	BView::WindowActivated(active);
}

void BTabView::MakeFocus(bool focused)
{
	BView::MakeFocus(focused);
	// Focus falls back to the selected tab when fFocus names no tab.
	if (focused && TabAt(fFocus) == NULL)
		fFocus = fSelection;
	_InvalidateTabs();
}

// Moves the focus flag between tabs and keeps fFocus in step. Passing false clears the tab's flag
// but leaves fFocus alone, and DrawTabs() places the mark by fFocus.
void BTabView::SetFocusTab(int32 tab, bool focused)
{
	if (TabAt(tab) == NULL)
		return;
	if (focused) {
		if (BTab* old = TabAt(fFocus))
			old->MakeFocus(false);
		fFocus = tab;
		TabAt(tab)->MakeFocus(true);
	} else if (tab == fFocus) {
		TabAt(tab)->MakeFocus(false);
	}
	_InvalidateTabs();
}

int32 BTabView::FocusTab() const
{
	return fFocus;
}

void BTabView::_InvalidateTabs()
{
	BRect bounds = Bounds();
	// One row more than the tabs cover: with a height of 23 the tabs fill rows 0 to 22, and row 23
	// holds the frame's top line, which has its gap under the selected tab.
	Invalidate(BRect(bounds.left, bounds.top, bounds.right, bounds.top + fTabHeight));
}

void BTabView::Draw(BRect)
{
	DrawBox(DrawTabs());
}

// Draws the selected tab after the others so that it lies on top of them. Returns its frame, which
// stays an invalid rectangle when nothing is selected; DrawBox() relies on that to tell whether to
// leave a gap.
BRect BTabView::DrawTabs()
{
	BRect selected;
	for (int32 i = 0; i < CountTabs(); i++) {
		if (i == fSelection) {
			selected = TabFrame(i);
			continue;
		}
		TabAt(i)->DrawTab(this, TabFrame(i), i == 0 ? B_TAB_FIRST : B_TAB_ANY, true);
	}
	if (BTab* tab = TabAt(fSelection))
		tab->DrawTab(this, selected, B_TAB_FRONT, true);
	if (IsFocus() && Window() != NULL && Window()->IsActive() && TabAt(fFocus) != NULL)
		TabAt(fFocus)->DrawFocusMark(this, TabFrame(fFocus));
	return selected;
}

void BTabView::DrawBox(BRect selectedTabRect)
{
	if (fBorder == B_NO_BORDER)
		return;
	const rgb_color panel = panelColor(this);
	const rgb_color dark = tint_color(panel, B_DARKEN_4_TINT);
	const rgb_color light = tint_color(panel, B_LIGHTEN_MAX_TINT);
	BRect bounds = Bounds();
	BRect box(bounds.left, bounds.top + fTabHeight, bounds.right, bounds.bottom);
	const bool gap = selectedTabRect.IsValid();

	// At most eight lines are added: five dark ones and three light ones, when there is a gap and
	// a fancy border.
	BeginLineArray(10);
	if (gap) {
		// The top line stops at the sides of the selected tab. For a tab from 6 to 105 it runs
		// from the left edge to 6 and from 105 to the right edge, leaving 7 to 104 open.
		AddLine(box.LeftTop(), BPoint(selectedTabRect.left, box.top), dark);
		AddLine(BPoint(selectedTabRect.right, box.top), box.RightTop(), dark);
	} else {
		AddLine(box.LeftTop(), box.RightTop(), dark);
	}
	AddLine(box.LeftTop(), box.LeftBottom(), dark);
	AddLine(box.LeftBottom(), box.RightBottom(), dark);
	AddLine(box.RightTop(), box.RightBottom(), dark);
	if (fBorder == B_FANCY_BORDER) {
		BRect inner = box.InsetByCopy(1, 1);
		if (gap) {
			// The light line reaches one pixel further in on both sides, to 7 and 104 for that
			// tab, so that it meets the inside of the tab's outline.
			AddLine(inner.LeftTop(), BPoint(selectedTabRect.left + 1, inner.top), light);
			AddLine(BPoint(selectedTabRect.right - 1, inner.top), inner.RightTop(), light);
		} else {
			AddLine(inner.LeftTop(), inner.RightTop(), light);
		}
		AddLine(inner.LeftTop(), inner.LeftBottom(), light);
	}
	EndLineArray();
}

// Requires a valid index, since the tab is used without a check; TabFrame() tests its index first.
float BTabView::_TabWidth(int32 index) const
{
	auto labelWidth = [this](const BTab* tab) {
		const char* label = tab->Label();
		// The width is rounded up so that tabs start on whole pixels: a label 43.2 wide gives 44 +
		// 20 = 64, which B_WIDTH_AS_USUAL then raises to 100.
		return ceilf(label != NULL ? StringWidth(label) : 0) + 2 * kLabelPadding;
	};
	switch (fTabWidthSetting) {
	case B_WIDTH_FROM_LABEL:
		return labelWidth(TabAt(index));
	case B_WIDTH_FROM_WIDEST: {
		float widest = 0;
		for (int32 i = 0; i < CountTabs(); i++)
			widest = std::max(widest, labelWidth(TabAt(i)));
		return widest;
	}
	case B_WIDTH_AS_USUAL:
	default:
		return std::max(kUsualTabWidth, labelWidth(TabAt(index)));
	}
}

// Adds up the widths of the tabs before index, so a changed label can shift the tabs after it. Two
// tabs 100 wide span 6 to 105 and 106 to 205; the - 1 is there because a rectangle includes its
// right and bottom edges. An index without a tab gives an invalid rectangle.
BRect BTabView::TabFrame(int32 index) const
{
	if (TabAt(index) == NULL)
		return BRect();
	BRect bounds = Bounds();
	float left = bounds.left + kTabOffset;
	for (int32 i = 0; i < index; i++)
		left += _TabWidth(i);
	return BRect(left, bounds.top, left + _TabWidth(index) - 1, bounds.top + fTabHeight - 1);
}

void BTabView::SetFlags(uint32 flags)
{
	BView::SetFlags(flags);
}

void BTabView::SetResizingMode(uint32 mode)
{
	BView::SetResizingMode(mode);
}

// Covers the largest page and the whole tab row, whichever is wider. Pages outside the tree are
// asked too, so the result does not depend on the selection.
void BTabView::GetPreferredSize(float* width, float* height)
{
	float widest = 0;
	float tallest = 0;
	for (int32 i = 0; i < CountTabs(); i++) {
		BView* view = ViewForTab(i);
		if (view == NULL)
			continue;
		float viewWidth = 0;
		float viewHeight = 0;
		view->GetPreferredSize(&viewWidth, &viewHeight);
		widest = std::max(widest, viewWidth);
		tallest = std::max(tallest, viewHeight);
	}
	const float border = _BorderWidth();
	float tabsWidth = 0;
	if (CountTabs() > 0)
		tabsWidth = TabFrame(CountTabs() - 1).right - Bounds().left + kTabOffset;
	// A page 200 wide in a fancy border needs 204, but two tabs 100 wide need 205 + 6 = 211, so
	// 211 is returned.
	if (width != NULL)
		*width = std::max(widest + 2 * border, tabsWidth);
	if (height != NULL)
		*height = tallest + fTabHeight + 2 * border;
}

void BTabView::ResizeToPreferred()
{
	BView::ResizeToPreferred();
}

void BTabView::FrameMoved(BPoint newPosition)
{
	BView::FrameMoved(newPosition);
}

void BTabView::FrameResized(float newWidth, float newHeight)
{
	BView::FrameResized(newWidth, newHeight);
}

// Takes ownership of tab, or makes one for target when tab is NULL. Given both, target replaces
// the tab's own view, which SetView() deletes.
void BTabView::AddTab(BView* target, BTab* tab)
{
	if (tab == NULL)
		tab = new BTab(target);
	else if (target != NULL)
		tab->SetView(target);
	// A tab already in the list is not entered twice, as the destructor would then delete it
	// twice.
	if (fTabList->HasItem(tab))
		return;
	// Views wait outside the tree until their tab is selected.
	if (target != NULL && (target->Parent() != NULL || target->Window() != NULL))
		target->RemoveSelf();
	tab->fSelected = false;
	tab->fTabView = this;
	fTabList->AddItem(tab);
	// In a window, a tab view without a selection shows the new tab at once. Otherwise the choice
	// is left to AttachedToWindow() or to a call of Select().
	if (fSelection < 0 && Window() != NULL)
		Select(CountTabs() - 1);
	_InvalidateTabs();
}

// Takes the tab out and hands it to the caller, who then owns it and its view. Returns NULL for an
// index without a tab.
BTab* BTabView::RemoveTab(int32 tabIndex)
{
	BTab* tab = TabAt(tabIndex);
	if (tab == NULL)
		return NULL;
	const bool wasSelected = tabIndex == fSelection;
	if (wasSelected)
		tab->Deselect();
	tab->MakeFocus(false);
	// From here on SetLabel() no longer reaches back into this view.
	tab->fTabView = NULL;
	fTabList->RemoveItem(tabIndex);

	if (wasSelected) {
		// Cleared first because the list has moved up: the old index may now name the next tab,
		// which Select() must treat as a new selection. Removing selected tab 2 of three selects
		// min(2, 1) = 1, and removing the last remaining tab leaves -1.
		fSelection = -1;
		if (CountTabs() > 0)
			Select(std::min(tabIndex, CountTabs() - 1));
	} else if (tabIndex < fSelection) {
		fSelection--;
	}
	// Focus behind the removed tab moves down with its tab: removing tab 1 turns a focus of 3 into
	// 2. If the focused tab itself goes, focus passes to the selection, or to the new last tab
	// when it was at the end.
	if (fFocus >= CountTabs() || (tabIndex < fFocus))
		fFocus = std::max(int32(-1), std::min(fFocus - 1, CountTabs() - 1));
	else if (fFocus == tabIndex)
		fFocus = fSelection;
	Invalidate();
	return tab;
}

BTab* BTabView::TabAt(int32 index) const
{
	return static_cast<BTab*>(fTabList->ItemAt(index));
}

void BTabView::SetTabWidth(button_width width)
{
	fTabWidthSetting = width;
	_InvalidateTabs();
}

button_width BTabView::TabWidth() const
{
	return fTabWidthSetting;
}

void BTabView::SetTabHeight(float height)
{
	if (height <= 0 || height == fTabHeight)
		return;
	fTabHeight = height;
	// The container starts below the tabs, so it has to move and shrink or grow with their height.
	_LayoutContainer();
	Invalidate();
}

float BTabView::TabHeight() const
{
	return fTabHeight;
}

void BTabView::SetBorder(border_style border)
{
	if (border == fBorder)
		return;
	fBorder = border;
	_LayoutContainer();
	Invalidate();
}

border_style BTabView::Border() const
{
	return fBorder;
}

float BTabView::_BorderWidth() const
{
	switch (fBorder) {
	case B_FANCY_BORDER:
		return 2;
	case B_PLAIN_BORDER:
		return 1;
	case B_NO_BORDER:
	default:
		return 0;
	}
}

// The area inside the border and below the tabs. With bounds 300 by 200, tabs 23 high and a fancy
// border it is (2, 25, 298, 198), which leaves rows 23 and 24 to the two lines drawn by DrawBox().
BRect BTabView::_ContainerFrame() const
{
	const float border = _BorderWidth();
	BRect bounds = Bounds();
	return BRect(border, fTabHeight + border, bounds.Width() - border, bounds.Height() - border);
}

void BTabView::_LayoutContainer()
{
	BRect frame = _ContainerFrame();
	fContainerView->MoveTo(frame.LeftTop());
	fContainerView->ResizeTo(frame.Width(), frame.Height());
	// Only the selected page is resized here; the others are fitted when Select() shows them.
	if (BView* view = ViewForTab(fSelection)) {
		BRect bounds = fContainerView->Bounds();
		view->ResizeTo(bounds.Width(), bounds.Height());
	}
}

BView* BTabView::ContainerView() const
{
	return fContainerView;
}

int32 BTabView::CountTabs() const
{
	return fTabList->CountItems();
}

BView* BTabView::ViewForTab(int32 tabIndex) const
{
	BTab* tab = TabAt(tabIndex);
	return tab != NULL ? tab->View() : NULL;
}

int32 BTabView::IndexOf(BTab* tab) const
{
	return tab != NULL ? fTabList->IndexOf(tab) : -1;
}

#include "LumoTabView.h"

#include <Control.h>

LumoTabView::LumoTabView(BRect frame, const char* name, button_width width, uint32 resizingMode,
                         uint32 flags)
    : BTabView(frame, name, width, resizingMode, flags), LumoBox()
{
}

LumoTabView::~LumoTabView() {}

void LumoTabView::GetPreferredSize(float* width, float* height)
{
	float widest = 0;
	float tallest = 0;
	for (int32 k = 0; k < CountTabs(); k++) {
		BView* view = ViewForTab(k);
		if (view == NULL)
			continue;
		float viewWidth = 0;
		float viewHeight = 0;
		view->GetPreferredSize(&viewWidth, &viewHeight);
		if (viewWidth > widest)
			widest = viewWidth;
		if (viewHeight > tallest)
			tallest = viewHeight;
	}
	// Never narrower than the row of tabs: a tab cut off by the frame could
	// not be read or clicked.
	if (CountTabs() > 0) {
		const float left = BTabView::Bounds().left;
		const float offset = TabFrame(0).left - left;
		const float tabsWidth = TabFrame(CountTabs() - 1).right - left + offset;
		if (tabsWidth > widest)
			widest = tabsWidth;
	}
	if (width != NULL)
		*width = widest;
	if (height != NULL)
		*height = tallest + TabHeight();
}

void LumoTabView::Select(int32 index)
{
	BTabView::Select(index);
	BView* view = ViewForTab(index);
	if (view == NULL)
		return;
	BRect bounds = ContainerView()->Bounds();
	view->ResizeTo(bounds.right - bounds.left, bounds.bottom - bounds.top);
}

status_t LumoTabView::ArchiveState(BMessage* state) const
{
	for (int32 k = 0; BView* view = ViewForTab(k); k++) {
		if (LumoBox* page = dynamic_cast<LumoBox*>(view))
			page->ArchiveState(state);
	}
	return B_OK;
}

status_t LumoTabView::UnarchiveState(const BMessage* state, int32 index)
{
	for (int32 k = 0; BView* view = ViewForTab(k); k++) {
		if (LumoBox* page = dynamic_cast<LumoBox*>(view))
			page->UnarchiveState(state, index);
	}
	return B_OK;
}

void LumoTabView::SetEnabled(bool enabled)
{
	if (enabled == IsEnabled())
		return;
	LumoBox::SetEnabled(enabled);
	for (int32 k = 0; BView* view = ViewForTab(k); k++) {
		if (LumoBox* page = dynamic_cast<LumoBox*>(view))
			page->SetEnabled(enabled);
		else if (BControl* control = dynamic_cast<BControl*>(view))
			control->SetEnabled(enabled);
	}
}

status_t LumoTabView::ResetValues()
{
	for (int32 k = 0; BView* view = ViewForTab(k); k++) {
		if (LumoBox* page = dynamic_cast<LumoBox*>(view))
			page->ResetValues();
	}
	return B_OK;
}

LumoTabView* LumoBox::ConvertToTabview()
{
	// 1. The tab view; its box part keeps the initial settings.
	LumoTabView* tabView = new LumoTabView();
	BTabView* tabs = tabView;

	// 2. Every child of the open box becomes a tab; k counts all of them, so
	// a page's label lands on its own tab also after a child that is not a
	// box. The open box's own title view stays where it is: the box still
	// refers to it.
	LumoBox* open = fCurrentOpenBox;
	BView* titleView = open->LabelView();
	int32 k = 0;
	for (;;) {
		BView* child = open->ChildAt(0);
		if (child != NULL && child == titleView)
			child = child->NextSibling();
		if (child == NULL)
			break;
		child->RemoveSelf();
		tabs->AddTab(child, NULL);
		child->SetResizingMode(B_FOLLOW_ALL_SIDES);
		if (LumoBox* page = dynamic_cast<LumoBox*>(child)) {
			if (BTab* tab = tabs->TabAt(k))
				tab->SetLabel(page->Label());
			// The tab shows the title now; the page keeps only its margins.
			page->SetLabel("");
		}
		k++;
	}

	// 3. A plain holder between the open box and the tab view; both take
	// the open box's spare room.
	LumoBox* holder = new LumoBox();
	open->AddChild(holder);
	holder->AddChild(tabs);
	holder->SetProportion(1);
	static_cast<LumoBox*>(tabView)->SetProportion(1);

	return tabView;
}

#pragma once

#include <TabView.h>

#include "LumoBox.h"

// A tab view that takes part in box layout and in the state walks. The
// BTabView part is the view that sits in the view tree; the LumoBox part is
// never attached and has no children of its own: it carries the proportion
// and the box operations, so that a box that asks a child whether it is a
// LumoBox finds one. Each tab's view is normally a page box.
//
// Both parts are views, so a LumoTabView* converts to BView* only through
// one of them: static_cast<BTabView*>(tabView) for the view in the tree.
class LumoTabView : public BTabView, public LumoBox
{
public:
	// A tab view with the BTabView's arguments; ConvertToTabview() makes one from a box's children.
	LumoTabView(BRect frame = BRect(0, 0, 50, 50), const char* name = NULL,
	            button_width width = B_WIDTH_AS_USUAL, uint32 resizingMode = B_FOLLOW_ALL_SIDES,
	            uint32 flags = B_FULL_UPDATE_ON_RESIZE | B_WILL_DRAW | B_NAVIGABLE_JUMP |
	                           B_FRAME_EVENTS | B_NAVIGABLE);
	virtual ~LumoTabView();

	// The largest preferred size of the tabs' views, plus the height of the
	// tabs; nothing for the border. Answers for both parts.
	virtual void GetPreferredSize(float* width, float* height);
	// Also sizes the tab's view to the container, so that a page box lays
	// itself out for the room it now has.
	virtual void Select(int32 index);
	// Passes the change on to every page, shown or not: the box part has no
	// children of its own, so without this a disabled form would leave the
	// controls on its tabs enabled.
	virtual void SetEnabled(bool enabled);

	// Reach every page box, also those not attached while another tab is
	// shown.
	virtual status_t ArchiveState(BMessage* state) const;
	// Restores every page box, shown or not.
	virtual status_t UnarchiveState(const BMessage* state, int32 index);
	// Empties every page box, shown or not.
	virtual status_t ResetValues();
};

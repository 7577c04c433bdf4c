#pragma once

#include <ScrollView.h>

#include "LumoBoxFixed.h"

class BListView;

// A scrolled single-selection list that is a box of proportion 1. The
// BScrollView part is the view to add to a box; the list is its Target().
// Applications derive their own list class and supply how its state is
// saved and restored.
class LumoListView : public LumoBoxFixed, public BScrollView
{
public:
	// A scroll view around a new BListView named name; the flags and scroll bars are the
	// BScrollView's.
	LumoListView(const char* name, uint32 resizingMode, uint32 flags, bool horizontal,
	             bool vertical, border_style border);
	virtual ~LumoListView();

	// 50 x 50, whatever the list holds.
	virtual void GetPreferredSize(float* width, float* height);

	// The subclass adds its rows to state, under the list's name.
	virtual status_t ArchiveState(BMessage* state) const = 0;
	// The subclass rebuilds its rows from the index-th value of its fields in state.
	virtual status_t UnarchiveState(const BMessage* state, int32 index) = 0;
};

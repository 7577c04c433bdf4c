/*
 * Wraps a new single-selection list in a scroll view and reports a preferred size that does not
 * depend on the rows.
 */
#include "LumoListView.h"

#include <ListView.h>

namespace {
const float kPreferredExtent = 50;
}

LumoListView::LumoListView(const char* name, uint32 resizingMode, uint32 flags, bool horizontal,
                           bool vertical, border_style border)
    : LumoBoxFixed(),
      BScrollView(name,
                  new BListView(BRect(0, 0, 50, 50), name, B_SINGLE_SELECTION_LIST,
                                B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE),
                  resizingMode, flags, horizontal, vertical, border)
{
}

LumoListView::~LumoListView() {}

void LumoListView::GetPreferredSize(float* width, float* height)
{
	// Either pointer may be NULL when the caller wants just the other extent.
	if (width != NULL)
		*width = kPreferredExtent;
	if (height != NULL)
		*height = kPreferredExtent;
}

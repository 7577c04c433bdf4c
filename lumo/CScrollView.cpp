/*
 * Hands the target to the scroll view base alone and answers size queries with a constant, so long
 * content cannot raise the preferred size.
 */
#include "CScrollView.h"

namespace {
const float kPreferredExtent = 50;
}

CScrollView::CScrollView(BView* target, uint32 resizingMode)
    : LumoBoxFixed(), BScrollView(NULL, target, resizingMode, 0, false, true, B_FANCY_BORDER)
{
}

CScrollView::~CScrollView() {}

void CScrollView::GetPreferredSize(float* width, float* height)
{
	if (width != NULL)
		*width = kPreferredExtent;
	if (height != NULL)
		*height = kPreferredExtent;
}

#pragma once

#include <ScrollView.h>

#include "LumoBoxFixed.h"

// A scroll view (vertical bar only) around a list or text view that counts
// as a box of proportion 1, so scrolled content stretches. The BScrollView
// part is the view placed into a box; the box part is never attached and
// holds no children: a box finds it by a run-time type query on the child.
class CScrollView : public LumoBoxFixed, public BScrollView
{
public:
	// Wraps target (a list or text view), which becomes the scroll view's child.
	CScrollView(BView* target, uint32 resizingMode);
	virtual ~CScrollView();

	// 50 x 50, whatever the target holds.
	virtual void GetPreferredSize(float* width, float* height);
};

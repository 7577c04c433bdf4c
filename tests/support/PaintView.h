#pragma once

// A view for drawing tests: white, and drawn by the function it is given.

#include <View.h>

#include <functional>

class PaintView : public BView
{
public:
	typedef std::function<void(BView*)> Painter;

	PaintView(BRect frame, Painter painter)
	    : BView(frame, "paint", B_FOLLOW_NONE, B_WILL_DRAW), fPainter(painter)
	{
		SetViewColor(255, 255, 255);
	}

	void Draw(BRect) override { fPainter(this); }

private:
	Painter fPainter;
};

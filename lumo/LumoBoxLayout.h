#pragma once

#include <Rect.h>
#include <SupportDefs.h>

// The arithmetic of one LumoBox pass over plain records, apart from views:
// what each child wants and how it stretches go in, its frame comes out.

// What one child brings to a layout pass: its preferred size and proportion.
struct LumoLayoutItem
{
	// The preferred size as views report it (pixels - 1).
	float width;
	float height;
	int32 proportion;
};

// The box a layout pass places children in: axis, spacing, title band and sizes.
struct LumoLayoutLine
{
	bool vertical;
	float spacing;
	// The band above the children (title and top margin); 0 for a box
	// without one, which then has no side and bottom margins either.
	float band;
	// The box's frame, Width() and Height().
	float frameWidth;
	float frameHeight;
	// The box's own preferred size.
	float preferredWidth;
	float preferredHeight;
};

// Children follow each other along the axis, `spacing` apart, and fill the
// box across it inside the margins. The space beyond the box's preferred
// size (negative when it is smaller) is shared by proportion. Fills
// frames[0] to frames[count - 1], in the box's coordinates.
void LumoLayOutLine(const LumoLayoutLine& line, const LumoLayoutItem* items, int32 count,
                    BRect* frames);

#pragma once

#include <Rect.h>

// The frames lumo_frame_store_child stores, so that a test can tell each
// process's and each round's frames apart.
struct FrameStoreFrames
{
	static BRect FrameFor(int32 id, int variant)
	{
		float left = 100 + float(uint32(id) % 251);
		float top = 50 + 100 * variant;
		return BRect(left, top, left + 200 + variant, top + 120);
	}
};

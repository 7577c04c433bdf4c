#pragma once

#include <LumoWindow.h>

// A smaller window about layout alone: how boxes share extra space by
// proportion, and how untitled, empty-titled and titled boxes differ.
class GalleryProportionsWindow : public LumoWindow
{
public:
	GalleryProportionsWindow();

private:
	LumoBox* _BuildContent();
};

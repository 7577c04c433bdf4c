#pragma once

#include <LumoWindow.h>

class BListView;

// A smaller window about layout alone: how boxes share extra space by
// proportion, and how untitled, empty-titled and titled boxes differ.
class GalleryProportionsWindow : public LumoWindow
{
public:
	GalleryProportionsWindow();
	virtual ~GalleryProportionsWindow();

private:
	LumoBox* _BuildContent();

	BListView* fList;
};

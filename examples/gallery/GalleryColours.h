#pragma once

#include <Messenger.h>

class BLooper;
class LumoListModel;

// The gallery's list model of colours, in a looper of its own and kept in
// the settings folder. The application owns it, so every window bound to it
// (the models window's manager, the pop-ups window's pop-up) can come and go
// in any order; it is saved when a window asks and when it goes.
class GalleryColours
{
public:
	// sampleWhenNew: with no saved colours, start with a few samples.
	explicit GalleryColours(bool sampleWhenNew);
	~GalleryColours();

	LumoListModel* Model() const { return fModel; }
	BMessenger Messenger() const;
	// Writes the model's file; returns once it is written.
	void Save();

private:
	BLooper* fLooper;
	LumoListModel* fModel;
};

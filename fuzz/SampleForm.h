#pragma once

// A tree of boxes holding one control of every kind the state walk knows,
// built with the building calls as an application builds it.

class BWindow;
class LumoBox;

class BView;

LumoBox* NewSampleForm();
// Deletes a tree of views with the items of its list views, which belong to
// whoever made them (the list views do not free them).
void DeleteViewTree(BView* view);
// A window to put views in, never shown. Locked by this thread.
BWindow* SampleWindow();

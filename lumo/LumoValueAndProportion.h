#pragma once

#include <SupportDefs.h>

class BMessage;

// For an application's own view classes (derived from a Be API view and from
// this interface): they take part in box layout with a proportion of their
// own and in the widget state of the box tree with their value.
class LumoValueAndProportion
{
public:
	// Adds the view's value to state, under the view's name.
	virtual status_t ArchiveValue(BMessage* state) = 0;
	// Takes the view's value from state; a missing field leaves it as it is.
	virtual status_t UnarchiveValue(const BMessage* state) = 0;
	// Empties the view's value.
	virtual status_t ResetValue() = 0;
	// The view's share of extra room in its box; 0 keeps its preferred size.
	virtual int32 Proportion() = 0;

protected:
	// The view is deleted as a view, never through this interface.
	~LumoValueAndProportion() {}
};

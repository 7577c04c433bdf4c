#pragma once

#include <SupportDefs.h>

class BMessage;

// For an application's own view classes (derived from a Be API view and from
// this interface): they take part in box layout with a proportion of their
// own and in the widget state of the box tree with their value.
class LumoValueAndProportion
{
public:
	virtual status_t ArchiveValue(BMessage* state) = 0;
	virtual status_t UnarchiveValue(const BMessage* state) = 0;
	virtual status_t ResetValue() = 0;
	virtual int32 Proportion() = 0;

protected:
	// The view is deleted as a view, never through this interface.
	~LumoValueAndProportion() {}
};

#pragma once

#include <MenuItem.h>

// A line between groups of items. It is always disabled, so it can be
// neither highlighted nor chosen, but it may be marked.
class BSeparatorItem : public BMenuItem
{
public:
	BSeparatorItem();
	// Rebuilds a separator from an archive.
	BSeparatorItem(BMessage* archive);
	virtual ~BSeparatorItem();

	// A new separator from an archive of class BSeparatorItem, or NULL.
	static BArchivable* Instantiate(BMessage* archive);
	virtual status_t Archive(BMessage* archive, bool deep = true) const;

	// Has no effect: a separator stays disabled.
	virtual void SetEnabled(bool enabled);

protected:
	virtual void GetContentSize(float* width, float* height);
	virtual void Draw();
};

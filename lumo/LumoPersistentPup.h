#pragma once

#include <MenuField.h>
#include <Path.h>

// A pop-up of fixed choices that remembers the one chosen between runs: it
// marks it again when attached to a window (and posts its command there,
// as choosing it would) and records it in a settings file when destroyed.
// The file holds a flattened message whose int32 "state" is the chosen
// item's index; an empty file records that nothing was chosen.
class LumoPersistentPup : public BMenuField
{
public:
	// choices: labels, NULL-terminated, shown as given. Every item sends
	// command to the window.
	LumoPersistentPup(const char* label, BPath path, uint32 command, const char** choices);
	virtual ~LumoPersistentPup();

	virtual void AttachedToWindow();

private:
	BPath fPath;
	uint32 fCommand;
};

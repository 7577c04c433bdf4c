#pragma once

#include <MenuField.h>
#include <Message.h>
#include <Messenger.h>

class BMenuItem;
class LumoBox;

// A pop-up offering the entries of a LumoListModel, followed through the
// model's notices: each entry's value is a saved state of the slave view.
// Choosing an entry saves the slave view into the entry being left when it
// was changed, loads the chosen one and posts the command to the window.
// "New…" adds an entry holding the slave view's state under a name the user
// types; "Delete Current" (after a confirmation) and "Rename Current…" act
// on the entry shown. The pop-up keeps a copy of the model's data as the
// latest notice carried it and reaches the model only through messages.
class LumoListModelPup : public BMenuField
{
public:
	// slaveView may be NULL and is not owned; command 0 posts nothing.
	LumoListModelPup(const char* label, BMessenger model, LumoBox* slaveView, uint32 command);
	virtual ~LumoListModelPup();

	virtual void MessageReceived(BMessage* message);
	virtual void AttachedToWindow();

	// Sends the slave view's state to the entry shown.
	void LPSlaveViewChanged();

	// Internal to the library, not for applications: refills the menu from the model's entries.
	void rebuildFromModel();
	// NULL or the separator: nothing shown, the slave view and the delete
	// and rename commands disabled, the pop-up itself enabled.
	void selectItem(BMenuItem* item);

private:
	void noticeReceived(BMessage* notice);
	void entryChosen(BMessage* message);
	void askNewEntry();
	void deleteCurrent();
	void askRename();
	void renameTyped(BMessage* message);
	bool slaveViewDiffersFromCache() const;
	int32 entryCount() const;
	int32 cachedIndexOf(const char* name) const;
	BMenuItem* entryItemAt(int32 index) const;
	BMenuItem* separator() const;
	void setCommandsEnabled(bool enabled);
	void remarkCurrent();

	BMessenger fModel;
	uint32 fCommand;
	LumoBox* fSlaveView;
	BMenuItem* fCurrentItem;
	BMessage fCache;
};

#pragma once

#include <MenuField.h>
#include <Path.h>

class BMenuItem;
class LumoBox;

// A pop-up that lists the entries of one folder, each file holding a saved
// state of a slave view. Choosing a file loads it into the slave view; the
// menu's commands create a file from the slave view ("New…"), delete and
// rename the file shown. Names typed for new or renamed files must name an
// entry of the folder itself: other names are refused with an alert. Every
// file is written through a temporary file, so a failed save leaves the old
// one intact, and a symbolic link in the folder is acted on as a link, its
// target never touched.
class LumoPupMsgList : public BMenuField
{
public:
	// The folder (and its parents) is created when missing. slaveView may
	// be NULL and is not owned; command is posted to the window after every
	// selection, 0 included.
	LumoPupMsgList(const char* label, BPath folder, uint32 command, LumoBox* slaveView);
	virtual ~LumoPupMsgList();

	virtual void MessageReceived(BMessage* message);
	virtual void AttachedToWindow();

	// Writes the slave view's state to the file name in the folder, or to
	// the file shown when name is NULL.
	void SlaveViewChanged(const char* name);

	// Internal to the library, not for applications: refills the menu from the folder's files.
	void syncFromFolder();
	// NULL or the separator: nothing shown, the slave view and the delete
	// and rename commands disabled, the pop-up itself enabled.
	void selectItem(BMenuItem* item);

private:
	status_t writeState(const char* name);
	bool readState(const char* name, BMessage* state) const;
	BMenuItem* fileItemLabelled(const char* label) const;
	void remarkCurrent();
	void deleteCurrent();
	void renameFile(const char* oldName, const char* newName);
	BMenuItem* separator() const;
	void setCommandsEnabled(bool enabled);

	BPath fFolder;
	uint32 fCommand;
	LumoBox* fSlaveView;
	BMenuItem* fCurrentItem;
};

/*
 * Shared helpers for the pop-ups: they build the menu, measure the label, guard and write the
 * settings files, and check typed names. Save first asks isOurs whether the path may be replaced,
 * then hands the data to the safe-file functions. StringBytes and WhyNotAFileName work as a pair:
 * the first keeps inner NULs so that the second can refuse them.
 */
#include "LumoPupFile.h"

#include <Entry.h>
#include <Errors.h>
#include <File.h>
#include <Font.h>
#include <MenuItem.h>
#include <PopUpMenu.h>
#include <SafeFile.h>
#include <StorageDefs.h>

#include <sys/stat.h>

#include "LumoIntrnLoc.h"

namespace {

const float kDividerGap = 6.0;

// An empty file is a pop-up's record of "no choice"; a message is a state.
bool isOurs(const char* path)
{
	BEntry entry(path, false);
	struct stat st;
	// A path that doesn't exist yet fails GetStat and passes, so a first save goes ahead.
	if (entry.GetStat(&st) != B_OK || !S_ISREG(st.st_mode) || st.st_size == 0)
		return true;
	BFile file(path, B_READ_ONLY);
	BMessage message;
	return file.InitCheck() == B_OK && message.Unflatten(&file) == B_OK;
}

} // namespace

BPopUpMenu* LumoPupFile::NewMenu()
{
	return new BPopUpMenu("..", true, true, B_ITEMS_IN_COLUMN);
}

float LumoPupFile::DividerFor(const char* label)
{
	return (label != NULL ? be_plain_font->StringWidth(label) : 0) + kDividerGap;
}

void LumoPupFile::AddCommandItems(BMenu* menu, uint32 newCommand, uint32 deleteCommand,
                                  uint32 renameCommand)
{
	// LumoPupMsgList finds the separator and the last two commands by counting from the end, so
	// keep this order and number.
	menu->AddItem(new BSeparatorItem());
	menu->AddItem(new BMenuItem(LumoIntrnLoc::LocalisedOfNative("New…"), new BMessage(newCommand)));
	menu->AddItem(new BMenuItem(LumoIntrnLoc::LocalisedOfNative("Delete Current"),
	                            new BMessage(deleteCommand)));
	menu->AddItem(new BMenuItem(LumoIntrnLoc::LocalisedOfNative("Rename Current…"),
	                            new BMessage(renameCommand)));
}

status_t LumoPupFile::Save(const char* path, const BMessage* message)
{
	if (path == NULL)
		return B_BAD_VALUE;
	if (!isOurs(path))
		return B_NOT_ALLOWED;
	if (message == NULL)
		return save_file_safely(path, NULL, 0);
	return save_message_safely(path, *message);
}

bool LumoPupFile::StringBytes(const BMessage* message, const char* field, std::string* text)
{
	const void* data = NULL;
	ssize_t size = 0;
	if (message == NULL || message->FindData(field, B_STRING_TYPE, &data, &size) != B_OK ||
	    data == NULL || size < 0)
		return false;
	text->assign(static_cast<const char*>(data), size_t(size));
	// Just one trailing NUL goes, the terminator: the bytes a, NUL, b, NUL become the three bytes
	// a, NUL, b.
	if (!text->empty() && text->back() == '\0')
		text->pop_back();
	return true;
}

const char* LumoPupFile::WhyNotAFileName(const std::string& name)
{
	if (name.empty())
		return "the name is empty";
	if (name.find('\0') != std::string::npos)
		return "a name can't contain a NUL character";
	if (name == "." || name == "..")
		return "\".\" and \"..\" are not file names";
	if (name.find('/') != std::string::npos)
		return "a name can't contain \"/\"";
	// The constant counts the terminator, so 255 bytes pass and 256 are refused.
	if (name.size() > B_FILE_NAME_LENGTH - 1)
		return "the name is longer than 255 bytes";
	return NULL;
}

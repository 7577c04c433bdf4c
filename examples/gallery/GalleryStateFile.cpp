#include "GalleryStateFile.h"

#include <Entry.h>
#include <Errors.h>
#include <File.h>
#include <FindDirectory.h>
#include <Path.h>
#include <SafeFile.h>

#include <vector>

namespace {

// Marks the files Save writes; a state message itself carries no what.
const uint32 kFileWhat = 'GSta';

} // namespace

status_t GalleryStateFile::PathFor(const char* name, BString* path)
{
	BPath settings;
	status_t status = find_directory(B_USER_SETTINGS_DIRECTORY, &settings, true);
	if (status == B_OK)
		status = settings.Append(name);
	if (status == B_OK)
		path->SetTo(settings.Path());
	return status;
}

status_t GalleryStateFile::Save(const BMessage& state, const char* path)
{
	BPath target(path);
	status_t status = target.InitCheck();
	if (status != B_OK)
		return status;

	BMessage marked(state);
	marked.what = kFileWhat;
	ssize_t size = marked.FlattenedSize();
	if (size < 0)
		return status_t(size);
	std::vector<char> buffer(size);
	status = marked.Flatten(buffer.data(), size);
	if (status != B_OK)
		return status;

	// Through a temporary file, flushed and renamed over the old one.
	return save_file_safely(target.Path(), buffer.data(), buffer.size());
}

status_t GalleryStateFile::Load(const char* path, BMessage* state)
{
	state->MakeEmpty();
	BFile file(path, B_READ_ONLY);
	status_t status = file.InitCheck();
	if (status != B_OK)
		return status;
	off_t size = 0;
	status = file.GetSize(&size);
	if (status != B_OK)
		return status;
	if (size <= 0 || size > kMaxFileSize)
		return B_BAD_DATA;

	std::vector<char> buffer(size);
	ssize_t read = file.Read(buffer.data(), buffer.size());
	if (read < 0)
		return status_t(read);
	// The file changed size under us: take no chance with what was read.
	if (read != size)
		return B_BAD_DATA;

	BMessage loaded;
	if (loaded.Unflatten(buffer.data(), read) != B_OK || loaded.what != kFileWhat)
		return B_BAD_DATA;
	*state = loaded;
	state->what = 0;
	return B_OK;
}

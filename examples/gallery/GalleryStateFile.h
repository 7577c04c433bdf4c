#pragma once

#include <Message.h>
#include <String.h>

// Keeps one flattened message in a file of the user's settings. Save writes
// a temporary file beside the old one and renames it over it, so that a
// crash at any moment leaves either the old or the new file, never a part
// of one. Load takes only what Save wrote: a file too large for a state, one
// that is not a flattened message and one written by anybody else are
// refused, never half applied.
class GalleryStateFile
{
public:
	// name in the user's settings directory, which is made when missing.
	static status_t PathFor(const char* name, BString* path);

	static status_t Save(const BMessage& state, const char* path);
	// B_ENTRY_NOT_FOUND: no file yet. B_BAD_DATA: a damaged or foreign file.
	// state is empty after any failure.
	static status_t Load(const char* path, BMessage* state);

	// A form's state is a few kilobytes; anything near this is not one.
	static const off_t kMaxFileSize = 4 * 1024 * 1024;

private:
	GalleryStateFile() = delete;
};

#pragma once

#include <Archivable.h>
#include <InterfaceDefs.h>
#include <Rect.h>

class BDataIO;
class BPicture;
class BView;

namespace BPrivate {
struct PictureData;
PictureData* PictureDataOf(const BPicture* picture);
} // namespace BPrivate

// A recording of drawing calls: what a view drew between BeginPicture() and
// EndPicture(), replayed by BView::DrawPicture() at an offset. Each call
// keeps the colours, pen size, drawing mode and font it was made with.
class BPicture : public BArchivable
{
public:
	// An empty picture.
	BPicture();
	// A copy of other's recording.
	BPicture(const BPicture& other);
	// Rebuilds a picture from an archive made by Archive(); empty when the
	// archive's recording is damaged.
	BPicture(BMessage* archive);
	virtual ~BPicture();

	// A new picture from an archive of class BPicture, or NULL.
	static BArchivable* Instantiate(BMessage* archive);
	// Writes the flattened recording as "_data".
	virtual status_t Archive(BMessage* archive, bool deep = true) const;

	// Writes the recording to stream in this system's own format.
	status_t Flatten(BDataIO* stream);
	// Replaces the recording with one read from stream. B_BAD_DATA (and an
	// empty picture) when the data is damaged or cut short.
	status_t Unflatten(BDataIO* stream);

private:
	friend BPrivate::PictureData* BPrivate::PictureDataOf(const BPicture* picture);

	BPicture& operator=(const BPicture&) = delete;

	BPrivate::PictureData* fData;
};

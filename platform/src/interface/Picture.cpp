/*
 * Stores a list of drawing operations and converts it to and from a flat byte stream. Flatten()
 * runs each operation through WriteOp() into memory, then sends a header and the body. Unflatten()
 * reverses this through ReadOp(), checking lengths, types and ranges before it uses a value.
 * Archive() and the archive constructor wrap that same stream in the "_data" field of a message.
 * WriteOp() and ReadOp() must handle the fields in the same order, because the body carries no
 * tags to tell them apart.
 */
#include <Picture.h>

#include <DataIO.h>
#include <Message.h>

#include "PicturePrivate.h"

#include <cmath>
#include <cstring>

B_REGISTER_ARCHIVABLE(BPicture);

namespace BPrivate {

// Gives platform code the operation list inside a picture. The picture keeps ownership, so the
// pointer is good only while the picture lives.
PictureData* PictureDataOf(const BPicture* picture)
{
	return picture != NULL ? picture->fData : NULL;
}

// ReadOp() uses this both to reject unknown types and to make sure that the points an operation
// relies on are present. It is a lower bound: a string needs just its baseline start, since the
// escapement delta is optional, while a bitmap needs two corners for each of its two rectangles.
int32 PictureOpMinimumPoints(uint8 type)
{
	switch (type) {
	case PictureOp::kFillRect:
	case PictureOp::kStrokeRect:
	case PictureOp::kInvertRect:
	case PictureOp::kStrokeLine:
	case PictureOp::kFillEllipse:
	case PictureOp::kStrokeEllipse:
		return 2;
	case PictureOp::kFillTriangle:
	case PictureOp::kStrokeTriangle:
	case PictureOp::kFillRoundRect:
	case PictureOp::kStrokeRoundRect:
		return 3;
	case PictureOp::kFillPolygon:
	case PictureOp::kStrokePolygon:
	case PictureOp::kStrokeOpenPolygon:
	case PictureOp::kDrawString:
		return 1;
	case PictureOp::kDrawBitmap:
		return 4;
	default:
		return -1;
	}
}

} // namespace BPrivate

using BPrivate::PictureData;
using BPrivate::PictureOp;

namespace {

// The flattened form: "LPIC", a version, the length of what follows, the
// number of operations, then each operation as its type, the length of its
// body and the body. Numbers are little-endian.
const char kMagic[4] = {'L', 'P', 'I', 'C'};
const uint32 kVersion = 1;
// Bounds that keep a damaged length from making us allocate without end.
const uint32 kMaxFlattenedSize = 256 * 1024 * 1024;
// Limits each side separately when a bitmap is read, before the sides are turned into the BRect
// that the bitmap is created from.
const uint32 kMaxBitmapSide = 16384;
const float kMaxCoordinate = 1e7f;

class Writer
{
public:
	void U8(uint8 value) { fBytes.push_back(value); }
	void U32(uint32 value)
	{
		// Shifting out the low byte first makes the result independent of the host's byte order:
		// 0x01020304 is stored as 04 03 02 01.
		for (int i = 0; i < 4; i++)
			fBytes.push_back(uint8(value >> (8 * i)));
	}
	void Float(float value)
	{
		// The float travels as its raw 32 bits. memcpy gets at them without breaking the aliasing
		// rules that a pointer cast would.
		uint32 bits;
		memcpy(&bits, &value, 4);
		U32(bits);
	}
	void Color(rgb_color c) { U8(c.red), U8(c.green), U8(c.blue), U8(c.alpha); }
	void Bytes(const void* data, size_t length)
	{
		const uint8* p = static_cast<const uint8*>(data);
		fBytes.insert(fBytes.end(), p, p + length);
	}
	// Stored as a length and then the bytes, with no terminator, so text containing zero bytes
	// survives.
	void String(const std::string& s)
	{
		U32(uint32(s.size()));
		Bytes(s.data(), s.size());
	}
	std::vector<uint8>& Data() { return fBytes; }

private:
	std::vector<uint8> fBytes;
};

// Every read checks the bytes left; a failed read makes the reader fail
// for good, so the caller checks once at the end of a step.
class Reader
{
public:
	Reader(const uint8* data, size_t length) : fData(data), fLeft(length), fFailed(false) {}

	bool Failed() const { return fFailed; }
	size_t Left() const { return fLeft; }
	// Points into the caller's buffer, which the reader does not own. Check Left() before reading
	// through it directly, as ReadOp() does for bitmap bits.
	const uint8* Here() const { return fData; }

	bool Skip(size_t length)
	{
		// Comparing with the bytes left, rather than adding to the pointer first, means that a
		// huge length cannot overflow.
		if (fFailed || length > fLeft)
			return _Fail();
		fData += length;
		fLeft -= length;
		return true;
	}
	uint8 U8()
	{
		if (fFailed || fLeft < 1)
			return _Fail(), 0;
		fLeft--;
		return *fData++;
	}
	uint32 U32()
	{
		if (fFailed || fLeft < 4)
			return _Fail(), 0;
		uint32 value = 0;
		for (int i = 0; i < 4; i++)
			value |= uint32(fData[i]) << (8 * i);
		fData += 4;
		fLeft -= 4;
		return value;
	}
	float Float()
	{
		uint32 bits = U32();
		float value;
		memcpy(&value, &bits, 4);
		// The test is written as a negated "<=" so that NaN fails as well: every comparison with
		// NaN is false. Infinities and magnitudes above the limit fail too.
		if (!(std::fabs(value) <= kMaxCoordinate))
			_Fail();
		return value;
	}
	rgb_color Color()
	{
		rgb_color c;
		// The comma operators fix the order of the four reads, which has to match Writer::Color().
		c.red = U8(), c.green = U8(), c.blue = U8(), c.alpha = U8();
		return c;
	}
	bool String(std::string* s, size_t maxLength)
	{
		uint32 length = U32();
		// The length is held to both the bytes left and the caller's limit before assign() touches
		// the buffer.
		if (fFailed || length > fLeft || length > maxLength)
			return _Fail();
		s->assign(reinterpret_cast<const char*>(fData), length);
		return Skip(length);
	}

private:
	bool _Fail()
	{
		fFailed = true;
		return false;
	}

	const uint8* fData;
	size_t fLeft;
	bool fFailed;
};

void WriteOp(Writer& out, const PictureOp& op)
{
	// The body is built in a writer of its own because its length has to come before it in the
	// output.
	Writer body;
	body.Color(op.highColor);
	body.Color(op.lowColor);
	body.Float(op.penSize);
	body.U8(uint8(op.drawingMode));
	body.U8(uint8(op.sourceAlpha));
	body.U8(uint8(op.alphaFunction));
	body.Bytes(op.fill.data, 8);
	// Only strings need their font, and looking one up by name is slow.
	font_family family = "";
	font_style style = "";
	if (op.type == PictureOp::kDrawString)
		op.font.GetFamilyAndStyle(&family, &style);
	body.String(family);
	body.String(style);
	body.Float(op.font.Size());
	body.String(op.text);
	body.U32(uint32(op.points.size()));
	for (const BPoint& point : op.points) {
		body.Float(point.x);
		body.Float(point.y);
	}
	const BBitmap* bitmap = op.bitmap.get();
	body.U8(bitmap != NULL ? 1 : 0);
	if (bitmap != NULL) {
		BRect bounds = bitmap->Bounds();
		// Bounds are inclusive, so a bitmap whose right edge is 31 and left edge is 0 has an
		// IntegerWidth() of 31 and is stored as 32 pixels wide.
		body.U32(uint32(bounds.IntegerWidth() + 1));
		body.U32(uint32(bounds.IntegerHeight() + 1));
		body.U32(uint32(bitmap->ColorSpace()));
		body.U32(uint32(bitmap->BitsLength()));
		body.Bytes(bitmap->Bits(), size_t(bitmap->BitsLength()));
	}
	out.U8(op.type);
	out.U32(uint32(body.Data().size()));
	out.Bytes(body.Data().data(), body.Data().size());
}

// Returns false on the first thing that does not fit. The operation may be partly filled by then,
// so the caller must discard it.
bool ReadOp(Reader& in, PictureOp* op)
{
	op->type = in.U8();
	uint32 length = in.U32();
	if (in.Failed() || length > in.Left())
		return false;
	// A separate reader confined to this body keeps a bad field from running into the next
	// operation, and the outer reader can move past the body at once.
	Reader body(in.Here(), length);
	in.Skip(length);

	int32 minimum = BPrivate::PictureOpMinimumPoints(op->type);
	if (minimum < 0)
		return false;
	op->highColor = body.Color();
	op->lowColor = body.Color();
	op->penSize = body.Float();
	uint8 mode = body.U8();
	// The mode, and the two alpha settings below, are checked while still plain bytes, so that no
	// out-of-range number is cast to an enum.
	if (mode > B_OP_ALPHA)
		return false;
	op->drawingMode = drawing_mode(mode);
	uint8 sourceAlpha = body.U8();
	uint8 alphaFunction = body.U8();
	if (sourceAlpha > B_CONSTANT_ALPHA || alphaFunction > B_ALPHA_COMPOSITE)
		return false;
	op->sourceAlpha = source_alpha(sourceAlpha);
	op->alphaFunction = alpha_function(alphaFunction);
	for (int i = 0; i < 8; i++)
		op->fill.data[i] = body.U8();
	std::string family, style;
	body.String(&family, B_FONT_FAMILY_LENGTH);
	body.String(&style, B_FONT_STYLE_LENGTH);
	float size = body.Float();
	if (body.Failed())
		return false;
	// An empty family name leaves the font as the operation was constructed with, and a size of
	// zero or less likewise leaves its size alone.
	if (!family.empty())
		op->font.SetFamilyAndStyle(family.c_str(), style.c_str());
	if (size > 0)
		op->font.SetSize(size);
	body.String(&op->text, body.Left());
	uint32 count = body.U32();
	// Each point takes eight bytes, so 80 bytes left allow a count of at most 10. Checking this
	// before resize() keeps a false count from causing a large allocation.
	if (body.Failed() || count < uint32(minimum) || count > body.Left() / 8)
		return false;
	op->points.resize(count);
	for (BPoint& point : op->points) {
		point.x = body.Float();
		point.y = body.Float();
	}
	uint8 hasBitmap = body.U8();
	// The bitmap flag must be exactly 0 or 1 and agree with the type: a bitmap operation without a
	// bitmap is refused, and so is any other operation with one.
	if (body.Failed() || hasBitmap > 1 || (hasBitmap == 1) != (op->type == PictureOp::kDrawBitmap))
		return false;
	if (hasBitmap == 1) {
		uint32 width = body.U32();
		uint32 height = body.U32();
		uint32 space = body.U32();
		uint32 bitsLength = body.U32();
		if (body.Failed() || width == 0 || height == 0 || width > kMaxBitmapSide ||
		    height > kMaxBitmapSide || bitsLength > body.Left())
			return false;
		if (space != B_RGB32 && space != B_RGBA32 && space != B_CMAP8)
			return false;
		auto bitmap = std::make_shared<BBitmap>(BRect(0, 0, float(width - 1), float(height - 1)),
		                                        color_space(space));
		// The created bitmap's own size must equal the stored length. Together with the earlier
		// check against the bytes left, this keeps the memcpy below within both buffers.
		if (bitmap->InitCheck() != B_OK || uint32(bitmap->BitsLength()) != bitsLength)
			return false;
		memcpy(bitmap->Bits(), body.Here(), bitsLength);
		body.Skip(bitsLength);
		op->bitmap = bitmap;
	}
	// The body must be used up exactly; leftover bytes mean that its length and its contents
	// disagree.
	return !body.Failed() && body.Left() == 0;
}

} // namespace

BPicture::BPicture() : fData(new PictureData) {}

// Copies the operation list, so later changes to one picture's list do not show in the other.
// Bitmaps are shared between the copies through their shared_ptr.
BPicture::BPicture(const BPicture& other) : BArchivable(), fData(new PictureData(*other.fData)) {}

BPicture::BPicture(BMessage* archive) : BArchivable(archive), fData(new PictureData)
{
	const void* data;
	ssize_t size;
	// The result of Unflatten() is not passed on: a missing or damaged field gives an empty
	// picture.
	if (archive != NULL && archive->FindData("_data", B_RAW_TYPE, &data, &size) == B_OK) {
		BMemoryIO stream(data, size_t(size));
		Unflatten(&stream);
	}
}

BPicture::~BPicture()
{
	delete fData;
}

BArchivable* BPicture::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BPicture"))
		return NULL;
	return new BPicture(archive);
}

status_t BPicture::Archive(BMessage* archive, bool deep) const
{
	status_t status = BArchivable::Archive(archive, deep);
	if (status != B_OK)
		return status;
	BMallocIO stream;
	// Flatten() is not declared const but only reads the operations, so the cast does not lead to
	// a change.
	status = const_cast<BPicture*>(this)->Flatten(&stream);
	if (status != B_OK)
		return status;
	return archive->AddData("_data", B_RAW_TYPE, stream.Buffer(), ssize_t(stream.BufferLength()));
}

status_t BPicture::Flatten(BDataIO* stream)
{
	if (stream == NULL)
		return B_BAD_VALUE;
	Writer body;
	body.U32(uint32(fData->ops.size()));
	for (const PictureOp& op : fData->ops)
		WriteOp(body, op);
	// Checked before the first write, so a picture that is too large leaves the stream untouched.
	if (body.Data().size() > kMaxFlattenedSize)
		return B_NO_MEMORY;
	Writer header;
	header.Bytes(kMagic, 4);
	header.U32(kVersion);
	header.U32(uint32(body.Data().size()));
	ssize_t written = stream->Write(header.Data().data(), header.Data().size());
	// Negative results are passed on as the stream's own error, while a short write becomes
	// B_IO_ERROR.
	if (written != ssize_t(header.Data().size()))
		return written < 0 ? status_t(written) : B_IO_ERROR;
	written = stream->Write(body.Data().data(), body.Data().size());
	if (written != ssize_t(body.Data().size()))
		return written < 0 ? status_t(written) : B_IO_ERROR;
	return B_OK;
}

status_t BPicture::Unflatten(BDataIO* stream)
{
	if (stream == NULL)
		return B_BAD_VALUE;
	// The old contents go first, so any failure below leaves the picture empty rather than
	// unchanged.
	fData->ops.clear();
	uint8 header[12];
	if (stream->Read(header, sizeof(header)) != ssize_t(sizeof(header)))
		return B_BAD_DATA;
	Reader headerReader(header, sizeof(header));
	if (memcmp(header, kMagic, 4) != 0)
		return B_BAD_DATA;
	headerReader.Skip(4);
	uint32 version = headerReader.U32();
	uint32 length = headerReader.U32();
	if (version != kVersion || length > kMaxFlattenedSize)
		return B_BAD_DATA;
	// Read in pieces so that a false length on a short stream fails before
	// the whole of it is allocated.
	std::vector<uint8> bytes;
	// For a length of 150000 the pieces are 65536, 65536 and 18928 bytes.
	while (bytes.size() < length) {
		size_t piece = std::min<size_t>(length - bytes.size(), 64 * 1024);
		size_t at = bytes.size();
		bytes.resize(at + piece);
		if (stream->Read(bytes.data() + at, piece) != ssize_t(piece))
			return B_BAD_DATA;
	}
	Reader in(bytes.data(), bytes.size());
	uint32 count = in.U32();
	// Each operation takes at least five bytes.
	if (in.Failed() || count > in.Left() / 5)
		return B_BAD_DATA;
	// Operations are parsed into a local list and swapped in only after the last check, so a
	// failure halfway never leaves a partial picture.
	std::vector<PictureOp> ops(count);
	for (PictureOp& op : ops) {
		if (!ReadOp(in, &op))
			return B_BAD_DATA;
	}
	if (in.Left() != 0)
		return B_BAD_DATA;
	fData->ops.swap(ops);
	return B_OK;
}

#include "FontEngine.h"

#include <OS.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <strings.h>
#include <unordered_map>
#include <vector>

namespace BPrivate {

namespace {

// FreeType's library object and fontconfig are shared by every face; faces
// are created and destroyed only under this lock.
std::mutex sLibraryLock;
FT_Library sLibrary = NULL;

const uint32 kMaxFaces = 1024;
const uint32 kFirstUserFaceId = 3;
std::atomic<FontFace*> sFaces[kMaxFaces];
uint32 sFaceCount = kFirstUserFaceId;

struct FaceName
{
	const char* family;
	const char* style;
};

// Classic layouts were measured with narrow Helvetica-like faces (and a
// Courier-like fixed face), so those come first: Liberation and the URW
// faces have the same advances. DejaVu, wider by about a fifth, is the last
// choice, and it draws the characters the first choice lacks.
const int kFaceChoices = 3;
const int kMetricCompatibleChoices = 2;

struct SystemFont
{
	FaceName choices[kFaceChoices];
	// What to ask fontconfig for when none of the choices is installed.
	const char* generic;
	int weight;
};

const SystemFont kSystemFonts[kFirstUserFaceId] = {
    {{{"Liberation Sans", "Regular"}, {"Nimbus Sans", "Regular"}, {"DejaVu Sans", "Book"}},
     "sans-serif",
     FC_WEIGHT_REGULAR},
    {{{"Liberation Sans", "Bold"}, {"Nimbus Sans", "Bold"}, {"DejaVu Sans", "Bold"}},
     "sans-serif",
     FC_WEIGHT_BOLD},
    {{{"Liberation Mono", "Regular"}, {"Nimbus Mono PS", "Regular"}, {"DejaVu Sans Mono", "Book"}},
     "monospace",
     FC_WEIGHT_REGULAR},
};

// The package that has the first choices, named once when they are missing.
const char* const kSystemFontPackage = "fonts-liberation2";
std::once_flag sFallbackWarning;

std::once_flag sSystemFontOnce[kFirstUserFaceId];

struct GlyphEntry
{
	GlyphBitmap bitmap;
	bool valid;
	std::vector<uint8> pixels;
};

struct CharEntry
{
	FT_UInt glyphIndex;
	// In the face's own units, also for a character of the fallback face.
	float advanceUnits;
	// The face lacks the character and its fallback face draws it.
	bool fromFallback;
};

} // namespace

struct FontFace::Data
{
	std::string family;
	std::string style;
	std::string path;
	int index;
	uint16 faceFlags;
	bool fixed;
	// Draws the characters this face lacks; NULL if none. Locked only
	// after this face's lock, never the other way round.
	FontFace* fallback = NULL;

	std::mutex lock;
	FT_Face face;
	float unitsPerEm;
	float ascender;
	float descender;
	float height;
	FT_F26Dot6 currentSize;
	std::unordered_map<uint32, CharEntry> chars;
	// Keyed by glyph index and size in 26.6 pixels; nodes never move, so
	// the bitmaps handed out stay valid.
	std::unordered_map<uint64, GlyphEntry> glyphs;
	// Text is mostly ASCII: its entries are found here without hashing.
	const CharEntry* asciiChars[128] = {};
	// The ASCII glyphs of the size last drawn.
	const GlyphEntry* asciiGlyphs[128] = {};
	float asciiSize = -1;

	const CharEntry& Char(uint32 codePoint);
	const CharEntry& _Char(uint32 codePoint);
};

const CharEntry& FontFace::Data::Char(uint32 codePoint)
{
	if (codePoint < 128) {
		if (asciiChars[codePoint] == NULL)
			asciiChars[codePoint] = &_Char(codePoint);
		return *asciiChars[codePoint];
	}
	return _Char(codePoint);
}

// Entries are never removed and map nodes never move.
const CharEntry& FontFace::Data::_Char(uint32 codePoint)
{
	auto found = chars.find(codePoint);
	if (found != chars.end())
		return found->second;

	CharEntry entry = {FT_Get_Char_Index(face, codePoint), 0, false};
	if (entry.glyphIndex == 0 && fallback != NULL) {
		Data* other = fallback->fData;
		std::lock_guard<std::mutex> otherLock(other->lock);
		const CharEntry& borrowed = other->Char(codePoint);
		if (borrowed.glyphIndex != 0) {
			entry.glyphIndex = borrowed.glyphIndex;
			entry.advanceUnits = borrowed.advanceUnits * unitsPerEm / other->unitsPerEm;
			entry.fromFallback = true;
			return chars.emplace(codePoint, entry).first->second;
		}
	}
	FT_Fixed advance = 0;
	if (FT_Get_Advance(face, entry.glyphIndex, FT_LOAD_NO_SCALE, &advance) == 0)
		entry.advanceUnits = float(advance);
	return chars.emplace(codePoint, entry).first->second;
}

FontFace::FontFace(Data* data) : fData(data) {}

const std::string& FontFace::Family() const
{
	return fData->family;
}

const std::string& FontFace::Style() const
{
	return fData->style;
}

const std::string& FontFace::Path() const
{
	return fData->path;
}

uint16 FontFace::FaceFlags() const
{
	return fData->faceFlags;
}

bool FontFace::IsFixed() const
{
	return fData->fixed;
}

float FontFace::Advance(uint32 codePoint, float size)
{
	std::lock_guard<std::mutex> lock(fData->lock);
	return fData->Char(codePoint).advanceUnits * size / fData->unitsPerEm;
}

float FontFace::StringWidth(const char* text, int32 length, float size)
{
	if (text == NULL || length <= 0)
		return 0;
	float width = 0;
	std::lock_guard<std::mutex> lock(fData->lock);
	const float scale = size / fData->unitsPerEm;
	for (int32 i = 0; i < length && text[i] != '\0';)
		width += fData->Char(DecodeUtf8(text, length, &i)).advanceUnits * scale;
	return width;
}

void FontFace::GetHeight(float size, font_height* height)
{
	const float scale = size / fData->unitsPerEm;
	height->ascent = fData->ascender * scale;
	height->descent = -fData->descender * scale;
	height->leading = std::max(0.0f, (fData->height - fData->ascender + fData->descender) * scale);
}

bool FontFace::Glyph(uint32 codePoint, float size, GlyphBitmap* bitmap)
{
	float advance;
	return Glyph(codePoint, size, bitmap, &advance);
}

bool FontFace::Glyph(uint32 codePoint, float size, GlyphBitmap* bitmap, float* advance)
{
	std::unique_lock<std::mutex> lock(fData->lock);
	const CharEntry& character = fData->Char(codePoint);
	*advance = character.advanceUnits * size / fData->unitsPerEm;
	if (character.fromFallback) {
		lock.unlock();
		return fData->fallback->Glyph(codePoint, size, bitmap);
	}
	const bool ascii = codePoint < 128;
	if (ascii && size == fData->asciiSize) {
		if (const GlyphEntry* entry = fData->asciiGlyphs[codePoint]) {
			*bitmap = entry->bitmap;
			return entry->valid;
		}
	}
	const FT_UInt glyphIndex = character.glyphIndex;
	const FT_F26Dot6 size26 = FT_F26Dot6(std::lround(std::min(size, 10000.0f) * 64));
	if (ascii && size != fData->asciiSize) {
		std::fill(std::begin(fData->asciiGlyphs), std::end(fData->asciiGlyphs), nullptr);
		fData->asciiSize = size;
	}
	const uint64 key = (uint64(glyphIndex) << 32) | uint32(size26);
	auto found = fData->glyphs.find(key);
	if (found == fData->glyphs.end()) {
		GlyphEntry entry = {};
		FT_Face face = fData->face;
		if (size26 > 0 &&
		    (fData->currentSize == size26 || FT_Set_Char_Size(face, 0, size26, 72, 72) == 0)) {
			fData->currentSize = size26;
			// Light hinting snaps vertically only, so the horizontal layout
			// stays that of the unhinted advances.
			if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_TARGET_LIGHT | FT_LOAD_RENDER) == 0 &&
			    face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
				const FT_Bitmap& source = face->glyph->bitmap;
				entry.bitmap.width = int32(source.width);
				entry.bitmap.rows = int32(source.rows);
				entry.bitmap.left = face->glyph->bitmap_left;
				entry.bitmap.top = face->glyph->bitmap_top;
				entry.pixels.resize(size_t(source.width) * source.rows);
				for (unsigned int y = 0; y < source.rows; y++) {
					const uint8* row = source.buffer + ptrdiff_t(y) * source.pitch;
					memcpy(entry.pixels.data() + size_t(y) * source.width, row, source.width);
				}
				entry.valid = true;
			}
		}
		found = fData->glyphs.emplace(key, std::move(entry)).first;
		found->second.bitmap.coverage = found->second.pixels.data();
	}
	if (ascii)
		fData->asciiGlyphs[codePoint] = &found->second;
	*bitmap = found->second.bitmap;
	return found->second.valid;
}

namespace {

bool HasValue(FcPattern* pattern, const char* object, const char* wanted)
{
	FcChar8* value = NULL;
	for (int i = 0; FcPatternGetString(pattern, object, i, &value) == FcResultMatch; i++) {
		if (strcasecmp(reinterpret_cast<const char*>(value), wanted) == 0)
			return true;
	}
	return false;
}

std::string FirstValue(FcPattern* pattern, const char* object)
{
	FcChar8* value = NULL;
	if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch)
		return std::string();
	return reinterpret_cast<const char*>(value);
}

bool sFontconfigReady = false;

// fontconfig keeps its configuration until FcFini(); releasing it at exit
// keeps leak checkers quiet. Matching after that simply starts it again.
void ReleaseFontconfig()
{
	std::lock_guard<std::mutex> lock(sLibraryLock);
	if (sFontconfigReady)
		FcFini();
	sFontconfigReady = false;
}

// Called with sLibraryLock held. Takes ownership of the query.
status_t MatchFace(FcPattern* query, const char* family, const char* style, FontFace** _face)
{
	if (!sFontconfigReady) {
		if (!FcInit()) {
			FcPatternDestroy(query);
			return B_ERROR;
		}
		static bool sReleaseRegistered = false;
		if (!sReleaseRegistered)
			sReleaseRegistered = atexit(ReleaseFontconfig) == 0;
		sFontconfigReady = true;
	}
	if (sLibrary == NULL && FT_Init_FreeType(&sLibrary) != 0) {
		sLibrary = NULL;
		FcPatternDestroy(query);
		return B_NO_INIT;
	}

	FcConfigSubstitute(NULL, query, FcMatchPattern);
	FcDefaultSubstitute(query);
	FcResult result;
	FcPattern* match = FcFontMatch(NULL, query, &result);
	FcPatternDestroy(query);
	if (match == NULL)
		return B_NAME_NOT_FOUND;

	// fontconfig always offers some font; it only counts if it is the
	// family (and style) that was asked for, unless any family will do.
	FcChar8* file = NULL;
	int index = 0;
	if ((family != NULL && !HasValue(match, FC_FAMILY, family)) ||
	    (style != NULL && !HasValue(match, FC_STYLE, style)) ||
	    FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) {
		FcPatternDestroy(match);
		return B_NAME_NOT_FOUND;
	}
	FcPatternGetInteger(match, FC_INDEX, 0, &index);
	std::string path = reinterpret_cast<const char*>(file);

	for (uint32 id = 0; id < sFaceCount; id++) {
		FontFace* known = sFaces[id].load(std::memory_order_acquire);
		if (known != NULL && known->fData->path == path && known->fData->index == index) {
			FcPatternDestroy(match);
			*_face = known;
			return B_OK;
		}
	}

	FT_Face ftFace = NULL;
	if (FT_New_Face(sLibrary, path.c_str(), index, &ftFace) != 0 || !FT_IS_SCALABLE(ftFace)) {
		if (ftFace != NULL)
			FT_Done_Face(ftFace);
		FcPatternDestroy(match);
		return B_BAD_DATA;
	}

	FontFace::Data* data = new FontFace::Data;
	data->family = family != NULL ? family : FirstValue(match, FC_FAMILY);
	data->style = style != NULL ? style : FirstValue(match, FC_STYLE);
	data->path = path;
	data->index = index;
	int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, spacing = FC_PROPORTIONAL;
	FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
	FcPatternGetInteger(match, FC_SLANT, 0, &slant);
	FcPatternGetInteger(match, FC_SPACING, 0, &spacing);
	uint16 flags = 0;
	if (weight >= FC_WEIGHT_DEMIBOLD)
		flags |= B_BOLD_FACE;
	if (slant != FC_SLANT_ROMAN)
		flags |= B_ITALIC_FACE;
	data->faceFlags = flags != 0 ? flags : uint16(B_REGULAR_FACE);
	data->fixed = spacing >= FC_MONO || FT_IS_FIXED_WIDTH(ftFace);
	data->face = ftFace;
	data->unitsPerEm = ftFace->units_per_EM > 0 ? ftFace->units_per_EM : 2048;
	data->ascender = ftFace->ascender;
	data->descender = ftFace->descender;
	data->height = ftFace->height;
	data->currentSize = 0;
	FcPatternDestroy(match);
	*_face = new FontFace(data);
	return B_OK;
}

FcPattern* FaceQuery(const FaceName& name)
{
	return FcPatternBuild(NULL, FC_FAMILY, FcTypeString, name.family, FC_STYLE, FcTypeString,
	                      name.style, FC_SCALABLE, FcTypeBool, FcTrue, static_cast<char*>(NULL));
}

// The first of the font's choices that is installed, or NULL; *choice says
// which one it was.
FontFace* FirstInstalledChoice(const SystemFont& font, int* choice)
{
	std::lock_guard<std::mutex> lock(sLibraryLock);
	for (int i = 0; i < kFaceChoices; i++) {
		FontFace* face = NULL;
		const FaceName& name = font.choices[i];
		if (MatchFace(FaceQuery(name), name.family, name.style, &face) == B_OK) {
			*choice = i;
			return face;
		}
	}
	return NULL;
}

// The last choice, for characters the face lacks; NULL where it is the face
// itself or is not installed.
FontFace* FallbackFor(const SystemFont& font, FontFace* face)
{
	const FaceName& last = font.choices[kFaceChoices - 1];
	std::lock_guard<std::mutex> lock(sLibraryLock);
	FontFace* fallback = NULL;
	if (MatchFace(FaceQuery(last), last.family, last.style, &fallback) != B_OK || fallback == face)
		return NULL;
	return fallback;
}

void WarnOnce(const SystemFont& font, FontFace* face)
{
	std::call_once(sFallbackWarning, [&] {
		fprintf(stderr,
		        "lumo: font %s not found, using %s instead (classic layouts may clip its wider "
		        "text); install %s\n",
		        font.choices[0].family, face->fData->family.c_str(), kSystemFontPackage);
	});
}

void ResolveSystemFont(uint32 id)
{
	const SystemFont& font = kSystemFonts[id];
	int choice = 0;
	FontFace* face = FirstInstalledChoice(font, &choice);
	if (face != NULL) {
		face->fData->fallback = FallbackFor(font, face);
		sFaces[id].store(face, std::memory_order_release);
		if (choice >= kMetricCompatibleChoices)
			WarnOnce(font, face);
		return;
	}

	// None installed: fontconfig's best match for the generic family, with
	// a word on what to install for the intended look.
	status_t status;
	{
		std::lock_guard<std::mutex> lock(sLibraryLock);
		FcPattern* query =
		    FcPatternBuild(NULL, FC_FAMILY, FcTypeString, font.generic, FC_WEIGHT, FcTypeInteger,
		                   font.weight, FC_SCALABLE, FcTypeBool, FcTrue, static_cast<char*>(NULL));
		status = MatchFace(query, NULL, NULL, &face);
		if (status == B_OK)
			sFaces[id].store(face, std::memory_order_release);
	}
	if (status == B_OK) {
		WarnOnce(font, face);
		return;
	}

	// No font at all: nothing can measure or draw text. Stop here with a
	// message that says what to install.
	char message[256];
	snprintf(message, sizeof(message),
	         "lumo: no font file for fontconfig query '%s:style=%s'; install %s",
	         font.choices[0].family, font.choices[0].style, kSystemFontPackage);
	debugger(message);
	abort();
}

FontFace* SystemFace(uint32 id)
{
	std::call_once(sSystemFontOnce[id], ResolveSystemFont, id);
	return sFaces[id].load(std::memory_order_acquire);
}

status_t RegisterFace(FcPattern* query, const char* family, const char* style, uint32* faceId)
{
	for (uint32 id = 0; id < kFirstUserFaceId; id++)
		SystemFace(id);

	std::lock_guard<std::mutex> lock(sLibraryLock);
	FontFace* face = NULL;
	status_t status = MatchFace(query, family, style, &face);
	if (status != B_OK)
		return status;
	for (uint32 id = 0; id < sFaceCount; id++) {
		if (sFaces[id].load(std::memory_order_relaxed) == face) {
			*faceId = id;
			return B_OK;
		}
	}
	if (sFaceCount >= kMaxFaces) {
		// Not registered, so nothing else refers to it.
		FT_Done_Face(face->fData->face);
		delete face->fData;
		delete face;
		return B_NO_MEMORY;
	}
	*faceId = sFaceCount;
	sFaces[sFaceCount].store(face, std::memory_order_release);
	sFaceCount++;
	return B_OK;
}

} // namespace

void FontEngine::InitSystemFonts()
{
	for (uint32 id = 0; id < kFirstUserFaceId; id++)
		SystemFace(id);
}

status_t FontEngine::FindFace(const char* family, const char* style, uint32* faceId)
{
	if (family == NULL || faceId == NULL)
		return B_BAD_VALUE;
	FcPattern* query;
	if (style != NULL) {
		query = FcPatternBuild(NULL, FC_FAMILY, FcTypeString, family, FC_STYLE, FcTypeString, style,
		                       FC_SCALABLE, FcTypeBool, FcTrue, static_cast<char*>(NULL));
	} else {
		query = FcPatternBuild(NULL, FC_FAMILY, FcTypeString, family, FC_WEIGHT, FcTypeInteger,
		                       FC_WEIGHT_REGULAR, FC_SLANT, FcTypeInteger, FC_SLANT_ROMAN,
		                       FC_SCALABLE, FcTypeBool, FcTrue, static_cast<char*>(NULL));
	}
	if (query == NULL)
		return B_NO_MEMORY;
	return RegisterFace(query, family, style, faceId);
}

status_t FontEngine::FindFace(const char* family, uint16 face, uint32* faceId)
{
	if (family == NULL || faceId == NULL)
		return B_BAD_VALUE;
	const int weight = (face & B_BOLD_FACE) != 0 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
	const int slant = (face & B_ITALIC_FACE) != 0 ? FC_SLANT_ITALIC : FC_SLANT_ROMAN;
	FcPattern* query = FcPatternBuild(NULL, FC_FAMILY, FcTypeString, family, FC_WEIGHT,
	                                  FcTypeInteger, weight, FC_SLANT, FcTypeInteger, slant,
	                                  FC_SCALABLE, FcTypeBool, FcTrue, static_cast<char*>(NULL));
	if (query == NULL)
		return B_NO_MEMORY;
	return RegisterFace(query, family, NULL, faceId);
}

FontFace* FontEngine::Face(uint32 faceId)
{
	if (faceId < kFirstUserFaceId)
		return SystemFace(faceId);
	if (faceId >= kMaxFaces)
		return NULL;
	return sFaces[faceId].load(std::memory_order_acquire);
}

FontFace* FontEngine::FaceOf(const BFont& font)
{
	FontFace* face = Face(font.fFaceId);
	return face != NULL ? face : SystemFace(kPlainFaceId);
}

uint32 DecodeUtf8(const char* text, int32 length, int32* index)
{
	const uint8* bytes = reinterpret_cast<const uint8*>(text);
	int32 i = *index;
	uint8 lead = bytes[i];
	if (lead < 0x80) {
		*index = i + 1;
		return lead;
	}
	int32 count;
	uint32 codePoint;
	uint32 minimum;
	if ((lead & 0xe0) == 0xc0) {
		count = 1;
		codePoint = lead & 0x1f;
		minimum = 0x80;
	} else if ((lead & 0xf0) == 0xe0) {
		count = 2;
		codePoint = lead & 0x0f;
		minimum = 0x800;
	} else if ((lead & 0xf8) == 0xf0) {
		count = 3;
		codePoint = lead & 0x07;
		minimum = 0x10000;
	} else {
		*index = i + 1;
		return 0xfffd;
	}
	if (i + count >= length) {
		*index = i + 1;
		return 0xfffd;
	}
	for (int32 k = 1; k <= count; k++) {
		uint8 next = bytes[i + k];
		if ((next & 0xc0) != 0x80) {
			*index = i + 1;
			return 0xfffd;
		}
		codePoint = (codePoint << 6) | (next & 0x3f);
	}
	if (codePoint < minimum || codePoint > 0x10ffff ||
	    (codePoint >= 0xd800 && codePoint <= 0xdfff)) {
		*index = i + 1;
		return 0xfffd;
	}
	*index = i + 1 + count;
	return codePoint;
}

} // namespace BPrivate

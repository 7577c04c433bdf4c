/*
 * Implements a byte string that owns a heap buffer and a length, with fCapacity counting the bytes
 * available before the terminator. Between calls, a buffer that exists has '\0' at fData[fLength];
 * an empty string may have no buffer at all. Assigning, appending and inserting end in _Assign()
 * or _Insert(), which cope with source bytes lying in the string itself. Searches end in _Find()
 * or _FindBefore(), and replacing substrings builds on these. Offsets and lengths count bytes, not
 * characters.
 */
#include <String.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace {

const char* orEmpty(const char* string)
{
	return string != NULL ? string : "";
}

// Lengths are int32 throughout; a longer C string is cut there.
int32 lengthOf(const char* string)
{
	return string != NULL ? int32(strnlen(string, INT32_MAX)) : 0;
}

// Looks at no more than `maxLength` bytes, so the source needs no terminator when it is at least
// that long. Zero or negative limits give 0.
int32 lengthOf(const char* string, int32 maxLength)
{
	return string != NULL && maxLength > 0 ? int32(strnlen(string, size_t(maxLength))) : 0;
}

int32 clip(int32 value, int32 low, int32 high)
{
	return std::max(low, std::min(value, high));
}

// Case handling is ASCII only: the locale must not change what a byte means.
char lower(char c)
{
	return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

char upper(char c)
{
	return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// Folding to lower case first lets one range test cover both cases.
bool isLetter(char c)
{
	return lower(c) >= 'a' && lower(c) <= 'z';
}

bool isSpace(char c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// strchr() also finds the terminator, so '\0' is ruled out first; otherwise a zero byte would
// count as a member of any set.
bool inSet(const char* set, char c)
{
	return set != NULL && c != '\0' && std::strchr(set, c) != NULL;
}

int sign(int value)
{
	return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Orders by the first differing byte, taken as unsigned so that UTF-8 bytes from 0x80 up sort
// after ASCII. With no difference the shorter one comes first: "ab" against "abc" gives sign(2 -
// 3) = -1.
int compareBytes(const char* a, int32 aLength, const char* b, int32 bLength, bool ignoreCase)
{
	int32 common = std::min(aLength, bLength);
	for (int32 i = 0; i < common; i++) {
		unsigned char x = (unsigned char)(ignoreCase ? lower(a[i]) : a[i]);
		unsigned char y = (unsigned char)(ignoreCase ? lower(b[i]) : b[i]);
		if (x != y)
			return x < y ? -1 : 1;
	}
	return sign(aLength - bLength);
}

// The caller guarantees `length` readable bytes on both sides; nothing here looks for a
// terminator.
bool matchesAt(const char* text, const char* pattern, int32 length, bool ignoreCase)
{
	if (!ignoreCase)
		return std::memcmp(text, pattern, size_t(length)) == 0;
	for (int32 i = 0; i < length; i++) {
		if (lower(text[i]) != lower(pattern[i]))
			return false;
	}
	return true;
}

} // namespace

BString::BString() : fData(NULL), fLength(0), fCapacity(0) {}

BString::BString(const char* string) : BString()
{
	SetTo(string);
}

BString::BString(const char* string, int32 maxLength) : BString()
{
	SetTo(string, maxLength);
}

BString::BString(const BString& string) : BString()
{
	SetTo(string);
}

// Takes over the buffer and leaves the source as an empty string with no buffer, so its destructor
// frees nothing and it can be used again.
BString::BString(BString&& string) noexcept
    : fData(string.fData), fLength(string.fLength), fCapacity(string.fCapacity)
{
	string.fData = NULL;
	string.fLength = 0;
	string.fCapacity = 0;
}

BString::~BString()
{
	std::free(fData);
}

// Growth is geometric, so appending byte by byte stays linear.
bool BString::_Reserve(int32 capacity)
{
	if (capacity < 0)
		return false;
	// The pointer is tested too, so a string with no buffer gets one even for a request of 0,
	// which the capacity alone would call satisfied.
	if (capacity <= fCapacity && fData != NULL)
		return true;
	// Takes the larger of the request and twice the old capacity, the latter held below INT32_MAX:
	// from 10, asking for 11 gives 20 and asking for 50 gives 50. One more byte is allocated for
	// the terminator.
	int64 grown = std::max<int64>(capacity, std::min<int64>(int64(fCapacity) * 2, INT32_MAX - 1));
	char* data = static_cast<char*>(std::realloc(fData, size_t(grown) + 1));
	if (data == NULL)
		return false;
	fData = data;
	fCapacity = int32(grown);
	// A first buffer holds garbage until this writes its terminator.
	fData[fLength] = '\0';
	return true;
}

// The primitive behind every insertion. `bytes` may point into this string.
BString& BString::_Insert(int32 position, const char* bytes, int32 length)
{
	if (length <= 0)
		return *this;
	// Keeps the total at INT32_MAX - 1 or less; a longer result is refused and the string stays as
	// it was.
	if (length > INT32_MAX - 1 - fLength)
		return *this;
	position = clip(position, 0, fLength);
	// Plain <= on pointers into different objects has no specified result, whereas std::less_equal
	// gives a total order.
	std::less_equal<const char*> notAfter;
	if (fData != NULL && notAfter(fData, bytes) && notAfter(bytes, fData + fCapacity)) {
		// _Reserve() may move the buffer and the memmove shifts it, either of which would spoil
		// the source, so it is copied out first. The copy lies elsewhere, so the call recurses
		// just once.
		std::string copy(bytes, size_t(length));
		return _Insert(position, copy.data(), length);
	}
	if (!_Reserve(fLength + length))
		return *this;
	// Opens the gap before filling it: inserting "XY" at 1 in "abc" moves "bc" to offset 3, giving
	// "aXYbc".
	std::memmove(fData + position + length, fData + position, size_t(fLength - position));
	std::memcpy(fData + position, bytes, size_t(length));
	fLength += length;
	fData[fLength] = '\0';
	return *this;
}

BString& BString::_Assign(const char* bytes, int32 length)
{
	std::less_equal<const char*> notAfter;
	if (fData != NULL && length > 0 && notAfter(fData, bytes) &&
	    notAfter(bytes, fData + fCapacity)) {
		// The source lies within the buffer, so it already fits and no allocation is needed;
		// memmove allows the overlap, as when a string is set to its own tail.
		std::memmove(fData, bytes, size_t(length));
		fLength = length;
		fData[fLength] = '\0';
		return *this;
	}
	// Emptied first, so _Insert() at 0 yields just the new bytes. It also means that a refused or
	// failed insertion leaves an empty string, not the old text.
	fLength = 0;
	if (fData != NULL)
		fData[0] = '\0';
	return _Insert(0, bytes, length);
}

// A two-byte character such as 0xc3 0xa9 adds one: 0xc3 counts, while 0xa9 & 0xc0 is 0x80 and does
// not. Malformed input is not detected.
int32 BString::CountChars() const
{
	int32 count = 0;
	for (int32 i = 0; i < fLength; i++) {
		// UTF-8 continuation bytes are 10xxxxxx.
		if ((static_cast<unsigned char>(fData[i]) & 0xc0) != 0x80)
			count++;
	}
	return count;
}

// Works on fLength bytes, so embedded zero bytes count too; the product wraps modulo 2^32, as the
// algorithm expects.
uint32 BString::HashValue() const
{
	// FNV-1a over the bytes.
	uint32 hash = 2166136261u;
	for (int32 i = 0; i < fLength; i++) {
		hash ^= static_cast<unsigned char>(fData[i]);
		hash *= 16777619u;
	}
	return hash;
}

// Goes through a BString so that equal content hashes alike whichever form it comes in; NULL
// hashes as the empty string.
uint32 BString::HashValue(const char* string)
{
	return BString(string).HashValue();
}

// Assignment

BString& BString::operator=(const BString& string)
{
	return SetTo(string);
}

BString& BString::operator=(BString&& string) noexcept
{
	// Without this test a self-move would free the buffer and lose the text.
	if (&string != this) {
		std::free(fData);
		fData = string.fData;
		fLength = string.fLength;
		fCapacity = string.fCapacity;
		string.fData = NULL;
		string.fLength = 0;
		string.fCapacity = 0;
	}
	return *this;
}

BString& BString::operator=(const char* string)
{
	return SetTo(string);
}

BString& BString::operator=(char c)
{
	return SetTo(c, 1);
}

BString& BString::SetTo(const char* string)
{
	return _Assign(orEmpty(string), lengthOf(string));
}

BString& BString::SetTo(const char* string, int32 maxLength)
{
	return _Assign(orEmpty(string), lengthOf(string, maxLength));
}

BString& BString::SetTo(const BString& string)
{
	if (&string == this)
		return *this;
	return _Assign(string.String(), string.fLength);
}

BString& BString::SetTo(const BString& string, int32 maxLength)
{
	// Clipped rather than measured with strnlen(), since the source knows its length and may
	// contain zero bytes.
	return _Assign(string.String(), clip(maxLength, 0, string.fLength));
}

BString& BString::SetTo(char c, int32 count)
{
	// A count of zero or less appends nothing, so the result is then empty.
	Truncate(0);
	return Append(c, count);
}

BString& BString::Adopt(BString& from)
{
	if (&from != this)
		*this = std::move(from);
	return *this;
}

BString& BString::Adopt(BString& from, int32 maxLength)
{
	// The whole buffer moves over before the cut, so another string passed as `from` ends up empty
	// even when only part of its text is kept. Adopting from itself just truncates.
	Adopt(from);
	return Truncate(maxLength);
}

BString& BString::SetToFormat(const char* format, ...)
{
	va_list args;
	va_start(args, format);
	SetToFormatVarArgs(format, args);
	va_end(args);
	return *this;
}

BString& BString::SetToFormatVarArgs(const char* format, va_list args)
{
	// Measuring uses up a va_list, so that pass works on a copy and `args` is left for the real
	// one.
	va_list copy;
	va_copy(copy, args);
	int needed = std::vsnprintf(NULL, 0, orEmpty(format), copy);
	va_end(copy);
	// A negative result is a formatting error; a result of INT32_MAX would exceed the longest
	// length a BString takes. Either way the string becomes empty.
	if (needed < 0 || needed >= INT32_MAX)
		return Truncate(0);
	// Formatted into a separate buffer because the arguments may point into this string, as in
	// s.SetToFormat("%s!", s.String()).
	std::string buffer(size_t(needed) + 1, '\0');
	std::vsnprintf(&buffer[0], buffer.size(), orEmpty(format), args);
	return _Assign(buffer.data(), needed);
}

// Copying parts out

BString& BString::CopyInto(BString& into, int32 fromOffset, int32 length) const
{
	// The offset is clipped first, as the room left for `length` depends on it: offset 4 and
	// length 10 in "abcdef" give 2 bytes.
	fromOffset = clip(fromOffset, 0, fLength);
	length = clip(length, 0, fLength - fromOffset);
	if (&into == this) {
		BString part(String() + fromOffset, length);
		into = std::move(part);
	} else {
		into._Assign(String() + fromOffset, length);
	}
	return into;
}

// Writes no terminator; the caller provides room for the bytes and terminates them if needed.
void BString::CopyInto(char* into, int32 fromOffset, int32 length) const
{
	if (into == NULL)
		return;
	fromOffset = clip(fromOffset, 0, fLength);
	length = clip(length, 0, fLength - fromOffset);
	std::memcpy(into, String() + fromOffset, size_t(length));
}

BString& BString::MoveInto(BString& into, int32 fromOffset, int32 length)
{
	// Moving a part into the string itself keeps just that part; the removal further down would
	// cut into the new text.
	if (&into == this) {
		CopyInto(into, fromOffset, length);
		return into;
	}
	CopyInto(into, fromOffset, length);
	Remove(fromOffset, length);
	return into;
}

void BString::MoveInto(char* into, int32 fromOffset, int32 length)
{
	if (into == NULL)
		return;
	CopyInto(into, fromOffset, length);
	Remove(fromOffset, length);
}

// Appending, prepending, inserting

BString& BString::operator+=(const BString& string)
{
	return Append(string);
}

BString& BString::operator+=(const char* string)
{
	return Append(string);
}

BString& BString::operator+=(char c)
{
	return Append(c, 1);
}

// Appending a string to itself works, because _Insert() copies a source that lies in its own
// buffer.
BString& BString::Append(const BString& string)
{
	return _Insert(fLength, string.String(), string.fLength);
}

BString& BString::Append(const char* string)
{
	return _Insert(fLength, orEmpty(string), lengthOf(string));
}

BString& BString::Append(const BString& string, int32 length)
{
	return _Insert(fLength, string.String(), clip(length, 0, string.fLength));
}

BString& BString::Append(const char* string, int32 length)
{
	return _Insert(fLength, orEmpty(string), lengthOf(string, length));
}

BString& BString::Append(char c, int32 count)
{
	if (count <= 0)
		return *this;
	std::string run(size_t(count), c);
	return _Insert(fLength, run.data(), count);
}

BString& BString::Prepend(const char* string)
{
	return _Insert(0, orEmpty(string), lengthOf(string));
}

BString& BString::Prepend(const BString& string)
{
	return _Insert(0, string.String(), string.fLength);
}

BString& BString::Prepend(const char* string, int32 length)
{
	return _Insert(0, orEmpty(string), lengthOf(string, length));
}

BString& BString::Prepend(const BString& string, int32 length)
{
	return _Insert(0, string.String(), clip(length, 0, string.fLength));
}

BString& BString::Prepend(char c, int32 count)
{
	return Insert(c, count, 0);
}

// A position outside the string is clipped by _Insert(), so negative means the front and too large
// means the end.
BString& BString::Insert(const char* string, int32 position)
{
	return _Insert(position, orEmpty(string), lengthOf(string));
}

BString& BString::Insert(const char* string, int32 length, int32 position)
{
	return _Insert(position, orEmpty(string), lengthOf(string, length));
}

BString& BString::Insert(const char* string, int32 fromOffset, int32 length, int32 position)
{
	// Measured in full, because an offset is valid only up to the terminator.
	int32 total = lengthOf(string);
	fromOffset = clip(fromOffset, 0, total);
	return _Insert(position, orEmpty(string) + fromOffset, clip(length, 0, total - fromOffset));
}

BString& BString::Insert(const BString& string, int32 position)
{
	return _Insert(position, string.String(), string.fLength);
}

BString& BString::Insert(const BString& string, int32 length, int32 position)
{
	return _Insert(position, string.String(), clip(length, 0, string.fLength));
}

BString& BString::Insert(const BString& string, int32 fromOffset, int32 length, int32 position)
{
	fromOffset = clip(fromOffset, 0, string.fLength);
	return _Insert(position, string.String() + fromOffset,
	               clip(length, 0, string.fLength - fromOffset));
}

BString& BString::Insert(char c, int32 count, int32 position)
{
	if (count <= 0)
		return *this;
	std::string run(size_t(count), c);
	return _Insert(position, run.data(), count);
}

// Removing

BString& BString::Truncate(int32 newLength, bool lazy)
{
	// Clipping means this can shorten but not extend, and a negative length empties the string.
	newLength = clip(newLength, 0, fLength);
	if (fData == NULL)
		return *this;
	fLength = newLength;
	fData[fLength] = '\0';
	// A non-lazy cut also gives memory back. At length 0 the buffer goes altogether; otherwise it
	// shrinks to fit, and if realloc fails the larger one simply stays.
	if (!lazy && fCapacity > fLength) {
		if (fLength == 0) {
			std::free(fData);
			fData = NULL;
			fCapacity = 0;
		} else if (char* data = static_cast<char*>(std::realloc(fData, size_t(fLength) + 1))) {
			fData = data;
			fCapacity = fLength;
		}
	}
	return *this;
}

BString& BString::Remove(int32 fromOffset, int32 length)
{
	// The part of the range before the start is dropped: Remove(-2, 5) becomes offset 0 and length
	// 3.
	if (fromOffset < 0) {
		length += fromOffset;
		fromOffset = 0;
	}
	if (fromOffset >= fLength || length <= 0)
		return *this;
	length = std::min(length, fLength - fromOffset);
	std::memmove(fData + fromOffset, fData + fromOffset + length,
	             size_t(fLength - fromOffset - length));
	fLength -= length;
	fData[fLength] = '\0';
	return *this;
}

BString& BString::RemoveFirst(const BString& string)
{
	// An empty pattern is reported as not found, so it removes nothing.
	int32 position = _Find(string.String(), string.fLength, 0, false);
	return position >= 0 ? Remove(position, string.fLength) : *this;
}

BString& BString::RemoveLast(const BString& string)
{
	int32 position = _FindBefore(string.String(), string.fLength, fLength, false);
	return position >= 0 ? Remove(position, string.fLength) : *this;
}

// One pass over the old text: a match formed by joining the remains is not removed, so taking "ab"
// out of "aabb" leaves "ab".
BString& BString::RemoveAll(const BString& string)
{
	BString pattern(string);
	return _Replace(pattern.String(), "", INT32_MAX, 0, false);
}

BString& BString::RemoveFirst(const char* string)
{
	return RemoveFirst(BString(string));
}

BString& BString::RemoveLast(const char* string)
{
	return RemoveLast(BString(string));
}

BString& BString::RemoveAll(const char* string)
{
	return RemoveAll(BString(string));
}

BString& BString::RemoveSet(const char* setOfCharsToRemove)
{
	// Compacts in place: `kept` does not overtake `i`, so a byte is read before its slot is
	// overwritten. "a-b-c" without "-" ends with `kept` at 3, and Truncate() cuts off the remains.
	int32 kept = 0;
	for (int32 i = 0; i < fLength; i++) {
		if (!inSet(setOfCharsToRemove, fData[i]))
			fData[kept++] = fData[i];
	}
	return Truncate(kept);
}

// Comparing

bool BString::operator<(const BString& string) const
{
	return Compare(string) < 0;
}

bool BString::operator<=(const BString& string) const
{
	return Compare(string) <= 0;
}

bool BString::operator==(const BString& string) const
{
	// Different lengths settle it without looking at the bytes.
	return fLength == string.fLength && Compare(string) == 0;
}

bool BString::operator>=(const BString& string) const
{
	return Compare(string) >= 0;
}

bool BString::operator>(const BString& string) const
{
	return Compare(string) > 0;
}

bool BString::operator!=(const BString& string) const
{
	return !(*this == string);
}

bool BString::operator<(const char* string) const
{
	return Compare(string) < 0;
}

bool BString::operator<=(const char* string) const
{
	return Compare(string) <= 0;
}

bool BString::operator==(const char* string) const
{
	return Compare(string) == 0;
}

bool BString::operator>=(const char* string) const
{
	return Compare(string) >= 0;
}

bool BString::operator>(const char* string) const
{
	return Compare(string) > 0;
}

bool BString::operator!=(const char* string) const
{
	return Compare(string) != 0;
}

int BString::Compare(const BString& string) const
{
	return compareBytes(String(), fLength, string.String(), string.fLength, false);
}

// NULL compares as an empty string. The argument ends at its first zero byte, while this string is
// compared over its full length.
int BString::Compare(const char* string) const
{
	return compareBytes(String(), fLength, orEmpty(string), lengthOf(string), false);
}

int BString::Compare(const BString& string, int32 length) const
{
	// The limit caps both sides, so "abc" and "abd" are equal for a length of 2. Zero or less
	// compares nothing and gives 0.
	length = std::max(length, int32(0));
	return compareBytes(String(), std::min(fLength, length), string.String(),
	                    std::min(string.fLength, length), false);
}

int BString::Compare(const char* string, int32 length) const
{
	length = std::max(length, int32(0));
	return compareBytes(String(), std::min(fLength, length), orEmpty(string),
	                    lengthOf(string, length), false);
}

// Folds ASCII letters and nothing else, so accented letters in UTF-8 still differ by case.
int BString::ICompare(const BString& string) const
{
	return compareBytes(String(), fLength, string.String(), string.fLength, true);
}

int BString::ICompare(const char* string) const
{
	return compareBytes(String(), fLength, orEmpty(string), lengthOf(string), true);
}

int BString::ICompare(const BString& string, int32 length) const
{
	length = std::max(length, int32(0));
	return compareBytes(String(), std::min(fLength, length), string.String(),
	                    std::min(string.fLength, length), true);
}

int BString::ICompare(const char* string, int32 length) const
{
	length = std::max(length, int32(0));
	return compareBytes(String(), std::min(fLength, length), orEmpty(string),
	                    lengthOf(string, length), true);
}

// Searching

int32 BString::_Find(const char* string, int32 length, int32 fromOffset, bool ignoreCase) const
{
	fromOffset = std::max(fromOffset, int32(0));
	// An empty pattern is never found, and one longer than the rest of the text is turned away
	// here, which also covers a string with no buffer.
	if (length <= 0 || fromOffset > fLength - length)
		return B_ERROR;
	for (int32 i = fromOffset; i <= fLength - length; i++) {
		if (matchesAt(fData + i, string, length, ignoreCase))
			return i;
	}
	return B_ERROR;
}

int32 BString::_FindBefore(const char* string, int32 length, int32 beforeOffset,
                           bool ignoreCase) const
{
	if (length <= 0 || length > fLength || beforeOffset < 0)
		return B_ERROR;
	// `beforeOffset` bounds where a match may start, not where it ends: in "abcabc", looking for
	// "abc" from 4 starts at min(4, 3) = 3 and finds it there, while from 2 it goes down to 0.
	for (int32 i = std::min(beforeOffset, fLength - length); i >= 0; i--) {
		if (matchesAt(fData + i, string, length, ignoreCase))
			return i;
	}
	return B_ERROR;
}

int32 BString::FindFirst(const BString& string) const
{
	return _Find(string.String(), string.fLength, 0, false);
}

int32 BString::FindFirst(const char* string) const
{
	return _Find(orEmpty(string), lengthOf(string), 0, false);
}

int32 BString::FindFirst(const BString& string, int32 fromOffset) const
{
	return _Find(string.String(), string.fLength, fromOffset, false);
}

int32 BString::FindFirst(const char* string, int32 fromOffset) const
{
	return _Find(orEmpty(string), lengthOf(string), fromOffset, false);
}

int32 BString::FindFirst(char c) const
{
	// The address of a lone char is enough, since the search goes by length and needs no
	// terminator.
	return _Find(&c, 1, 0, false);
}

int32 BString::FindFirst(char c, int32 fromOffset) const
{
	return _Find(&c, 1, fromOffset, false);
}

int32 BString::FindLast(const BString& string) const
{
	// fLength lies past the last possible start; _FindBefore() lowers it to the last place where
	// the pattern fits.
	return _FindBefore(string.String(), string.fLength, fLength, false);
}

int32 BString::FindLast(const char* string) const
{
	return _FindBefore(orEmpty(string), lengthOf(string), fLength, false);
}

int32 BString::FindLast(const BString& string, int32 beforeOffset) const
{
	return _FindBefore(string.String(), string.fLength, beforeOffset, false);
}

int32 BString::FindLast(const char* string, int32 beforeOffset) const
{
	return _FindBefore(orEmpty(string), lengthOf(string), beforeOffset, false);
}

int32 BString::FindLast(char c) const
{
	return _FindBefore(&c, 1, fLength, false);
}

int32 BString::FindLast(char c, int32 beforeOffset) const
{
	return _FindBefore(&c, 1, beforeOffset, false);
}

int32 BString::IFindFirst(const BString& string) const
{
	return _Find(string.String(), string.fLength, 0, true);
}

int32 BString::IFindFirst(const char* string) const
{
	return _Find(orEmpty(string), lengthOf(string), 0, true);
}

int32 BString::IFindFirst(const BString& string, int32 fromOffset) const
{
	return _Find(string.String(), string.fLength, fromOffset, true);
}

int32 BString::IFindFirst(const char* string, int32 fromOffset) const
{
	return _Find(orEmpty(string), lengthOf(string), fromOffset, true);
}

int32 BString::IFindLast(const BString& string) const
{
	return _FindBefore(string.String(), string.fLength, fLength, true);
}

int32 BString::IFindLast(const char* string) const
{
	return _FindBefore(orEmpty(string), lengthOf(string), fLength, true);
}

int32 BString::IFindLast(const BString& string, int32 beforeOffset) const
{
	return _FindBefore(string.String(), string.fLength, beforeOffset, true);
}

int32 BString::IFindLast(const char* string, int32 beforeOffset) const
{
	return _FindBefore(orEmpty(string), lengthOf(string), beforeOffset, true);
}

// Replacing

BString& BString::_ReplaceChar(char replaceThis, char withThis, int32 maxCount, int32 fromOffset,
                               bool ignoreCase, bool last)
{
	// Case is ignored for matching alone; `withThis` is stored as given.
	auto matches = [&](char c) {
		return ignoreCase ? lower(c) == lower(replaceThis) : c == replaceThis;
	};
	// The search for the last match takes neither `fromOffset` nor `maxCount` into account and
	// changes one byte at most.
	if (last) {
		for (int32 i = fLength - 1; i >= 0; i--) {
			if (matches(fData[i])) {
				fData[i] = withThis;
				break;
			}
		}
		return *this;
	}
	for (int32 i = std::max(fromOffset, int32(0)); i < fLength && maxCount > 0; i++) {
		if (matches(fData[i])) {
			fData[i] = withThis;
			maxCount--;
		}
	}
	return *this;
}

BString& BString::_Replace(const char* replaceThis, const char* withThis, int32 maxCount,
                           int32 fromOffset, bool ignoreCase)
{
	int32 patternLength = lengthOf(replaceThis);
	int32 position = _Find(orEmpty(replaceThis), patternLength, fromOffset, ignoreCase);
	// With no match nothing is copied; an empty or NULL pattern ends here as well.
	if (position < 0 || maxCount <= 0)
		return *this;

	// Built anew, so the cost is linear however many matches there are.
	std::string pattern(orEmpty(replaceThis), size_t(patternLength));
	std::string replacement(orEmpty(withThis));
	std::string result(fData, size_t(position));
	int32 copied = position;
	// The search runs over the old text from just past each match, so replacements are not
	// searched again. In "a-b-c" with "-" to "+-", the result starts as "a", then takes "+-", "b"
	// and "+-"; no match is left, and the tail "c" gives "a+-b+-c".
	while (position >= 0 && maxCount > 0) {
		result.append(fData + copied, size_t(position - copied));
		result += replacement;
		copied = position + patternLength;
		maxCount--;
		position = _Find(pattern.data(), patternLength, copied, ignoreCase);
	}
	result.append(fData + copied, size_t(fLength - copied));
	// A result too long for an int32 length is dropped and the string stays unchanged.
	if (result.size() >= size_t(INT32_MAX))
		return *this;
	return _Assign(result.data(), int32(result.size()));
}

BString& BString::_ReplaceLast(const char* replaceThis, const char* withThis, bool ignoreCase)
{
	int32 patternLength = lengthOf(replaceThis);
	int32 position = _FindBefore(orEmpty(replaceThis), patternLength, fLength, ignoreCase);
	if (position < 0)
		return *this;
	// Copied before Remove() shifts the buffer, as `withThis` may point into this string.
	std::string replacement(orEmpty(withThis));
	Remove(position, patternLength);
	return _Insert(position, replacement.data(), int32(replacement.size()));
}

BString& BString::ReplaceFirst(char replaceThis, char withThis)
{
	return _ReplaceChar(replaceThis, withThis, 1, 0, false, false);
}

BString& BString::ReplaceLast(char replaceThis, char withThis)
{
	return _ReplaceChar(replaceThis, withThis, 1, 0, false, true);
}

BString& BString::ReplaceAll(char replaceThis, char withThis, int32 fromOffset)
{
	// INT32_MAX stands for no limit, since a string cannot hold more bytes than that.
	return _ReplaceChar(replaceThis, withThis, INT32_MAX, fromOffset, false, false);
}

BString& BString::Replace(char replaceThis, char withThis, int32 maxReplaceCount, int32 fromOffset)
{
	return _ReplaceChar(replaceThis, withThis, maxReplaceCount, fromOffset, false, false);
}

BString& BString::ReplaceFirst(const char* replaceThis, const char* withThis)
{
	return _Replace(replaceThis, withThis, 1, 0, false);
}

BString& BString::ReplaceLast(const char* replaceThis, const char* withThis)
{
	return _ReplaceLast(replaceThis, withThis, false);
}

BString& BString::ReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset)
{
	return _Replace(replaceThis, withThis, INT32_MAX, fromOffset, false);
}

BString& BString::Replace(const char* replaceThis, const char* withThis, int32 maxReplaceCount,
                          int32 fromOffset)
{
	return _Replace(replaceThis, withThis, maxReplaceCount, fromOffset, false);
}

BString& BString::IReplaceFirst(char replaceThis, char withThis)
{
	return _ReplaceChar(replaceThis, withThis, 1, 0, true, false);
}

BString& BString::IReplaceLast(char replaceThis, char withThis)
{
	return _ReplaceChar(replaceThis, withThis, 1, 0, true, true);
}

BString& BString::IReplaceAll(char replaceThis, char withThis, int32 fromOffset)
{
	return _ReplaceChar(replaceThis, withThis, INT32_MAX, fromOffset, true, false);
}

BString& BString::IReplace(char replaceThis, char withThis, int32 maxReplaceCount, int32 fromOffset)
{
	return _ReplaceChar(replaceThis, withThis, maxReplaceCount, fromOffset, true, false);
}

BString& BString::IReplaceFirst(const char* replaceThis, const char* withThis)
{
	return _Replace(replaceThis, withThis, 1, 0, true);
}

BString& BString::IReplaceLast(const char* replaceThis, const char* withThis)
{
	return _ReplaceLast(replaceThis, withThis, true);
}

BString& BString::IReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset)
{
	return _Replace(replaceThis, withThis, INT32_MAX, fromOffset, true);
}

BString& BString::IReplace(const char* replaceThis, const char* withThis, int32 maxReplaceCount,
                           int32 fromOffset)
{
	return _Replace(replaceThis, withThis, maxReplaceCount, fromOffset, true);
}

BString& BString::ReplaceSet(const char* setOfChars, char with)
{
	for (int32 i = 0; i < fLength; i++) {
		if (inSet(setOfChars, fData[i]))
			fData[i] = with;
	}
	return *this;
}

// Each matching byte is replaced on its own, so runs are not merged: with a comma and a space in
// the set and "-" as replacement, "a, b" becomes "a--b".
BString& BString::ReplaceSet(const char* setOfChars, const char* with)
{
	std::string replacement(orEmpty(with));
	std::string result;
	for (int32 i = 0; i < fLength; i++) {
		if (inSet(setOfChars, fData[i]))
			result += replacement;
		else
			result += fData[i];
	}
	if (result.size() >= size_t(INT32_MAX))
		return *this;
	return _Assign(result.data(), int32(result.size()));
}

// Bytes

char BString::operator[](int32 index) const
{
	return ByteAt(index);
}

// For an index in range, the reference points into the buffer and lasts until an operation
// reallocates or frees it. Writing through it leaves the length alone, even when the byte written
// is '\0'.
char& BString::operator[](int32 index)
{
	if (index >= 0 && index < fLength)
		return fData[index];
	// Out of range: a scratch byte, so a stray write harms nothing.
	static thread_local char sScratch;
	// Cleared on each such access, so an earlier stray write is not read back.
	sScratch = '\0';
	return sScratch;
}

char BString::ByteAt(int32 index) const
{
	return index >= 0 && index < fLength ? fData[index] : '\0';
}

// Gives direct access to at least `maxLength` writable bytes plus one for a terminator, with the
// present text still in place. Call UnlockBuffer() after writing, as the length is not updated
// until then, and make no other changes in between, since they may move the buffer.
char* BString::LockBuffer(int32 maxLength)
{
	if (!_Reserve(std::max(maxLength, fLength)))
		return NULL;
	return fData;
}

BString& BString::UnlockBuffer(int32 length)
{
	if (fData == NULL)
		return *this;
	// A negative length asks for it to be measured, up to the capacity in case no terminator was
	// written.
	if (length < 0)
		length = int32(strnlen(fData, size_t(fCapacity)));
	// Capping at the capacity keeps the terminator within the extra byte that _Reserve()
	// allocates.
	fLength = std::min(length, fCapacity);
	fData[fLength] = '\0';
	return *this;
}

// Case

BString& BString::ToLower()
{
	// Bytes of multi-byte UTF-8 sequences fall outside A to Z and stay as they are.
	for (int32 i = 0; i < fLength; i++)
		fData[i] = lower(fData[i]);
	return *this;
}

BString& BString::ToUpper()
{
	for (int32 i = 0; i < fLength; i++)
		fData[i] = upper(fData[i]);
	return *this;
}

BString& BString::Capitalize()
{
	// Lowercased first, so that the first byte alone can end up as a capital: "hELLO" becomes
	// "Hello".
	ToLower();
	if (fLength > 0)
		fData[0] = upper(fData[0]);
	return *this;
}

BString& BString::CapitalizeEachWord()
{
	// A word is a run of ASCII letters; anything else, digits included, ends it, so "ab2cd"
	// becomes "Ab2Cd".
	bool wordStart = true;
	for (int32 i = 0; i < fLength; i++) {
		if (isLetter(fData[i])) {
			fData[i] = wordStart ? upper(fData[i]) : lower(fData[i]);
			wordStart = false;
		} else {
			wordStart = true;
		}
	}
	return *this;
}

// Escaping

BString& BString::CharacterEscape(const char* original, const char* setOfCharsToEscape,
                                  char escapeWith)
{
	SetTo(original);
	return CharacterEscape(setOfCharsToEscape, escapeWith);
}

BString& BString::CharacterEscape(const char* setOfCharsToEscape, char escapeWith)
{
	std::string result;
	for (int32 i = 0; i < fLength; i++) {
		// The escape character is itself escaped only if the set contains it; without that, text
		// that already has one may not come back the same from CharacterDeescape().
		if (inSet(setOfCharsToEscape, fData[i]))
			result += escapeWith;
		result += fData[i];
	}
	if (result.size() >= size_t(INT32_MAX))
		return *this;
	return _Assign(result.data(), int32(result.size()));
}

BString& BString::CharacterDeescape(const char* original, char escapeChar)
{
	SetTo(original);
	return CharacterDeescape(escapeChar);
}

BString& BString::CharacterDeescape(char escapeChar)
{
	// Drops the escape character and copies the next byte whatever it is, so a doubled one leaves
	// a single one. Works in place like RemoveSet(), as `kept` stays at or below `i`.
	int32 kept = 0;
	for (int32 i = 0; i < fLength; i++) {
		// A lone escape character at the end escapes nothing and stays.
		if (fData[i] == escapeChar && i + 1 < fLength)
			i++;
		fData[kept++] = fData[i];
	}
	return Truncate(kept);
}

BString& BString::Trim()
{
	// The tail is cut before the front, so `start` remains a valid offset: "  ab " has `start` 2
	// and `end` 4, Truncate() leaves "  ab" and Remove() leaves "ab". In a string of spaces alone
	// `start` reaches fLength, and all of it is removed.
	int32 start = 0;
	while (start < fLength && isSpace(fData[start]))
		start++;
	int32 end = fLength;
	while (end > start && isSpace(fData[end - 1]))
		end--;
	Truncate(end);
	return Remove(0, start);
}

// Formatted appending

BString& BString::operator<<(const char* string)
{
	return Append(string);
}

BString& BString::operator<<(const BString& string)
{
	return Append(string);
}

// Appends the byte as a character, not as a number.
BString& BString::operator<<(char c)
{
	return Append(c, 1);
}

BString& BString::operator<<(int value)
{
	// Even a 64-bit value prints to 20 characters at most, so 32 bytes are plenty, and snprintf()
	// returns the length to append.
	char buffer[32];
	return Append(buffer, std::snprintf(buffer, sizeof(buffer), "%d", value));
}

BString& BString::operator<<(unsigned int value)
{
	char buffer[32];
	return Append(buffer, std::snprintf(buffer, sizeof(buffer), "%u", value));
}

BString& BString::operator<<(long value)
{
	char buffer[32];
	return Append(buffer, std::snprintf(buffer, sizeof(buffer), "%ld", value));
}

BString& BString::operator<<(unsigned long value)
{
	char buffer[32];
	return Append(buffer, std::snprintf(buffer, sizeof(buffer), "%lu", value));
}

BString& BString::operator<<(long long value)
{
	char buffer[32];
	return Append(buffer, std::snprintf(buffer, sizeof(buffer), "%lld", value));
}

BString& BString::operator<<(unsigned long long value)
{
	char buffer[32];
	return Append(buffer, std::snprintf(buffer, sizeof(buffer), "%llu", value));
}

BString& BString::operator<<(float value)
{
	return *this << double(value);
}

BString& BString::operator<<(double value)
{
	// Large values need more room than a fixed buffer gives.
	BString formatted;
	// Two decimals, rounded: 2.5 is appended as "2.50".
	formatted.SetToFormat("%.2f", value);
	return Append(formatted);
}

// Free functions

bool operator<(const char* a, const BString& b)
{
	// The operands are swapped, so the test is mirrored: a < b holds when b compares greater than
	// a.
	return b.Compare(a) > 0;
}

bool operator<=(const char* a, const BString& b)
{
	return b.Compare(a) >= 0;
}

bool operator==(const char* a, const BString& b)
{
	return b.Compare(a) == 0;
}

bool operator>(const char* a, const BString& b)
{
	return b.Compare(a) < 0;
}

bool operator>=(const char* a, const BString& b)
{
	return b.Compare(a) <= 0;
}

bool operator!=(const char* a, const BString& b)
{
	return b.Compare(a) != 0;
}

int Compare(const BString& a, const BString& b)
{
	return a.Compare(b);
}

int ICompare(const BString& a, const BString& b)
{
	return a.ICompare(b);
}

// Both pointers must be non-null, as both are dereferenced.
int Compare(const BString* a, const BString* b)
{
	return a->Compare(*b);
}

int ICompare(const BString* a, const BString* b)
{
	return a->ICompare(*b);
}

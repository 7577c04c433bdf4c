#pragma once

// A string of bytes (UTF-8 by convention). Offsets and lengths count bytes,
// except CountChars(). A NULL `const char*` argument is taken as "".
// Offsets and lengths out of range are clipped to the string.

#include <SupportDefs.h>

#include <cstdarg>

// A growable UTF-8 string with editing, searching and formatting calls.
class BString
{
public:
	BString();
	// A copy of string.
	BString(const char* string);
	// A copy of at most maxLength bytes of string.
	BString(const char* string, int32 maxLength);
	// A copy of string.
	BString(const BString& string);
	// Takes over string's buffer.
	BString(BString&& string) noexcept;
	~BString();

	// Access
	// The bytes, NUL-terminated; "" for an empty string, never NULL.
	const char* String() const { return fData != NULL ? fData : ""; }
	// The bytes, as String().
	operator const char*() const { return String(); }
	// The length in bytes.
	int32 Length() const { return fLength; }
	// The number of UTF-8 characters.
	int32 CountChars() const;
	// True for a length of 0.
	bool IsEmpty() const { return fLength == 0; }
	// A hash of the bytes.
	uint32 HashValue() const;
	// A hash of the bytes of string, equal to BString(string).HashValue().
	static uint32 HashValue(const char* string);

	// Assignment
	// A copy of string.
	BString& operator=(const BString& string);
	// Takes over string's buffer.
	BString& operator=(BString&& string) noexcept;
	// A copy of string.
	BString& operator=(const char* string);
	// The one character c.
	BString& operator=(char c);

	// Makes the string a copy of string.
	BString& SetTo(const char* string);
	// A copy of at most maxLength bytes of string.
	BString& SetTo(const char* string, int32 maxLength);
	// Makes the string a copy of string.
	BString& SetTo(const BString& string);
	// A copy of at most maxLength bytes of string.
	BString& SetTo(const BString& string, int32 maxLength);
	// count copies of c.
	BString& SetTo(char c, int32 count);
	// Takes over `from`'s buffer; `from` is left empty.
	BString& Adopt(BString& from);
	// Takes over at most maxLength bytes of from's buffer; from is left empty.
	BString& Adopt(BString& from, int32 maxLength);
	// Replaces the string with printf-style formatted text.
	BString& SetToFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
	// As SetToFormat(), with a va_list.
	BString& SetToFormatVarArgs(const char* format, va_list args)
	    __attribute__((format(printf, 2, 0)));

	// Copying parts out. `into` for the char* forms must hold `length` bytes;
	// no terminator is written.
	BString& CopyInto(BString& into, int32 fromOffset, int32 length) const;
	// Copies length bytes from fromOffset into into, which must hold them; no terminator is
	// written.
	void CopyInto(char* into, int32 fromOffset, int32 length) const;
	// As CopyInto, then removes the part from this string.
	BString& MoveInto(BString& into, int32 fromOffset, int32 length);
	// As the CopyInto() into a buffer, then removes the part from this string.
	void MoveInto(char* into, int32 fromOffset, int32 length);

	// Appending, prepending, inserting
	BString& operator+=(const BString& string);
	// Appends string.
	BString& operator+=(const char* string);
	// Appends c.
	BString& operator+=(char c);

	// Appends string.
	BString& Append(const BString& string);
	// Appends string.
	BString& Append(const char* string);
	// Appends string (at most length bytes of it).
	BString& Append(const BString& string, int32 length);
	// Appends string (at most length bytes of it).
	BString& Append(const char* string, int32 length);
	// Appends count copies of c.
	BString& Append(char c, int32 count);

	// Puts string in front.
	BString& Prepend(const char* string);
	// Puts string in front.
	BString& Prepend(const BString& string);
	// Puts string (at most length bytes of it) in front.
	BString& Prepend(const char* string, int32 length);
	// Puts string (at most length bytes of it) in front.
	BString& Prepend(const BString& string, int32 length);
	// Puts count copies of c in front.
	BString& Prepend(char c, int32 count);

	// Inserts string at position.
	BString& Insert(const char* string, int32 position);
	// Inserts the first length bytes of string at position.
	BString& Insert(const char* string, int32 length, int32 position);
	// Inserts length bytes of string from fromOffset at position.
	BString& Insert(const char* string, int32 fromOffset, int32 length, int32 position);
	// Inserts string at position.
	BString& Insert(const BString& string, int32 position);
	// Inserts the first length bytes of string at position.
	BString& Insert(const BString& string, int32 length, int32 position);
	// Inserts length bytes of string from fromOffset at position.
	BString& Insert(const BString& string, int32 fromOffset, int32 length, int32 position);
	// Inserts count copies of c at position.
	BString& Insert(char c, int32 count, int32 position);

	// Removing
	// Cuts the string to newLength bytes.
	BString& Truncate(int32 newLength, bool lazy = true);
	// Removes length bytes from fromOffset.
	BString& Remove(int32 fromOffset, int32 length);
	// Removes the first occurrence of string.
	BString& RemoveFirst(const BString& string);
	// Removes the last occurrence of string.
	BString& RemoveLast(const BString& string);
	// Removes every occurrence of string.
	BString& RemoveAll(const BString& string);
	// Removes the first occurrence of string.
	BString& RemoveFirst(const char* string);
	// Removes the last occurrence of string.
	BString& RemoveLast(const char* string);
	// Removes every occurrence of string.
	BString& RemoveAll(const char* string);
	// Removes every byte that is in setOfCharsToRemove.
	BString& RemoveSet(const char* setOfCharsToRemove);

	// Comparing: byte-wise (ICompare: ASCII case-insensitive). The length
	// forms compare at most `length` bytes.
	bool operator<(const BString& string) const;
	// Before or equal to string, byte by byte.
	bool operator<=(const BString& string) const;
	// Equal to string, byte by byte.
	bool operator==(const BString& string) const;
	// After or equal to string, byte by byte.
	bool operator>=(const BString& string) const;
	// After string, byte by byte.
	bool operator>(const BString& string) const;
	// Not equal to string, byte by byte.
	bool operator!=(const BString& string) const;

	// Before string, byte by byte.
	bool operator<(const char* string) const;
	// Before or equal to string, byte by byte.
	bool operator<=(const char* string) const;
	// Equal to string, byte by byte.
	bool operator==(const char* string) const;
	// After or equal to string, byte by byte.
	bool operator>=(const char* string) const;
	// After string, byte by byte.
	bool operator>(const char* string) const;
	// Not equal to string, byte by byte.
	bool operator!=(const char* string) const;

	// Compares with string, byte by byte: negative, 0 or positive.
	int Compare(const BString& string) const;
	// Compares with string, byte by byte: negative, 0 or positive.
	int Compare(const char* string) const;
	// Compares with string, byte by byte, at most length bytes: negative, 0 or positive.
	int Compare(const BString& string, int32 length) const;
	// Compares with string, byte by byte, at most length bytes: negative, 0 or positive.
	int Compare(const char* string, int32 length) const;
	// Compares with string, ignoring ASCII case, byte by byte: negative, 0 or positive.
	int ICompare(const BString& string) const;
	// Compares with string, ignoring ASCII case, byte by byte: negative, 0 or positive.
	int ICompare(const char* string) const;
	// Compares with string, ignoring ASCII case, byte by byte, at most length bytes: negative, 0 or
	// positive.
	int ICompare(const BString& string, int32 length) const;
	// Compares with string, ignoring ASCII case, byte by byte, at most length bytes: negative, 0 or
	// positive.
	int ICompare(const char* string, int32 length) const;

	// Searching: the byte offset of the match, or B_ERROR. FindLast searches
	// backwards from `beforeOffset`: a match may start there or earlier. An
	// empty pattern matches nowhere.
	int32 FindFirst(const BString& string) const;
	// The offset of the first string, or B_ERROR.
	int32 FindFirst(const char* string) const;
	// The offset of the first string, at fromOffset or later, or B_ERROR.
	int32 FindFirst(const BString& string, int32 fromOffset) const;
	// The offset of the first string, at fromOffset or later, or B_ERROR.
	int32 FindFirst(const char* string, int32 fromOffset) const;
	// The offset of the first c, or B_ERROR.
	int32 FindFirst(char c) const;
	// The offset of the first c, at fromOffset or later, or B_ERROR.
	int32 FindFirst(char c, int32 fromOffset) const;

	// The offset of the last string, or B_ERROR.
	int32 FindLast(const BString& string) const;
	// The offset of the last string, or B_ERROR.
	int32 FindLast(const char* string) const;
	// The offset of the last string, starting at beforeOffset or earlier, or B_ERROR.
	int32 FindLast(const BString& string, int32 beforeOffset) const;
	// The offset of the last string, starting at beforeOffset or earlier, or B_ERROR.
	int32 FindLast(const char* string, int32 beforeOffset) const;
	// The offset of the last c, or B_ERROR.
	int32 FindLast(char c) const;
	// The offset of the last c, starting at beforeOffset or earlier, or B_ERROR.
	int32 FindLast(char c, int32 beforeOffset) const;

	// The offset of the first string, ignoring ASCII case, or B_ERROR.
	int32 IFindFirst(const BString& string) const;
	// The offset of the first string, ignoring ASCII case, or B_ERROR.
	int32 IFindFirst(const char* string) const;
	// The offset of the first string, at fromOffset or later, ignoring ASCII case, or B_ERROR.
	int32 IFindFirst(const BString& string, int32 fromOffset) const;
	// The offset of the first string, at fromOffset or later, ignoring ASCII case, or B_ERROR.
	int32 IFindFirst(const char* string, int32 fromOffset) const;

	// The offset of the last string, ignoring ASCII case, or B_ERROR.
	int32 IFindLast(const BString& string) const;
	// The offset of the last string, ignoring ASCII case, or B_ERROR.
	int32 IFindLast(const char* string) const;
	// The offset of the last string, starting at beforeOffset or earlier, ignoring ASCII case, or
	// B_ERROR.
	int32 IFindLast(const BString& string, int32 beforeOffset) const;
	// The offset of the last string, starting at beforeOffset or earlier, ignoring ASCII case, or
	// B_ERROR.
	int32 IFindLast(const char* string, int32 beforeOffset) const;

	// Replacing
	// Replaces the first replaceThis with withThis.
	BString& ReplaceFirst(char replaceThis, char withThis);
	// Replaces the last replaceThis with withThis.
	BString& ReplaceLast(char replaceThis, char withThis);
	// Replaces every replaceThis with withThis, from fromOffset on.
	BString& ReplaceAll(char replaceThis, char withThis, int32 fromOffset = 0);
	// Replaces up to maxReplaceCount occurrences of replaceThis with withThis, from fromOffset on.
	BString& Replace(char replaceThis, char withThis, int32 maxReplaceCount, int32 fromOffset = 0);
	// Replaces the first replaceThis with withThis.
	BString& ReplaceFirst(const char* replaceThis, const char* withThis);
	// Replaces the last replaceThis with withThis.
	BString& ReplaceLast(const char* replaceThis, const char* withThis);
	// Replaces every replaceThis with withThis, from fromOffset on.
	BString& ReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset = 0);
	// Replaces up to maxReplaceCount occurrences of replaceThis with withThis.
	BString& Replace(const char* replaceThis, const char* withThis, int32 maxReplaceCount,
	                 int32 fromOffset = 0);

	// Replaces the first replaceThis with withThis, ignoring ASCII case.
	BString& IReplaceFirst(char replaceThis, char withThis);
	// Replaces the last replaceThis with withThis, ignoring ASCII case.
	BString& IReplaceLast(char replaceThis, char withThis);
	// Replaces every replaceThis with withThis, from fromOffset on, ignoring ASCII case.
	BString& IReplaceAll(char replaceThis, char withThis, int32 fromOffset = 0);
	// Replaces up to maxReplaceCount occurrences of replaceThis with withThis, from fromOffset on,
	// ignoring ASCII case.
	BString& IReplace(char replaceThis, char withThis, int32 maxReplaceCount, int32 fromOffset = 0);
	// Replaces the first replaceThis with withThis, ignoring ASCII case.
	BString& IReplaceFirst(const char* replaceThis, const char* withThis);
	// Replaces the last replaceThis with withThis, ignoring ASCII case.
	BString& IReplaceLast(const char* replaceThis, const char* withThis);
	// Replaces every replaceThis with withThis, from fromOffset on, ignoring ASCII case.
	BString& IReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset = 0);
	// Replaces up to maxReplaceCount occurrences of replaceThis with withThis, ignoring ASCII case.
	BString& IReplace(const char* replaceThis, const char* withThis, int32 maxReplaceCount,
	                  int32 fromOffset = 0);

	// Every byte of the set becomes `with` (a char, or a whole string).
	BString& ReplaceSet(const char* setOfChars, char with);
	// Every byte of setOfChars becomes the string with.
	BString& ReplaceSet(const char* setOfChars, const char* with);

	// Bytes. Out of range indexes read as 0.
	char operator[](int32 index) const;
	// The byte at index, to change it; out of range, a scratch byte that reads as 0.
	char& operator[](int32 index);
	// The byte at index, or 0 out of range.
	char ByteAt(int32 index) const;

	// Direct buffer access: LockBuffer() gives room for `maxLength` bytes plus
	// the terminator (at least the current length); UnlockBuffer() sets the
	// length, measuring up to the first NUL when given -1.
	char* LockBuffer(int32 maxLength);
	// Ends LockBuffer(): sets the length (measured up to the first NUL for -1).
	BString& UnlockBuffer(int32 length = -1);

	// Makes every ASCII letter lower case.
	BString& ToLower();
	// Makes every ASCII letter upper case.
	BString& ToUpper();
	// The first byte upper case, the rest lower case.
	BString& Capitalize();
	// The first letter of each run of letters upper case, other letters lower.
	BString& CapitalizeEachWord();

	// Escaping: puts `escapeWith` before each byte of the set. De-escaping
	// undoes it: each `escapeChar` goes and the byte after it stays as it is
	// (so an escaped escape character survives once).
	BString& CharacterEscape(const char* original, const char* setOfCharsToEscape, char escapeWith);
	// Puts escapeWith before each byte of this string that is in setOfCharsToEscape.
	BString& CharacterEscape(const char* setOfCharsToEscape, char escapeWith);
	// Makes the string original with each escapeChar removed, the byte after it kept.
	BString& CharacterDeescape(const char* original, char escapeChar);
	// Removes each escapeChar, keeping the byte after it.
	BString& CharacterDeescape(char escapeChar);

	// Removes white space at both ends.
	BString& Trim();

	// Formatted appending. Floating point values are written with two
	// decimals ("%.2f").
	BString& operator<<(const char* string);
	// Appends string.
	BString& operator<<(const BString& string);
	// Appends the character c.
	BString& operator<<(char c);
	// Appends the number, written in decimal.
	BString& operator<<(int value);
	// Appends the number, written in decimal.
	BString& operator<<(unsigned int value);
	// Appends the number, written in decimal.
	BString& operator<<(long value);
	// Appends the number, written in decimal.
	BString& operator<<(unsigned long value);
	// Appends the number, written in decimal.
	BString& operator<<(long long value);
	// Appends the number, written in decimal.
	BString& operator<<(unsigned long long value);
	// Appends the number, written in decimal with two decimals.
	BString& operator<<(float value);
	// Appends the number, written in decimal with two decimals.
	BString& operator<<(double value);

private:
	bool _Reserve(int32 capacity);
	BString& _Insert(int32 position, const char* bytes, int32 length);
	BString& _Assign(const char* bytes, int32 length);
	BString& _Replace(const char* replaceThis, const char* withThis, int32 maxCount,
	                  int32 fromOffset, bool ignoreCase);
	BString& _ReplaceLast(const char* replaceThis, const char* withThis, bool ignoreCase);
	BString& _ReplaceChar(char replaceThis, char withThis, int32 maxCount, int32 fromOffset,
	                      bool ignoreCase, bool last);
	int32 _Find(const char* string, int32 length, int32 fromOffset, bool ignoreCase) const;
	int32 _FindBefore(const char* string, int32 length, int32 beforeOffset, bool ignoreCase) const;

	char* fData;
	int32 fLength;
	int32 fCapacity;
};

// Comparisons with a C string on the left.
bool operator<(const char* a, const BString& b);
// True when a sorts before or equal to b.
bool operator<=(const char* a, const BString& b);
// True when a equals b.
bool operator==(const char* a, const BString& b);
// True when a sorts after b.
bool operator>(const char* a, const BString& b);
// True when a sorts after or equal to b.
bool operator>=(const char* a, const BString& b);
// True when a differs from b.
bool operator!=(const char* a, const BString& b);

// For sorting containers of BString or of BString*.
int Compare(const BString& a, const BString& b);
// Compares ignoring ASCII case: negative, 0 or positive.
int ICompare(const BString& a, const BString& b);
// Compares the strings pointed to.
int Compare(const BString* a, const BString* b);
// Compares the strings pointed to, ignoring ASCII case.
int ICompare(const BString* a, const BString* b);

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
	BString(const char* string);
	BString(const char* string, int32 maxLength);
	BString(const BString& string);
	BString(BString&& string) noexcept;
	~BString();

	// Access
	const char* String() const { return fData != NULL ? fData : ""; }
	operator const char*() const { return String(); }
	int32 Length() const { return fLength; }
	int32 CountChars() const;
	bool IsEmpty() const { return fLength == 0; }
	uint32 HashValue() const;
	static uint32 HashValue(const char* string);

	// Assignment
	BString& operator=(const BString& string);
	BString& operator=(BString&& string) noexcept;
	BString& operator=(const char* string);
	BString& operator=(char c);

	BString& SetTo(const char* string);
	BString& SetTo(const char* string, int32 maxLength);
	BString& SetTo(const BString& string);
	BString& SetTo(const BString& string, int32 maxLength);
	BString& SetTo(char c, int32 count);
	// Takes over `from`'s buffer; `from` is left empty.
	BString& Adopt(BString& from);
	BString& Adopt(BString& from, int32 maxLength);
	BString& SetToFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
	BString& SetToFormatVarArgs(const char* format, va_list args)
	    __attribute__((format(printf, 2, 0)));

	// Copying parts out. `into` for the char* forms must hold `length` bytes;
	// no terminator is written.
	BString& CopyInto(BString& into, int32 fromOffset, int32 length) const;
	void CopyInto(char* into, int32 fromOffset, int32 length) const;
	// As CopyInto, then removes the part from this string.
	BString& MoveInto(BString& into, int32 fromOffset, int32 length);
	void MoveInto(char* into, int32 fromOffset, int32 length);

	// Appending, prepending, inserting
	BString& operator+=(const BString& string);
	BString& operator+=(const char* string);
	BString& operator+=(char c);

	BString& Append(const BString& string);
	BString& Append(const char* string);
	BString& Append(const BString& string, int32 length);
	BString& Append(const char* string, int32 length);
	BString& Append(char c, int32 count);

	BString& Prepend(const char* string);
	BString& Prepend(const BString& string);
	BString& Prepend(const char* string, int32 length);
	BString& Prepend(const BString& string, int32 length);
	BString& Prepend(char c, int32 count);

	BString& Insert(const char* string, int32 position);
	BString& Insert(const char* string, int32 length, int32 position);
	BString& Insert(const char* string, int32 fromOffset, int32 length, int32 position);
	BString& Insert(const BString& string, int32 position);
	BString& Insert(const BString& string, int32 length, int32 position);
	BString& Insert(const BString& string, int32 fromOffset, int32 length, int32 position);
	BString& Insert(char c, int32 count, int32 position);

	// Removing
	BString& Truncate(int32 newLength, bool lazy = true);
	BString& Remove(int32 fromOffset, int32 length);
	BString& RemoveFirst(const BString& string);
	BString& RemoveLast(const BString& string);
	BString& RemoveAll(const BString& string);
	BString& RemoveFirst(const char* string);
	BString& RemoveLast(const char* string);
	BString& RemoveAll(const char* string);
	BString& RemoveSet(const char* setOfCharsToRemove);

	// Comparing: byte-wise (ICompare: ASCII case-insensitive). The length
	// forms compare at most `length` bytes.
	bool operator<(const BString& string) const;
	bool operator<=(const BString& string) const;
	bool operator==(const BString& string) const;
	bool operator>=(const BString& string) const;
	bool operator>(const BString& string) const;
	bool operator!=(const BString& string) const;

	bool operator<(const char* string) const;
	bool operator<=(const char* string) const;
	bool operator==(const char* string) const;
	bool operator>=(const char* string) const;
	bool operator>(const char* string) const;
	bool operator!=(const char* string) const;

	int Compare(const BString& string) const;
	int Compare(const char* string) const;
	int Compare(const BString& string, int32 length) const;
	int Compare(const char* string, int32 length) const;
	int ICompare(const BString& string) const;
	int ICompare(const char* string) const;
	int ICompare(const BString& string, int32 length) const;
	int ICompare(const char* string, int32 length) const;

	// Searching: the byte offset of the match, or B_ERROR. FindLast searches
	// backwards from `beforeOffset`: a match may start there or earlier. An
	// empty pattern matches nowhere.
	int32 FindFirst(const BString& string) const;
	int32 FindFirst(const char* string) const;
	int32 FindFirst(const BString& string, int32 fromOffset) const;
	int32 FindFirst(const char* string, int32 fromOffset) const;
	int32 FindFirst(char c) const;
	int32 FindFirst(char c, int32 fromOffset) const;

	int32 FindLast(const BString& string) const;
	int32 FindLast(const char* string) const;
	int32 FindLast(const BString& string, int32 beforeOffset) const;
	int32 FindLast(const char* string, int32 beforeOffset) const;
	int32 FindLast(char c) const;
	int32 FindLast(char c, int32 beforeOffset) const;

	int32 IFindFirst(const BString& string) const;
	int32 IFindFirst(const char* string) const;
	int32 IFindFirst(const BString& string, int32 fromOffset) const;
	int32 IFindFirst(const char* string, int32 fromOffset) const;

	int32 IFindLast(const BString& string) const;
	int32 IFindLast(const char* string) const;
	int32 IFindLast(const BString& string, int32 beforeOffset) const;
	int32 IFindLast(const char* string, int32 beforeOffset) const;

	// Replacing
	BString& ReplaceFirst(char replaceThis, char withThis);
	BString& ReplaceLast(char replaceThis, char withThis);
	BString& ReplaceAll(char replaceThis, char withThis, int32 fromOffset = 0);
	BString& Replace(char replaceThis, char withThis, int32 maxReplaceCount, int32 fromOffset = 0);
	BString& ReplaceFirst(const char* replaceThis, const char* withThis);
	BString& ReplaceLast(const char* replaceThis, const char* withThis);
	BString& ReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset = 0);
	BString& Replace(const char* replaceThis, const char* withThis, int32 maxReplaceCount,
	                 int32 fromOffset = 0);

	BString& IReplaceFirst(char replaceThis, char withThis);
	BString& IReplaceLast(char replaceThis, char withThis);
	BString& IReplaceAll(char replaceThis, char withThis, int32 fromOffset = 0);
	BString& IReplace(char replaceThis, char withThis, int32 maxReplaceCount, int32 fromOffset = 0);
	BString& IReplaceFirst(const char* replaceThis, const char* withThis);
	BString& IReplaceLast(const char* replaceThis, const char* withThis);
	BString& IReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset = 0);
	BString& IReplace(const char* replaceThis, const char* withThis, int32 maxReplaceCount,
	                  int32 fromOffset = 0);

	// Every byte of the set becomes `with` (a char, or a whole string).
	BString& ReplaceSet(const char* setOfChars, char with);
	BString& ReplaceSet(const char* setOfChars, const char* with);

	// Bytes. Out of range indexes read as 0.
	char operator[](int32 index) const;
	char& operator[](int32 index);
	char ByteAt(int32 index) const;

	// Direct buffer access: LockBuffer() gives room for `maxLength` bytes plus
	// the terminator (at least the current length); UnlockBuffer() sets the
	// length, measuring up to the first NUL when given -1.
	char* LockBuffer(int32 maxLength);
	BString& UnlockBuffer(int32 length = -1);

	// Case (ASCII letters only)
	BString& ToLower();
	BString& ToUpper();
	// The first byte upper case, the rest lower case.
	BString& Capitalize();
	// The first letter of each run of letters upper case, other letters lower.
	BString& CapitalizeEachWord();

	// Escaping: puts `escapeWith` before each byte of the set. De-escaping
	// undoes it: each `escapeChar` goes and the byte after it stays as it is
	// (so an escaped escape character survives once).
	BString& CharacterEscape(const char* original, const char* setOfCharsToEscape, char escapeWith);
	BString& CharacterEscape(const char* setOfCharsToEscape, char escapeWith);
	BString& CharacterDeescape(const char* original, char escapeChar);
	BString& CharacterDeescape(char escapeChar);

	// Removes white space at both ends.
	BString& Trim();

	// Formatted appending. Floating point values are written with two
	// decimals ("%.2f").
	BString& operator<<(const char* string);
	BString& operator<<(const BString& string);
	BString& operator<<(char c);
	BString& operator<<(int value);
	BString& operator<<(unsigned int value);
	BString& operator<<(long value);
	BString& operator<<(unsigned long value);
	BString& operator<<(long long value);
	BString& operator<<(unsigned long long value);
	BString& operator<<(float value);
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
bool operator<=(const char* a, const BString& b);
bool operator==(const char* a, const BString& b);
bool operator>(const char* a, const BString& b);
bool operator>=(const char* a, const BString& b);
bool operator!=(const char* a, const BString& b);

// For sorting containers of BString or of BString*.
int Compare(const BString& a, const BString& b);
int ICompare(const BString& a, const BString& b);
int Compare(const BString* a, const BString* b);
int ICompare(const BString* a, const BString* b);

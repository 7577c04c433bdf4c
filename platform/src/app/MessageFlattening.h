#pragma once

// Internal: the checks that the flattening code shares with BMessage's add
// and replace calls, so that a message only ever holds values that flatten
// and unflatten again. Not part of the public API.

#include <SupportDefs.h>

class BMessage;

namespace BPrivate {

// Messages nest at most this deep below the outermost one; deeper input is
// refused so that hostile bytes cannot exhaust the stack.
const int32 kMaxMessageNesting = 64;

// Checks one value of a field of `type`: exact sizes of the built-in types,
// a string's closing NUL, a nested message's whole structure. `depth` is the
// nesting level the value would have (1 for a field of the outermost message).
// For a message, `levels` (if given) is set to the levels nested below it.
status_t CheckFieldValue(type_code type, const void* data, size_t size, int32 depth,
                         int32* levels = NULL);

struct MessageCodec
{
	// The typed adds: a value of its type's exact size (a string with its
	// NUL), so it needs no check.
	static status_t AddValue(BMessage* target, const char* name, type_code type, const void* data,
	                         size_t size, bool fixedSize);
	// AddMessage: flattens `message` straight into a new value of the field.
	static status_t AddFlattened(BMessage* target, const char* name, const BMessage* message);
	// FindMessage: reads a nested message that a message holds, so was
	// checked when it came in. `nestingBound` bounds its own nesting;
	// `mayOverlap` when that message is `target` itself.
	static status_t UnflattenTrusted(BMessage* target, const char* data, size_t size,
	                                 int32 nestingBound, bool mayOverlap);
};

} // namespace BPrivate

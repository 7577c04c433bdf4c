/*
 * Builds and walks the stack of specifiers in a scripting message. Each specifier is itself a
 * message, stored as one more item of a single field, and fCurrentSpecifier says which one is to
 * be resolved next. The AddSpecifier variants for the common forms build such a message and pass
 * it to the last one, which stores it. Popping moves the index down and leaves the field as it is.
 */
#include <Message.h>

#include <Errors.h>

#include <cstring>

static const char* const kSpecifiersField = "specifiers";

status_t BMessage::AddSpecifier(const char* property)
{
	if (property == NULL)
		return B_BAD_VALUE;
	BMessage specifier(B_DIRECT_SPECIFIER);
	specifier.AddString("property", property);
	return AddSpecifier(&specifier);
}

status_t BMessage::AddSpecifier(const char* property, int32 index)
{
	if (property == NULL || index < 0)
		return B_BAD_VALUE;
	BMessage specifier(B_INDEX_SPECIFIER);
	specifier.AddString("property", property);
	specifier.AddInt32("index", index);
	return AddSpecifier(&specifier);
}

status_t BMessage::AddSpecifier(const char* property, int32 index, int32 range)
{
	if (property == NULL || index < 0 || range < 0)
		return B_BAD_VALUE;
	BMessage specifier(B_RANGE_SPECIFIER);
	specifier.AddString("property", property);
	specifier.AddInt32("index", index);
	specifier.AddInt32("range", range);
	return AddSpecifier(&specifier);
}

status_t BMessage::AddSpecifier(const char* property, const char* name)
{
	if (property == NULL || name == NULL)
		return B_BAD_VALUE;
	BMessage specifier(B_NAME_SPECIFIER);
	specifier.AddString("property", property);
	specifier.AddString("name", name);
	return AddSpecifier(&specifier);
}

status_t BMessage::AddSpecifier(const BMessage* specifier)
{
	if (specifier == NULL)
		return B_BAD_VALUE;
	status_t status = AddMessage(kSpecifiersField, specifier);
	if (status != B_OK)
		return status;
	type_code type;
	int32 count = 0;
	// The specifier added last becomes the current one: after the third, count is 3 and the index
	// 2.
	GetInfo(kSpecifiersField, &type, &count);
	fCurrentSpecifier = count - 1;
	return B_OK;
}

status_t BMessage::SetCurrentSpecifier(int32 index)
{
	type_code type;
	int32 count = 0;
	if (GetInfo(kSpecifiersField, &type, &count) != B_OK || type != B_MESSAGE_TYPE)
		return B_BAD_INDEX;
	if (index < 0 || index >= count)
		return B_BAD_INDEX;
	fCurrentSpecifier = index;
	return B_OK;
}

status_t BMessage::GetCurrentSpecifier(int32* index, BMessage* specifier, int32* what,
                                       const char** property) const
{
	int32 current = -1;
	type_code type;
	int32 count = 0;
	if (GetInfo(kSpecifiersField, &type, &count) == B_OK && type == B_MESSAGE_TYPE) {
		// With no index set, the last specifier is current. An index beyond the field's items
		// counts as none.
		current = fCurrentSpecifier == kSpecifierUnset ? count - 1 : fCurrentSpecifier;
		if (current >= count)
			current = -1;
	}
	// Written even when the call fails, in which case the caller gets -1.
	if (index != NULL)
		*index = current;
	if (current < 0)
		return B_BAD_SCRIPT_SYNTAX;
	if (specifier == NULL && what == NULL && property == NULL)
		return B_OK;

	// The property string handed out belongs to the message it was found in. When the caller
	// passes no specifier of its own, this per-thread message keeps the string alive after the
	// return, until a later call on the same thread reuses it.
	thread_local BMessage scratch;
	BMessage* into = specifier != NULL ? specifier : &scratch;
	status_t status = FindMessage(kSpecifiersField, current, into);
	if (status != B_OK)
		return B_BAD_SCRIPT_SYNTAX;
	if (what != NULL)
		*what = int32(into->what);
	if (property != NULL) {
		if (into->FindString("property", property) != B_OK)
			return B_BAD_SCRIPT_SYNTAX;
	}
	return B_OK;
}

bool BMessage::HasSpecifiers() const
{
	return HasMessage(kSpecifiersField);
}

status_t BMessage::PopSpecifier()
{
	int32 current;
	// Only a delivered message can be popped, and only while it has a current specifier.
	if (!WasDelivered() || GetCurrentSpecifier(&current) != B_OK)
		return B_BAD_VALUE;
	fCurrentSpecifier = current - 1;
	return B_OK;
}

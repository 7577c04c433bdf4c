#pragma once

// Archiving objects into messages and bringing them back.
//
// BArchivable::Archive() writes the "class" field: the name of the object's
// class, then of each base class that is itself archivable, most-derived
// first; names are fully qualified ("app::Item"), anonymous namespaces left
// out. instantiate_object() tries those names in order and calls the
// instantiation function of the first one registered. Classes register with
// B_REGISTER_ARCHIVABLE(ClassName) at namespace scope in one source file,
// naming the class as it is archived.

#include <OS.h>
#include <SupportDefs.h>

class BMessage;

// An object that can be saved into a message (Archive()) and rebuilt from it by class name
// (instantiate_object()).
class BArchivable
{
public:
	BArchivable();
	// Rebuilds the object's base from an archive.
	BArchivable(BMessage* from);
	virtual ~BArchivable();

	// Adds the object's state to into, with "class"; deep also archives what it owns.
	virtual status_t Archive(BMessage* into, bool deep = true) const;
	// Archivable classes have one of these: a new object from an archive of that class, or NULL.
	static BArchivable* Instantiate(BMessage* from);

	// Reserved for extensions.
	virtual status_t Perform(perform_code d, void* arg);
};

typedef BArchivable* (*instantiation_func)(BMessage* from);

// NULL, with errno set, when the archive has no "class" (B_BAD_VALUE), when
// none of its classes is registered (B_NAME_NOT_FOUND) or when the
// instantiation function refuses the archive.
BArchivable* instantiate_object(BMessage* from, image_id* id);
// A new object of the class named in the archive's "class", rebuilt by that class's Instantiate();
// NULL when no such class is known.
BArchivable* instantiate_object(BMessage* from);

// True if `className` is one of the archive's "class" names. Otherwise false
// with errno set to B_MISMATCHED_VALUES (B_BAD_VALUE for a NULL argument).
bool validate_instantiation(BMessage* from, const char* className);

// NULL if the class is not registered. Add-on signatures are not searched.
instantiation_func find_instantiation_func(const char* className, const char* signature);
// The Instantiate() function registered for className, or NULL.
instantiation_func find_instantiation_func(const char* className);
// The Instantiate() function for the class named in archive, or NULL.
instantiation_func find_instantiation_func(BMessage* archive);

// Process-wide and thread-safe. A second registration of a name replaces
// the first. B_BAD_VALUE for a NULL or empty name or a NULL function.
status_t register_instantiation_func(const char* className, instantiation_func func);

#define B_ARCHIVABLE_CONCAT_(a, b) a##b
#define B_ARCHIVABLE_CONCAT(a, b) B_ARCHIVABLE_CONCAT_(a, b)
#define B_REGISTER_ARCHIVABLE(ClassName)                                                           \
	static const status_t B_ARCHIVABLE_CONCAT(sArchivableRegistration_, __LINE__)                  \
	    __attribute__((unused)) = register_instantiation_func(#ClassName, &ClassName::Instantiate)

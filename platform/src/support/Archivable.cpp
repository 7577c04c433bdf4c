#include <Archivable.h>

#include <Message.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <mutex>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace {

const char* const kClassField = "class";

std::mutex sRegistryLock;

std::unordered_map<std::string, instantiation_func>& registry()
{
	// Never destroyed: registrations run from static initialisers of any
	// library, and lookups may come during exit.
	static auto* sRegistry = new std::unordered_map<std::string, instantiation_func>;
	return *sRegistry;
}

std::string demangle(const std::type_info& type)
{
	int status = 0;
	char* name = abi::__cxa_demangle(type.name(), NULL, NULL, &status);
	std::string result = status == 0 && name != NULL ? name : type.name();
	std::free(name);
	// An anonymous namespace cannot be written in a registration, so it is
	// not part of the archived name.
	const std::string anonymous = "(anonymous namespace)::";
	for (size_t at; (at = result.find(anonymous)) != std::string::npos;)
		result.erase(at, anonymous.size());
	return result;
}

// Appends `type` and those of its bases that derive from BArchivable,
// depth first, the class before its bases. Returns whether `type` is or
// derives from BArchivable. Uses the Itanium C++ ABI's type information,
// which is what g++ and clang produce on Linux.
bool collectArchivableChain(const std::type_info& type, std::vector<std::string>& names)
{
	if (type == typeid(BArchivable))
		return true;

	size_t mark = names.size();
	names.push_back(demangle(type));
	bool archivable = false;
	if (auto* single = dynamic_cast<const abi::__si_class_type_info*>(&type)) {
		archivable = collectArchivableChain(*single->__base_type, names);
	} else if (auto* multiple = dynamic_cast<const abi::__vmi_class_type_info*>(&type)) {
		for (unsigned int i = 0; i < multiple->__base_count; i++) {
			const abi::__base_class_type_info& base = multiple->__base_info[i];
			if (!base.__is_public_p())
				continue;
			if (collectArchivableChain(*base.__base_type, names))
				archivable = true;
		}
	}
	if (!archivable)
		names.resize(mark);
	return archivable;
}

// The archive's class names in order; empty if it has none.
std::vector<std::string> classNames(const BMessage* archive)
{
	std::vector<std::string> names;
	const char* name;
	for (int32 i = 0; archive->FindString(kClassField, i, &name) == B_OK; i++)
		names.push_back(name);
	return names;
}

} // namespace

BArchivable::BArchivable() {}

BArchivable::BArchivable(BMessage*) {}

BArchivable::~BArchivable() {}

status_t BArchivable::Archive(BMessage* into, bool) const
{
	if (into == NULL)
		return B_BAD_VALUE;
	std::vector<std::string> names;
	collectArchivableChain(typeid(*this), names);
	if (names.empty())
		names.push_back("BArchivable");
	for (const std::string& name : names) {
		status_t status = into->AddString(kClassField, name.c_str());
		if (status != B_OK)
			return status;
	}
	return B_OK;
}

BArchivable* BArchivable::Instantiate(BMessage*)
{
	// BArchivable itself has no state worth bringing back.
	return NULL;
}

status_t BArchivable::Perform(perform_code, void*)
{
	return B_ERROR;
}

status_t register_instantiation_func(const char* className, instantiation_func func)
{
	if (className == NULL || className[0] == '\0' || func == NULL)
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> lock(sRegistryLock);
	registry()[className] = func;
	return B_OK;
}

instantiation_func find_instantiation_func(const char* className, const char*)
{
	return find_instantiation_func(className);
}

instantiation_func find_instantiation_func(const char* className)
{
	if (className == NULL)
		return NULL;
	std::lock_guard<std::mutex> lock(sRegistryLock);
	auto found = registry().find(className);
	return found != registry().end() ? found->second : NULL;
}

instantiation_func find_instantiation_func(BMessage* archive)
{
	if (archive == NULL)
		return NULL;
	for (const std::string& name : classNames(archive)) {
		if (instantiation_func func = find_instantiation_func(name.c_str()))
			return func;
	}
	return NULL;
}

BArchivable* instantiate_object(BMessage* from, image_id* id)
{
	if (id != NULL)
		*id = B_BAD_IMAGE_ID;
	if (from == NULL) {
		errno = B_BAD_VALUE;
		return NULL;
	}
	if (classNames(from).empty()) {
		errno = B_BAD_VALUE;
		return NULL;
	}
	instantiation_func func = find_instantiation_func(from);
	if (func == NULL) {
		errno = B_NAME_NOT_FOUND;
		return NULL;
	}
	// The function runs unlocked: it may archive or instantiate in turn.
	errno = 0;
	BArchivable* object = func(from);
	if (object == NULL && errno == 0)
		errno = B_BAD_VALUE;
	return object;
}

BArchivable* instantiate_object(BMessage* from)
{
	return instantiate_object(from, NULL);
}

bool validate_instantiation(BMessage* from, const char* className)
{
	if (from == NULL || className == NULL) {
		errno = B_BAD_VALUE;
		return false;
	}
	for (const std::string& name : classNames(from)) {
		if (name == className) {
			errno = B_OK;
			return true;
		}
	}
	errno = B_MISMATCHED_VALUES;
	return false;
}

/*
 * Forwards two test settings into the storage kit's globals; the first is stored inverted, so true
 * clears it.
 */
#include "StorageTesting.h"

#include "storage/StorageInternal.h"

namespace platform::testing {

void SetNoReplaceRenameFlagAvailable(bool available)
{
	BPrivate::storage::gNoReplaceFlagUnavailable = !available;
}

void SetBetweenRenameStepsHook(void (*hook)())
{
	BPrivate::storage::gBetweenRenameStepsHook = hook;
}

} // namespace platform::testing

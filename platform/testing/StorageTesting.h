#pragma once

// Test support for the storage kit: the ways a rename takes on file systems
// that this machine's may not be, and the moment a crash would land.

namespace platform::testing {

// Renames that must not replace their target behave as on a file system
// that cannot refuse by itself.
void SetNoReplaceRenameFlagAvailable(bool available);
// Called between the two steps such a rename then takes (NULL: none).
void SetBetweenRenameStepsHook(void (*hook)());

} // namespace platform::testing

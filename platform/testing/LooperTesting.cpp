#include "LooperTesting.h"

#include "app/LooperRegistry.h"

namespace platform::testing {

bool WaitForIdle(bigtime_t timeout)
{
	BPrivate::LooperRegistry& registry = BPrivate::LooperRegistry::Default();
	const bigtime_t deadline = system_time() + timeout;
	for (;;) {
		const uint64 before = registry.Activity();
		if (registry.IsIdle()) {
			// A looper may be about to post to one checked before it; a
			// second look with no activity in between rules that out.
			snooze(100);
			if (registry.IsIdle() && registry.Activity() == before)
				return true;
		}
		if (system_time() >= deadline)
			return false;
		snooze(200);
	}
}

int32 CountLoopers()
{
	return BPrivate::LooperRegistry::Default().CountLoopers();
}

int32 CountHandlers()
{
	return BPrivate::LooperRegistry::Default().CountHandlers();
}

} // namespace platform::testing

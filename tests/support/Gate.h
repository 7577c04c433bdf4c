#pragma once

// A gate for tests that hold a thread until the test lets it go: it opens
// once, and every thread waiting at it goes on.

#include <condition_variable>
#include <mutex>

class Gate
{
public:
	void Open()
	{
		std::lock_guard<std::mutex> guard(fLock);
		fOpen = true;
		fChanged.notify_all();
	}

	void Wait()
	{
		std::unique_lock<std::mutex> guard(fLock);
		fChanged.wait(guard, [&] { return fOpen; });
	}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	bool fOpen = false;
};

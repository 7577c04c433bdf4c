/*
 * Starts the counter's looper, shows one window on it, and quits the looper once the application's
 * loop has ended.
 */
#include <Application.h>

#include "Observer.h"

int main()
{
	BApplication application("application/x-vnd.lumo-observer-example");
	BMessenger counter;
	BLooper* looper = StartCounter(&counter);
	(new CounterWindow(counter))->Show();
	application.Run();
	if (looper->Lock())
		looper->Quit();
	return 0;
}

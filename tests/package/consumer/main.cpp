/*
 * Runs the counter window until its closing ends the application's loop.
 */
#include <Application.h>

#include "CounterWindow.h"

int main()
{
	BApplication application("application/x-vnd.example-counter");
	(new CounterWindow())->Show();
	application.Run();
	return 0;
}

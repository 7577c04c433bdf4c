/*
 * Runs the names window on the user's state file until the application quits.
 */
#include <Application.h>

#include "NamesWindow.h"

int main()
{
	BApplication application("application/x-vnd.lumo-listsave-example");
	(new NamesWindow(NamesPath().String()))->Show();
	application.Run();
	return 0;
}

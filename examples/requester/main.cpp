/*
 * Shows the requester window and runs until the application quits.
 */
#include <Application.h>

#include "RequesterWindow.h"

int main()
{
	BApplication application("application/x-vnd.lumo-requester-example");
	(new RequesterWindow())->Show();
	application.Run();
	return 0;
}

// translated                  English
// translated FILE             with the translations in FILE
// translated --write FILE     writes the French locale file and stops

#include <Application.h>

#include "TranslatedWindow.h"

#include <stdio.h>
#include <string.h>

int main(int argc, char** argv)
{
	if (argc == 3 && strcmp(argv[1], "--write") == 0) {
		status_t status = WriteFrenchLocale(argv[2]);
		if (status != B_OK)
			fprintf(stderr, "%s: %s\n", argv[2], strerror(status));
		return status == B_OK ? 0 : 1;
	}
	// Before any window: titles and labels are translated when made.
	if (argc == 2) {
		if (const char* problem = LumoLocale::Load(argv[1]))
			fprintf(stderr, "%s: %s\n", argv[1], problem);
	}
	BApplication application("application/x-vnd.lumo-translated-example");
	(new TranslatedWindow())->Show();
	application.Run();
	return 0;
}

#include "GalleryProportionsWindow.h"

#include "GalleryCommands.h"
#include "GalleryListItems.h"

#include <Button.h>
#include <ListView.h>
#include <String.h>
#include <StringItem.h>

#include <LumoBox.h>

GalleryProportionsWindow::GalleryProportionsWindow()
    : LumoWindow("Lumo Gallery: proportions", false, kGallerySettingsName, kProportionsWindowId),
      fList(NULL)
{
	SetRoot(_BuildContent());
}

GalleryProportionsWindow::~GalleryProportionsWindow()
{
	DeleteListItems(fList);
}

LumoBox* GalleryProportionsWindow::_BuildContent()
{
	LumoBox* root = new LumoBox();

	// The row is as wide as the widest row below, so its two boxes share
	// the width beyond their buttons one part to three.
	root->OpenHorizontalBox("Horizontal 1 : 3", 0, NULL);
	root->OpenVerticalBox("", 1, NULL);
	root->AddButton("One part", "one", NULL, 0);
	root->CloseBox();
	root->OpenVerticalBox("", 3, NULL);
	root->AddButton("Three parts", "three", NULL, 0);
	root->CloseBox();
	root->CloseBox();

	// The column of buttons makes the row tall; the boxes beside it stretch
	// to its height and share what is left over.
	root->OpenHorizontalBox("Vertical 1 : 1 : 1", 1, NULL);
	root->OpenVerticalBox("Fixed", 0, NULL);
	const char* const letters[] = {"A", "B", "C", "D", "E"};
	for (const char* letter : letters)
		root->AddButton(letter, letter, NULL, 0);
	root->CloseBox();
	root->OpenVerticalBox("Thirds", 1, NULL);
	const char* const thirds[] = {"First third", "Second third", "Last third"};
	for (const char* third : thirds) {
		root->OpenVerticalBox("", 1, NULL);
		root->AddStringView(third, NULL, NULL);
		root->CloseBox();
	}
	root->CloseBox();
	root->OpenVerticalBox("Stretching list", 2, NULL);
	fList = root->AddListView("stretching", NULL);
	for (int32 i = 1; i <= 20; i++) {
		BString row;
		row.SetToFormat("Row %d", (int)i);
		fList->AddItem(new BStringItem(row.String()));
	}
	root->CloseBox();
	root->CloseBox();

	root->OpenHorizontalBox("Titles and frames", 0, NULL);
	root->OpenVerticalBox(NULL, 0, NULL);
	root->AddStringView("No title: no frame", NULL, NULL);
	root->CloseBox();
	root->OpenVerticalBox("", 0, NULL);
	root->AddStringView("Empty title: a frame", NULL, NULL);
	root->CloseBox();
	root->OpenVerticalBox("Titled", 0, NULL);
	root->AddStringView("Title in its band", NULL, NULL);
	root->CloseBox();
	root->CloseBox();

	return root;
}

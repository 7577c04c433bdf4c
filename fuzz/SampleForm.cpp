/*
 * Builds a form with many kinds of control, frees such a form together with its list items, and
 * supplies one window shared by the whole process. The form comes back attached to no window, and
 * DeleteViewTree() is the counterpart that frees it.
 */
#include "SampleForm.h"

#include <LumoBox.h>
#include <LumoDatePups.h>
#include <LumoOptionPup.h>
#include <LumoWindow.h>

#include <Application.h>
#include <ColorControl.h>
#include <Font.h>
#include <StringItem.h>
#include <ListView.h>
#include <MenuItem.h>
#include <OutlineListView.h>
#include <PopUpMenu.h>
#include <Slider.h>
#include <TabView.h>
#include <TextView.h>

// Boxes nest like brackets: what is added goes into the innermost open box, so each Open call
// needs its CloseBox().
LumoBox* NewSampleForm()
{
	LumoBox* root = new LumoBox();
	root->OpenHorizontalBox("Texts", 1, NULL);
	root->AddTextControl("Name", "name", NULL, 0);
	root->AddStringView("Caption", "caption", NULL);
	LumoOptionPup* level = root->AddOptionPup("Level", "level", NULL, 0);
	level->AddOption("Low", 1);
	level->AddOption("High", 9);
	BPopUpMenu* theme = root->AddPopUp("Theme", "theme", NULL);
	theme->AddItem(new BMenuItem("Light", new BMessage('lght')));
	// Has no message, unlike "Light", so the menu holds both kinds of item.
	theme->AddItem(new BMenuItem("Dark", NULL));
	root->CloseBox();

	root->OpenVerticalBox(NULL, 0, NULL);
	root->AddCheckBox("Check", "check", NULL, 0);
	root->AddRadioButton("Radio", "radio", NULL, 0);
	root->AddButton("Button", "button", NULL, 'butn');
	root->AddColorControl("colour", NULL, 0);
	// Not one the state walk knows, but a control whose archive is read.
	BSlider* slider = new BSlider(BRect(0, 0, 150, 40), "slider", "Slider", NULL, 0, 100);
	slider->SetHashMarks(B_HASH_MARKS_BOTH);
	slider->SetLimitLabels("Low", "High");
	root->AddView(slider, NULL, NULL);
	LumoDatePups* date = root->AddDatePups("Date", "date", NULL, 0);
	date->SetYearsRange(2000, 30);
	root->CloseBox();

	root->OpenVerticalBox(NULL, 1, NULL);
	root->OpenVerticalBox("Page one", 0, NULL);
	root->AddTextView("notes", NULL, 0);
	root->CloseBox();
	root->OpenVerticalBox("Page two", 0, NULL);
	BListView* list = root->AddListView("list", NULL);
	for (const char* text : {"one", "two", "three"})
		list->AddItem(new BStringItem(text));
	BOutlineListView* outline = root->AddOutlineListView("outline", NULL);
	BStringItem* fruit = new BStringItem("Fruit");
	outline->AddItem(fruit);
	outline->AddUnder(new BStringItem("Pear"), fruit);
	root->AddCheckBox("Nested", "nested", NULL, 0);
	root->CloseBox();
	// Called with both pages closed and the outer box still open, so it acts on that box and "Page
	// one" and "Page two" become its tabs.
	root->ConvertToTabview();
	root->CloseBox();
	return root;
}

namespace {

// List views do not own their items, so deleting the views alone would leak them. Emptying each
// list afterwards drops the pointers to the deleted items.
void DeleteListItems(BView* view)
{
	// An outline list is also a BListView, so it has to be tested first; the plain branch would
	// miss items under collapsed rows.
	if (BOutlineListView* outline = dynamic_cast<BOutlineListView*>(view)) {
		// The full list counts every level: "Fruit" with "Pear" under it gives two items, whether
		// or not the row is expanded.
		for (int32 i = outline->FullListCountItems() - 1; i >= 0; i--)
			delete outline->FullListItemAt(i);
		outline->MakeEmpty();
	} else if (BListView* list = dynamic_cast<BListView*>(view)) {
		for (int32 i = list->CountItems() - 1; i >= 0; i--)
			delete list->ItemAt(i);
		list->MakeEmpty();
	}
	for (BView* child = view->ChildAt(0); child != NULL; child = child->NextSibling())
		DeleteListItems(child);
	// The pages of hidden tabs are no children.
	if (BTabView* tabs = dynamic_cast<BTabView*>(view)) {
		for (int32 i = 0; i < tabs->CountTabs(); i++) {
			BView* page = tabs->ViewForTab(i);
			// A page that has a parent was already reached through the child loop above; only
			// detached pages are left to visit.
			if (page != NULL && page->Parent() == NULL)
				DeleteListItems(page);
		}
	}
}

} // namespace

// Items go first, since nothing leads to them once the views are gone. Pointers into the tree are
// dead afterwards.
void DeleteViewTree(BView* view)
{
	DeleteListItems(view);
	delete view;
}

BWindow* SampleWindow()
{
	// The initialiser runs on the first call only. It makes an application object if there is
	// none, because fonts and windows need one.
	static BWindow* window = [] {
		if (be_app == NULL)
			new BApplication("application/x-vnd.lumo-fuzz");
		// The font library is set up once and kept until exit: not in the
		// middle of an input, where it would count as that input's leak.
		for (const BFont* font : {be_plain_font, be_bold_font, be_fixed_font})
			font->StringWidth("x");
		return new LumoWindow("Fuzz", true, NULL, 0);
	}();
	return window;
}

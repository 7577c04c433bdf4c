// One window holding one of every standard control, each at its preferred
// size: every control must draw something inside its own frame, and the
// window must capture to a PNG that reads back unchanged. Set
// LUMO_ALL_CONTROLS_PNG=<path> to keep the picture for a look.

#include <Box.h>
#include <Button.h>
#include <CheckBox.h>
#include <ColorControl.h>
#include <ListView.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <OptionPopUp.h>
#include <OutlineListView.h>
#include <PopUpMenu.h>
#include <RadioButton.h>
#include <ScrollView.h>
#include <StringItem.h>
#include <StringView.h>
#include <TabView.h>
#include <TextControl.h>
#include <TextView.h>

#include "WindowTestFixture.h"

#include <cstdlib>
#include <string>
#include <vector>

using namespace platform::testing;

namespace {

// Window fixture with one static layout helper. Place runs before the window is shown, so it needs
// no lock.
class AllControlsTest : public WindowTestFixture
{
protected:
	// Places `view` at (x, y) with its preferred size and returns the next y.
	static float Place(BView* parent, BView* view, float x, float y)
	{
		// The size is asked for before the view has a parent, so a control must be able to measure
		// itself unattached.
		float width = 0, height = 0;
		view->GetPreferredSize(&width, &height);
		// EXPECT, not ASSERT: gtest's ASSERT macros return without a value and don't compile in a
		// function that returns a float.
		EXPECT_GT(width, 0) << view->Name();
		EXPECT_GT(height, 0) << view->Name();
		view->MoveTo(x, y);
		view->ResizeTo(width, height);
		parent->AddChild(view);
		// A control of height 24 placed at y 30 has its bottom edge at 54, and the next one starts
		// at 62.
		return y + height + 8;
	}
};

// Pixels of `image` inside `frame` that differ from `background`.
int32 InkIn(const Image& image, BRect frame, rgb_color background)
{
	int32 ink = 0;
	// Both edges count, as a BRect's right and bottom still belong to it: left 10 and right 12
	// give three columns. Fractions are cut off by the conversion to int32.
	for (int32 y = int32(frame.top); y <= int32(frame.bottom); y++) {
		for (int32 x = int32(frame.left); x <= int32(frame.right); x++) {
			rgb_color pixel = image.Pixel(x, y);
			// Alpha is left out of the comparison.
			if (pixel.red != background.red || pixel.green != background.green
			    || pixel.blue != background.blue)
				ink++;
		}
	}
	return ink;
}

} // namespace

TEST_F(AllControlsTest, EveryControlDrawsInItsOwnFrame)
{
	BWindow* window = new BWindow(BRect(40, 40, 679, 519), "All controls", B_TITLED_WINDOW, 0);
	// A view in the panel colour covers the whole window, which gives InkIn one known background
	// to compare with.
	BView* top = new BView(window->Bounds(), "top", B_FOLLOW_ALL, B_WILL_DRAW);
	top->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	window->AddChild(top);

	BMenuBar* bar = new BMenuBar(BRect(0, 0, 639, 0), "bar");
	BMenu* file = new BMenu("File");
	file->AddItem(new BMenuItem("Quit", new BMessage(B_QUIT_REQUESTED), 'Q'));
	bar->AddItem(file);
	bar->AddItem(new BMenu("Edit"));
	top->AddChild(bar);

	// The controls that are checked against each other for overlap. The menu bar stays out and is
	// checked for ink alone.
	std::vector<BView*> placed;
	float y = 30;
	const float left = 10;
	// Captures y by reference, so each call continues the left column where the last one ended.
	auto place = [&](BView* view) {
		y = Place(top, view, left, y);
		placed.push_back(view);
	};
	// The (0, 0, -1, -1) frames are empty; Place sets the real size.
	place(new BButton(BRect(0, 0, -1, -1), "button", "Button", new BMessage('btn ')));
	place(new BCheckBox(BRect(0, 0, -1, -1), "check", "Check box", new BMessage('chk ')));
	place(new BRadioButton(BRect(0, 0, -1, -1), "radio", "Radio button", new BMessage('rad ')));
	place(new BStringView(BRect(0, 0, -1, -1), "string", "A string view"));
	place(new BTextControl(BRect(0, 0, 200, 0), "text", "Text control", "typed text",
	                       new BMessage('txt ')));
	BPopUpMenu* popUp = new BPopUpMenu("?");
	popUp->AddItem(new BMenuItem("First choice", new BMessage('pop1')));
	popUp->AddItem(new BMenuItem("Second choice", new BMessage('pop2')));
	popUp->ItemAt(1)->SetMarked(true);
	place(new BMenuField(BRect(0, 0, 200, 0), "field", "Menu field", popUp));
	BOptionPopUp* options =
	    new BOptionPopUp(BRect(0, 0, 200, 20), "options", "Options", new BMessage('opt '));
	options->AddOption("Red", 1);
	options->AddOption("Green", 2);
	// SetValue takes an option's value, not its index: 2 is "Green".
	options->SetValue(2);
	place(options);
	place(new BColorControl(BPoint(0, 0), B_CELLS_32x8, 6, "colour", new BMessage('col ')));

	// Right column: lists, text and tabs inside their scroll views and box.
	BListView* list = new BListView(BRect(0, 0, 180, 80), "list");
	for (const char* text : {"Apple", "Banana", "Cherry", "Damson", "Elderberry"})
		list->AddItem(new BStringItem(text));
	list->Select(1);
	// The scroll view takes its size from its target, so it is only moved, without going through
	// Place. The last two arguments ask for a vertical bar and no horizontal one.
	BScrollView* listScroller = new BScrollView("listScroller", list, B_FOLLOW_NONE, 0, false, true);
	listScroller->MoveTo(400, 30);
	top->AddChild(listScroller);
	placed.push_back(listScroller);

	BOutlineListView* outline = new BOutlineListView(BRect(0, 0, 180, 80), "outline");
	BStringItem* fruit = new BStringItem("Fruit");
	outline->AddItem(fruit);
	// "Fruit" has to be in the list already, since AddUnder places an item beneath an existing
	// one.
	outline->AddUnder(new BStringItem("Pear"), fruit);
	outline->AddUnder(new BStringItem("Plum"), fruit);
	outline->AddItem(new BStringItem("Vegetables"));
	BScrollView* outlineScroller =
	    new BScrollView("outlineScroller", outline, B_FOLLOW_NONE, 0, false, true);
	outlineScroller->MoveTo(400, 130);
	top->AddChild(outlineScroller);
	placed.push_back(outlineScroller);

	BTextView* textView =
	    new BTextView(BRect(0, 0, 180, 60), "textView", BRect(2, 2, 178, 58), B_FOLLOW_NONE,
	                  B_WILL_DRAW);
	textView->SetText("A text view with a line long enough to wrap inside its frame.");
	BScrollView* textScroller =
	    new BScrollView("textScroller", textView, B_FOLLOW_NONE, 0, false, true);
	textScroller->MoveTo(400, 230);
	top->AddChild(textScroller);
	placed.push_back(textScroller);

	BTabView* tabs = new BTabView(BRect(400, 310, 620, 420), "tabs");
	tabs->AddTab(new BStringView(BRect(0, 0, 100, 20), "page1", "First page"));
	tabs->AddTab(new BStringView(BRect(0, 0, 100, 20), "page2", "Second page"));
	top->AddChild(tabs);
	placed.push_back(tabs);

	BBox* box = new BBox(BRect(230, 300, 390, 420), "box");
	box->SetLabel("A box");
	top->AddChild(box);
	placed.push_back(box);

	window->Show();
	// Drawing happens in the window's own thread, so the capture has to wait until that has
	// settled.
	ASSERT_TRUE(WaitForIdle());
	Image image = Capture(window);
	// BRect::Width() is right minus left, 639 here, while the image is 640 pixels wide.
	ASSERT_EQ(image.Width(), int32(window->Bounds().Width()) + 1);

	// Controls must not overlap each other, and each draws some ink.
	const rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	// The window's thread is running since Show(), so the views' frames and names are read under
	// its lock.
	ASSERT_TRUE(window->Lock());
	for (size_t i = 0; i < placed.size(); i++) {
		BRect frame = placed[i]->Frame();
		// Frames are in the coordinates of `top`, which starts at the window's (0, 0), so they
		// index the image directly.
		EXPECT_GT(InkIn(image, frame, panel), 20) << placed[i]->Name() << " draws nothing";
		// Starting at i + 1 tests each pair once: 13 views make 78 pairs.
		for (size_t j = i + 1; j < placed.size(); j++)
			EXPECT_FALSE(frame.Intersects(placed[j]->Frame()))
			    << placed[i]->Name() << " overlaps " << placed[j]->Name();
	}
	EXPECT_GT(InkIn(image, bar->Frame(), panel), 20) << "the menu bar draws nothing";
	window->Unlock();

	const char* keep = getenv("LUMO_ALL_CONTROLS_PNG");
	std::string path = keep != NULL ? keep : std::string(getenv("TMPDIR")) + "/all-controls.png";
	ASSERT_EQ(WritePng(image, path.c_str()), B_OK);
	Image readBack;
	ASSERT_EQ(ReadPng(path.c_str(), &readBack), B_OK);
	EXPECT_TRUE(readBack == image);

	// Lists do not own their items (the Be API's rule): their owner frees them.
	ASSERT_TRUE(window->Lock());
	// The pointers are collected first, because MakeEmpty() forgets them: five from the list and
	// four from the outline.
	std::vector<BListItem*> items;
	for (int32 i = 0; i < list->CountItems(); i++)
		items.push_back(list->ItemAt(i));
	// The full list also counts items hidden beneath a collapsed one, which CountItems() would
	// miss.
	for (int32 i = 0; i < outline->FullListCountItems(); i++)
		items.push_back(outline->FullListItemAt(i));
	// Both lists let go of the items before these are deleted, so a redraw in between can't reach
	// a freed item.
	list->MakeEmpty();
	outline->MakeEmpty();
	window->Unlock();
	for (BListItem* item : items)
		delete item;
	CloseWindow(window);
}

// Archives rebuilt with instantiate_object: boxes and views of every kind,
// put in a window, sized and laid out. Data from a file may be anything; it
// must never reach an assertion or give a layout negative or NaN sizes.

#include "FuzzTarget.h"
#include "SampleForm.h"
#include "SeedMessages.h"

#include <LumoBox.h>

#include <Archivable.h>
#include <Looper.h>
#include <Message.h>
#include <View.h>
#include <Window.h>

#include <cmath>

namespace {

void CheckSizes(BView* view)
{
	float width = 0;
	float height = 0;
	view->GetPreferredSize(&width, &height);
	if (dynamic_cast<LumoBox*>(view) != NULL) {
		FuzzCheck(!std::isnan(width) && !std::isnan(height), "a box wants a NaN size");
		FuzzCheck(width >= -1 && height >= -1, "a box wants a negative size");
	}
	for (BView* child = view->ChildAt(0); child != NULL; child = child->NextSibling())
		CheckSizes(child);
}

} // namespace

void FuzzSetUp()
{
	SampleWindow();
}

void FuzzOne(const uint8_t* data, size_t size)
{
	BMessage archive;
	if (archive.Unflatten(reinterpret_cast<const char*>(data), ssize_t(size)) != B_OK)
		return;
	BArchivable* object = instantiate_object(&archive);
	if (object == NULL)
		return;
	BView* view = dynamic_cast<BView*>(object);
	if (view == NULL) {
		if (BLooper* looper = dynamic_cast<BLooper*>(object))
			looper->Quit();
		else
			delete object;
		return;
	}

	BWindow* window = SampleWindow();
	window->AddChild(view);
	CheckSizes(view);
	float width = 0;
	float height = 0;
	view->GetPreferredSize(&width, &height);
	view->ResizeTo(400, 300);
	if (std::isfinite(width) && std::isfinite(height) && width >= 0 && height >= 0 &&
	    width < 5000 && height < 5000)
		view->ResizeTo(width, height);
	BMessage again;
	view->Archive(&again, true);
	view->RemoveSelf();
	DeleteViewTree(view);
}

std::vector<std::string> FuzzSeeds()
{
	std::vector<std::string> seeds;
	LumoBox* form = NewSampleForm();
	BWindow* window = SampleWindow();
	window->AddChild(form);
	BMessage archive;
	form->Archive(&archive, true);
	seeds.push_back(FlattenedSeed(archive));
	// Each view on its own too: every kind the form holds.
	std::vector<BView*> pending = {form};
	while (!pending.empty()) {
		BView* view = pending.back();
		pending.pop_back();
		BMessage part;
		if (view != form && view->Archive(&part, true) == B_OK)
			seeds.push_back(FlattenedSeed(part));
		for (BView* child = view->ChildAt(0); child != NULL; child = child->NextSibling())
			pending.push_back(child);
	}
	form->RemoveSelf();
	DeleteViewTree(form);
	return seeds;
}

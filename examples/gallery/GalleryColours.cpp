/*
 * Runs a colour list model in a looper of its own: construction reads the model directly, and once
 * the looper runs, changes and saves go to it as messages.
 */
#include "GalleryColours.h"

#include "GalleryCommands.h"

#include <FindDirectory.h>
#include <Looper.h>
#include <Message.h>

#include <LumoListModel.h>

namespace {

struct SampleColour
{
	const char* name;
	const char* hex;
	bool favourite;
};

const SampleColour kColours[] = {
    {"Coral", "#FF7F50", true},
    {"Teal", "#008080", false},
    {"Saffron", "#F4C430", false},
    {"Indigo", "#4B0082", true},
};

} // namespace

GalleryColours::GalleryColours(bool sampleWhenNew)
{
	// Managers and pop-ups ask the model synchronously: it needs a looper of
	// its own.
	fLooper = new BLooper("gallery colours");
	fModel = new LumoListModel("colours", B_USER_SETTINGS_DIRECTORY, kColoursModelName);
	fLooper->AddHandler(fModel);
	// Asked before Run(), while no queued message can change the model yet.
	const bool empty = fModel->EntryNameAt(0) == NULL;
	fLooper->Run();
	if (!sampleWhenNew || !empty)
		return;
	BMessenger model(fModel);
	for (const SampleColour& colour : kColours) {
		BMessage value;
		value.AddString("colourName", colour.name);
		value.AddString("colourHex", colour.hex);
		value.AddBool("colourFavourite", colour.favourite);
		BMessage add('plm1');
		add.AddString("logtext", colour.name);
		add.AddMessage("entry_VALUE", &value);
		// Does not wait for an answer: the samples may still be queued when the constructor
		// returns.
		model.SendMessage(&add);
	}
}

GalleryColours::~GalleryColours()
{
	// Must come before Lock(): the looper's thread could not answer while this one held the lock.
	Save();
	if (fLooper->Lock()) {
		fLooper->RemoveHandler(fModel);
		delete fModel;
		fLooper->Quit();
	}
}

BMessenger GalleryColours::Messenger() const
{
	return BMessenger(fModel, fLooper);
}

void GalleryColours::Save()
{
	BMessage save('pkm2');
	BMessage reply;
	// Asking for a reply blocks the caller until the model answers, behind messages queued
	// earlier.
	Messenger().SendMessage(&save, &reply);
}

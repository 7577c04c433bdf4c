#pragma once

#include <FindDirectory.h>
#include <Handler.h>
#include <Message.h>
#include <Path.h>

// An observable model: a handler that owns one data message, loads it from a
// file at construction and writes it back when told to ('pkm2'). Views never
// call a model; they send it commands through a messenger and watch it. A new
// watcher's first notice is always 'pkm4' with the whole data.
//
// Commands: 'pkm1' replaces the data with its "entry_VALUE" (notice 'pkm3'),
// 'pkm2' saves, a start-watching request gets the initial 'pkm4' notice.
class LumoModel : public BHandler
{
public:
	// A model with this handler name and empty data, kept in no file.
	LumoModel(const char* name);
	// Loads the flattened data message from `path`, relative to the folder
	// `where` names. Nothing is created; a missing or damaged file gives
	// empty data.
	LumoModel(const char* name, directory_which where, const char* path);
	virtual ~LumoModel();

	// A copy of the data message, `what` code included; `deep` is ignored.
	virtual status_t Archive(BMessage* into, bool deep = true) const;
	virtual void MessageReceived(BMessage* message);
	// Adds "model_NAME" to a copy of `message` when the model has a name.
	virtual void SendNotices(uint32 what, const BMessage* message = NULL);

protected:
	BMessage fModelData;
	// Unset for a model made by name alone: its saves fail.
	BPath fFilePath;

private:
	void saveToFile();
	void sendInitialNotice(const BMessage* request);
};

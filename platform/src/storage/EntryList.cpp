/*
 * Gives BEntryList its constructor and destructor, both with empty bodies.
 */
#include <EntryList.h>

BEntryList::BEntryList() {}

BEntryList::~BEntryList() {}

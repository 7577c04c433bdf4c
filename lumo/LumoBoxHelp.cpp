// The help-text calls of LumoBox: status-line texts shown while the mouse is
// over a view.

#include "LumoBox.h"

#include <List.h>
#include <MessageFilter.h>

#include "HelptextFilter.h"
#include "LumoLocale.h"

void LumoBox::SetHelpText(const char* text)
{
	removeHelptextFilterOf(this);
	if (text != NULL)
		AddFilter(new HelptextFilter(LumoLocale::LocalisedOfNative(text)));
}

void LumoBox::SetHelpTextOf(const char* text, BView* view)
{
	if (view == NULL)
		return;
	removeHelptextFilterOf(view);
	if (text != NULL)
		view->AddFilter(new HelptextFilter(text));
	for (BView* child = view->ChildAt(0); child != NULL; child = child->NextSibling())
		SetHelpTextOf(text, child);
}

void LumoBox::removeHelptextFilterOf(BView* view)
{
	if (view == NULL)
		return;
	BList* filters = view->FilterList();
	if (filters == NULL)
		return;
	for (int32 i = 0; i < filters->CountItems(); i++) {
		BMessageFilter* filter = static_cast<BMessageFilter*>(filters->ItemAt(i));
		if (dynamic_cast<HelptextFilter*>(filter) != NULL) {
			// The view owned it; once removed nobody else would free it.
			view->RemoveFilter(filter);
			delete filter;
			return;
		}
	}
}

#pragma once

#include <ListView.h>
#include <OutlineListView.h>

#include <vector>

// A list view does not own its items; a window that filled one deletes the
// items before its views go. Collapsed subitems of an outline list are only
// in its full list, so that is the one to empty.
inline void DeleteListItems(BListView* list)
{
	std::vector<BListItem*> items;
	if (BOutlineListView* outline = dynamic_cast<BOutlineListView*>(list)) {
		for (int32 i = 0; i < outline->FullListCountItems(); i++)
			items.push_back(outline->FullListItemAt(i));
	} else {
		for (int32 i = 0; i < list->CountItems(); i++)
			items.push_back(list->ItemAt(i));
	}
	list->MakeEmpty();
	for (BListItem* item : items)
		delete item;
}

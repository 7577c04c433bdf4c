#pragma once

#include <Rect.h>
#include <SupportDefs.h>

class BList;
class BMessage;
class BView;

// One column of a tree view: the cell field it shows, the field's type, its
// width in pixels and its header label. The first column's width includes
// the rows' indentation.
class LumoColumn
{
public:
	// Note the order: label first, field name last.
	LumoColumn(const char* label, float width, uint32 type, const char* fieldName);
	// A copy of other's label, width, type and field name.
	LumoColumn(const LumoColumn& other);
	// Takes other's label, width, type and field name.
	LumoColumn& operator=(const LumoColumn& other);
	~LumoColumn();

	// Sets the header label (copied).
	void SetLabel(const char* label);

	// The name of the cell field the column shows.
	const char* BMessageFieldName() const;
	// The header label.
	const char* BMessageFieldLabel() const;
	// The type of the cell field (B_STRING_TYPE, B_INT32_TYPE, ...).
	uint32 BMessageFieldType() const;
	// The width in pixels.
	float Width() const;

	// The header cell: label on the menu background, in a dark outer frame
	// with a light and a dark bevel inside it. The label is neither
	// translated nor truncated; the next cell drawn covers any overflow.
	void DrawInto(BView* view, BRect frame);

	// The column settings message: four parallel fields "field_names",
	// "field_labels", "field_types" and "field_widths", item i of each
	// describing column i. Writing empties the message's fields first (its
	// `what` stays). Reading appends one new column per complete index to
	// `into` and stops at the first index that lacks any of the four items.
	static void archiveColumnList(const BList* columns, BMessage* into);
	// Appends the columns of a column settings message to into, as described above.
	static void unarchiveColumnList(const BMessage* settings, BList* into);

private:
	uint32 fType;
	char* fFieldName;
	float fWidth;
	char* fLabel;
};

/*
 * Holds the description of one column, draws its header cell, and converts whole column lists to
 * and from a settings message. Each object owns heap copies of its field name and label, made by
 * copyOf() and released with free(), so no two columns share a string. Reading a list back goes
 * through the normal constructor, which copies the strings out of the message.
 */
#include "LumoColumn.h"

#include <Font.h>
#include <InterfaceDefs.h>
#include <List.h>
#include <Message.h>
#include <View.h>

#include <cstdlib>
#include <cstring>

namespace {

const char* const kFieldNames = "field_names";
const char* const kFieldLabels = "field_labels";
const char* const kFieldTypes = "field_types";
const char* const kFieldWidths = "field_widths";

// NULL stays NULL, so a column may lack a name or a label. The result comes from strdup() and must
// be released with free(), not delete.
char* copyOf(const char* text)
{
	return text == NULL ? NULL : strdup(text);
}

// Top, left, right and bottom edges of `frame` as one-pixel lines.
void strokeEdges(BView* view, BRect frame, bool topLeft, bool bottomRight)
{
	if (topLeft) {
		view->StrokeLine(BPoint(frame.left, frame.top), BPoint(frame.right, frame.top));
		view->StrokeLine(BPoint(frame.left, frame.top), BPoint(frame.left, frame.bottom));
	}
	if (bottomRight) {
		view->StrokeLine(BPoint(frame.right, frame.bottom), BPoint(frame.right, frame.top));
		view->StrokeLine(BPoint(frame.right, frame.bottom), BPoint(frame.left, frame.bottom));
	}
}

} // namespace

LumoColumn::LumoColumn(const char* label, float width, uint32 type, const char* fieldName)
    : fType(type), fFieldName(copyOf(fieldName)), fWidth(width), fLabel(NULL)
{
	SetLabel(label);
}

LumoColumn::LumoColumn(const LumoColumn& other)
    : fType(other.fType), fFieldName(copyOf(other.fFieldName)), fWidth(other.fWidth),
      fLabel(copyOf(other.fLabel))
{
}

LumoColumn& LumoColumn::operator=(const LumoColumn& other)
{
	if (this != &other) {
		// As in SetLabel(), the new copy exists before the old string is freed.
		char* fieldName = copyOf(other.fFieldName);
		free(fFieldName);
		fFieldName = fieldName;
		SetLabel(other.fLabel);
		fType = other.fType;
		fWidth = other.fWidth;
	}
	return *this;
}

LumoColumn::~LumoColumn()
{
	free(fFieldName);
	free(fLabel);
}

void LumoColumn::SetLabel(const char* label)
{
	// Copied before the old one is freed: `label` may be the label itself.
	char* copy = copyOf(label);
	free(fLabel);
	fLabel = copy;
}

const char* LumoColumn::BMessageFieldName() const
{
	return fFieldName;
}

const char* LumoColumn::BMessageFieldLabel() const
{
	return fLabel;
}

uint32 LumoColumn::BMessageFieldType() const
{
	return fType;
}

float LumoColumn::Width() const
{
	return fWidth;
}

void LumoColumn::DrawInto(BView* view, BRect frame)
{
	const rgb_color background = ui_color(B_MENU_BACKGROUND_COLOR);
	view->SetHighColor(background);
	view->FillRect(frame);

	font_height height;
	be_plain_font->GetHeight(&height);
	view->MovePenTo(frame.left + 5, frame.top + height.ascent + 1);
	view->SetHighColor(0, 0, 0, 255);
	view->SetLowColor(background);
	view->SetFont(be_plain_font, B_FONT_ALL);
	// The label is drawn before the edges, so the frame lines stay whole where a long label
	// crosses them.
	if (fLabel != NULL)
		view->DrawString(fLabel);

	view->SetHighColor(tint_color(background, B_DARKEN_4_TINT));
	strokeEdges(view, frame, true, true);
	// The frame was passed by value, so shrinking it leaves the caller's alone. A cell of (0, 0,
	// 99, 13) gets its bevel on (1, 1, 98, 12).
	frame.InsetBy(1, 1);
	view->SetHighColor(tint_color(background, B_LIGHTEN_MAX_TINT));
	strokeEdges(view, frame, true, false);
	view->SetHighColor(tint_color(background, B_DARKEN_2_TINT));
	strokeEdges(view, frame, false, true);
}

void LumoColumn::archiveColumnList(const BList* columns, BMessage* into)
{
	// Kept aside and put back so that emptying the message cannot lose it.
	const uint32 what = into->what;
	into->MakeEmpty();
	into->what = what;
	const int32 count = columns != NULL ? columns->CountItems() : 0;
	for (int32 i = 0; i < count; i++) {
		const LumoColumn* column = static_cast<const LumoColumn*>(columns->ItemAt(i));
		// A NULL string is stored as "" rather than skipped: a gap would shift later items and
		// pair them with the wrong column. It therefore reads back as "", not NULL.
		into->AddString(kFieldNames, column->fFieldName != NULL ? column->fFieldName : "");
		into->AddString(kFieldLabels, column->fLabel != NULL ? column->fLabel : "");
		into->AddInt32(kFieldTypes, static_cast<int32>(column->fType));
		into->AddFloat(kFieldWidths, column->fWidth);
	}
}

void LumoColumn::unarchiveColumnList(const BMessage* settings, BList* into)
{
	for (int32 i = 0;; i++) {
		const char* name;
		const char* label;
		int32 type;
		float width;
		// With three names but only two widths, index 2 fails here and two columns are read.
		if (settings->FindString(kFieldNames, i, &name) != B_OK ||
		    settings->FindString(kFieldLabels, i, &label) != B_OK ||
		    settings->FindInt32(kFieldTypes, i, &type) != B_OK ||
		    settings->FindFloat(kFieldWidths, i, &width) != B_OK)
			break;
		// The list holds plain pointers, so the new columns are left for the owner of the list to
		// delete.
		into->AddItem(new LumoColumn(label, width, static_cast<uint32>(type), name));
	}
}

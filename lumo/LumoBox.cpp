#include "LumoBox.h"

#include <Control.h>
#include <Debug.h>
#include <MenuField.h>
#include <Message.h>
#include <Window.h>

#include <algorithm>
#include <cmath>
#include <string.h>

#include "LumoBoxLayout.h"
#include "LumoValueAndProportion.h"
#include "LumoWindow.h"

// As ASSERT, reporting the library's own source path.
#ifndef NDEBUG
#define BOX_ASSERT(E) (void)((E) ? 0 : _debuggerAssert("LumoBox", __LINE__, #E))
#else
#define BOX_ASSERT(E) (void)sizeof(!(E))
#endif

B_REGISTER_ARCHIVABLE(LumoBox);

namespace {

const float kTitleBand = 25;
const float kTitleAllowance = 20;

// What a child asks for, as the box counts it: a width or height below -1
// (an extent below 0) or NaN, which only damaged data gives, counts as an
// extent of 0.
float sanePreferred(float size)
{
	return std::isnan(size) || size < -1 ? -1 : size;
}

// BRect's operator|, without a call into the platform library per child.
inline BRect unite(BRect a, BRect b)
{
	return BRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
	             std::max(a.bottom, b.bottom));
}

} // namespace

// An application view's own proportion wins over a box's; the box part of a
// scroll view is found by cross-casting from the view that sits in the tree.
// The casts cross libraries and cost more than the rest of a pass, so their
// results are kept per position. A view of the same class at the same
// address has the same casts, whatever happened in between.
inline int32 LumoBox::_ProportionOf(BView* child, size_t position) const
{
	const std::type_info* type = &typeid(*child);
	if (position >= fRoles.size())
		fRoles.resize(position + 1, ChildRole{NULL, NULL, NULL, NULL});
	ChildRole& role = fRoles[position];
	if (role.view != child || role.type != type) {
		role.view = child;
		role.type = type;
		role.valued = dynamic_cast<LumoValueAndProportion*>(child);
		role.box = role.valued == NULL ? dynamic_cast<LumoBox*>(child) : NULL;
	}
	if (role.valued != NULL)
		return role.valued->Proportion();
	if (role.box != NULL)
		return role.box->Proportion();
	return 0;
}

LumoBox::LumoBox()
    : BBox(BRect(0, 0, -1, -1), NULL, B_FOLLOW_LEFT | B_FOLLOW_TOP,
           B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP, B_FANCY_BORDER)
{
	_InitData();
}

LumoBox::LumoBox(BMessage* archive)
    : BBox(BRect(0, 0, -1, -1), NULL, B_FOLLOW_LEFT | B_FOLLOW_TOP,
           B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP, B_FANCY_BORDER)
{
	_InitData();
	if (archive == NULL)
		return;

	// Always the first remaining entry: each one is removed once handled, so
	// an entry that cannot be rebuilt is dropped as well.
	BMessage childArchive;
	while (archive->FindMessage("_views", &childArchive) == B_OK) {
		const char* className = "";
		childArchive.FindString("class", &className);

		BView* view = NULL;
		if (strcmp(className, "LumoBox") == 0) {
			view = new LumoBox(&childArchive);
		} else {
			BArchivable* object = instantiate_object(&childArchive);
			view = dynamic_cast<BView*>(object);
			if (view == NULL)
				delete object;
		}
		if (view != NULL)
			AddChild(view);
		archive->RemoveData("_views", 0);
	}
}

LumoBox::~LumoBox() {}

void LumoBox::_InitData()
{
	fVertical = true;
	fEnabled = true;
	fCurrentOpenBox = this;
	fDefaultMsgCmd = 0;
	fCachedWidth = -1;
	fCachedHeight = -1;
	fProportion = 0;
	fSpacing = 10;
}

BArchivable* LumoBox::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "LumoBox"))
		return NULL;
	return new LumoBox(archive);
}

void LumoBox::MessageReceived(BMessage* message)
{
	if (message->what == B_OBSERVER_NOTICE_CHANGE) {
		int32 code = 0;
		message->FindInt32("be:observe_change_what", &code);
		NoticeReceived(code, message);
		return;
	}
	BBox::MessageReceived(message);
}

void LumoBox::NoticeReceived(int32, BMessage*) {}

void LumoBox::AllAttached()
{
	if (labelHeight() != 0)
		BBox::AllAttached();
	else if (Parent() != NULL)
		SetViewColor(Parent()->ViewColor());
}

void LumoBox::Draw(BRect updateRect)
{
	if (labelHeight() != 0)
		BBox::Draw(updateRect);
}

void LumoBox::FrameResized(float newWidth, float newHeight)
{
	BBox::FrameResized(newWidth, newHeight);
	layoutChildren();
}

int32 LumoBox::Proportion() const
{
	return fProportion;
}

void LumoBox::SetProportion(int32 proportion)
{
	fProportion = proportion;
}

void LumoBox::SetSpacingPixels(int32 spacing)
{
	fSpacing = spacing;
}

bool LumoBox::IsVertical() const
{
	return fVertical;
}

bool LumoBox::IsEnabled() const
{
	return fEnabled;
}

float LumoBox::labelHeight() const
{
	BWindow* window = Window();
	if (window != NULL && window->ChildAt(0) == this)
		return fSpacing;
	const char* label = Label();
	if (LabelView() != NULL || StringWidth(label) != 0)
		return kTitleBand;
	if (label != NULL)
		return fSpacing;
	return 0;
}

float LumoBox::normalGap() const
{
	return labelHeight() == 0 ? 0 : fSpacing;
}

int32 LumoBox::SumOfChildProportions() const
{
	BView* labelView = LabelView();
	int32 sum = 0;
	size_t position = 0;
	for (BView* child = ChildAt(0); child != NULL; child = child->NextSibling(), position++) {
		if (child != labelView)
			sum += _ProportionOf(child, position);
	}
	return sum;
}

void LumoBox::GetPreferredSize(float* width, float* height)
{
	if (fCachedWidth < 0 || fCachedHeight < 0) {
		// 1. Children along the axis, with the spacing between neighbours.
		BView* labelView = LabelView();
		float totalWidth = 0;
		float totalHeight = 0;
		int32 visited = 0;
		int32 skipped = 0;
		for (BView* child = ChildAt(0); child != NULL; child = child->NextSibling()) {
			if (child == labelView) {
				skipped++;
				continue;
			}
			visited++;
			float childWidth = 0;
			float childHeight = 0;
			child->GetPreferredSize(&childWidth, &childHeight);
			float extentWidth = sanePreferred(childWidth) + 1;
			float extentHeight = sanePreferred(childHeight) + 1;
			float gap = child->NextSibling() != NULL ? fSpacing : 0;
			if (fVertical) {
				if (extentWidth > totalWidth)
					totalWidth = extentWidth;
				totalHeight += extentHeight + gap;
			} else {
				if (extentHeight > totalHeight)
					totalHeight = extentHeight;
				totalWidth += extentWidth + gap;
			}
		}
		BOX_ASSERT(visited + skipped == CountChildren());

		// 2. Band on top and margins around, then room for the title.
		float band = labelHeight();
		if (band != 0) {
			totalWidth += 2 * fSpacing;
			totalHeight += band + fSpacing;
		}
		float titleWidth = StringWidth(Label()) + kTitleAllowance;
		if (titleWidth > totalWidth)
			totalWidth = titleWidth;

		fCachedWidth = totalWidth;
		fCachedHeight = totalHeight;
		BOX_ASSERT(fCachedWidth >= 0 && fCachedHeight >= 0);
	}
	if (width != NULL)
		*width = fCachedWidth - 1;
	if (height != NULL)
		*height = fCachedHeight - 1;
}

void LumoLayOutLine(const LumoLayoutLine& line, const LumoLayoutItem* items, int32 count,
                    BRect* frames)
{
	// Negative when the box is smaller than it wants: the children with a
	// proportion then shrink by their share.
	float extra = line.vertical ? line.frameHeight - line.preferredHeight
	                            : line.frameWidth - line.preferredWidth;
	int32 shares = 0;
	for (int32 i = 0; i < count; i++)
		shares += items[i].proportion;
	if (shares < 1)
		shares = 1;

	float gap = line.band == 0 ? 0 : line.spacing;
	float x = 0;
	float y = 0;
	if (line.band != 0) {
		x = line.spacing;
		y = line.band;
	}
	for (int32 i = 0; i < count; i++) {
		const LumoLayoutItem& item = items[i];
		float size = extra * item.proportion / shares + (line.vertical ? item.height : item.width);
		if (line.vertical) {
			frames[i] = BRect(x, y, x + line.frameWidth - 2 * gap, y + size);
			y += size + 1 + line.spacing;
		} else {
			frames[i] = BRect(x, y, x + size, y + line.frameHeight - line.band - gap);
			x += size + 1 + line.spacing;
		}
	}
}

void LumoBox::layoutChildren()
{
	BRect frame = Frame();
	LumoLayoutLine line;
	line.vertical = fVertical;
	line.spacing = fSpacing;
	line.band = labelHeight();
	line.frameWidth = frame.Width();
	line.frameHeight = frame.Height();
	GetPreferredSize(&line.preferredWidth, &line.preferredHeight);

	// The records are kept between passes, so a pass allocates nothing
	// unless the box has more children than ever before.
	const size_t capacity = size_t(CountChildren());
	if (fLaidOut.size() < capacity) {
		fLaidOut.resize(capacity);
		fItems.resize(capacity);
		fFrames.resize(capacity);
	}
	BView* labelView = LabelView();
	size_t count = 0;
	size_t position = 0;
	for (BView* child = ChildAt(0); child != NULL; child = child->NextSibling(), position++) {
		if (child == labelView)
			continue;
		BOX_ASSERT(count < capacity);
		LumoLayoutItem& item = fItems[count];
		item.width = 0;
		item.height = 0;
		child->GetPreferredSize(&item.width, &item.height);
		item.width = sanePreferred(item.width);
		item.height = sanePreferred(item.height);
		item.proportion = _ProportionOf(child, position);
		fLaidOut[count] = child;
		count++;
	}
	LumoLayOutLine(line, fItems.data(), int32(count), fFrames.data());

	// What moves is invalidated as one rectangle, before the children go
	// there: their own invalidations then fall inside it.
	if (Window() != NULL) {
		BRect changed;
		for (size_t i = 0; i < count; i++) {
			BRect old = fLaidOut[i]->Frame();
			if (old != fFrames[i])
				changed = changed.IsValid() ? unite(unite(changed, old), fFrames[i])
				                            : unite(old, fFrames[i]);
		}
		if (changed.IsValid())
			Invalidate(changed);
	}
	for (size_t i = 0; i < count; i++) {
		fLaidOut[i]->MoveTo(fFrames[i].LeftTop());
		fLaidOut[i]->ResizeTo(fFrames[i].Width(), fFrames[i].Height());
	}
}

void LumoBox::ChildrenChanged()
{
	fCachedWidth = -1;
	fCachedHeight = -1;
	float width;
	float height;
	GetPreferredSize(&width, &height);
	layoutChildren();

	if (LumoBox* parent = dynamic_cast<LumoBox*>(Parent())) {
		parent->ChildrenChanged();
		return;
	}
	if (LumoWindow* window = dynamic_cast<LumoWindow*>(Window()))
		window->InvalidateLayout();
}

void LumoBox::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;

	BView* labelView = LabelView();
	for (BView* child = ChildAt(0); child != NULL; child = child->NextSibling()) {
		if (child == labelView)
			continue;
		if (LumoBox* box = dynamic_cast<LumoBox*>(child))
			box->SetEnabled(enabled);
		if (BControl* control = dynamic_cast<BControl*>(child))
			control->SetEnabled(enabled);
		if (BMenuField* field = dynamic_cast<BMenuField*>(child))
			field->SetEnabled(enabled);
	}
}

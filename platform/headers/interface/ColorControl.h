#pragma once

#include <Control.h>

// How a colour control arranges its 256 cells: columns x rows.
enum color_control_layout
{
	B_CELLS_4x64 = 4,
	B_CELLS_8x32 = 8,
	B_CELLS_16x16 = 16,
	B_CELLS_32x8 = 32,
	B_CELLS_64x4 = 64
};

// Picks a colour from a grid of 256 cells.
//
// The value packs the colour as red << 24 | green << 16 | blue << 8 | alpha.
// The cells hold a fixed palette: first the 6 x 6 x 6 colour cube (each
// component one of 0, 51, 102, 153, 204, 255; red varying slowest, blue
// fastest), then 40 greys lying between the cube's six greys, eight in each
// step, darkest first. The cell nearest to the value is highlighted. A click
// on a cell (or the arrow keys while the control has the focus) selects its
// colour, opaque, and invokes.
class BColorControl : public BControl
{
public:
	// A colour control at leftTop: a grid of cells in this layout and cell size; sends message when
	// the colour changes.
	BColorControl(BPoint leftTop, color_control_layout layout, float cellSize, const char* name,
	              BMessage* message = NULL, bool useOffscreen = false);
	// Rebuilds a colour control from an archive.
	BColorControl(BMessage* archive);
	virtual ~BColorControl();

	// A new colour control from an archive of class BColorControl, or NULL.
	static BArchivable* Instantiate(BMessage* archive);
	virtual status_t Archive(BMessage* archive, bool deep = true) const;

	virtual void SetValue(int32 value);
	// Shows this colour and makes it the value.
	void SetValue(rgb_color color);
	// The value as a colour.
	rgb_color ValueAsColor();

	// The frame follows the layout and the cell size.
	virtual void SetLayout(color_control_layout layout);
	// How the cells are arranged.
	color_control_layout Layout() const;
	// Sets the size of a cell in pixels.
	virtual void SetCellSize(float size);
	// The size of a cell in pixels.
	float CellSize() const;

	// Enables or disables the control and its parts.
	virtual void SetEnabled(bool enabled);

	virtual void Draw(BRect updateRect);
	virtual void AttachedToWindow();
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MessageReceived(BMessage* message);
	virtual void WindowActivated(bool active);
	virtual void MakeFocus(bool focus = true);
	virtual void FrameResized(float newWidth, float newHeight);

	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

	virtual status_t Invoke(BMessage* message = NULL);

	// The palette: `index` from 0 to 255; black for any other index.
	static rgb_color PaletteColor(int32 index);

private:
	int32 _Columns() const;
	int32 _Rows() const;
	// The cell under a point in view coordinates, or -1.
	int32 _CellAt(BPoint where) const;
	BRect _CellFrame(int32 index) const;
	// The palette entry closest to the value.
	int32 _SelectedCell() const;
	void _SelectCell(int32 index);

	color_control_layout fLayout;
	float fCellSize;
};

#pragma once

#include "LumoBox.h"

// A box that always stretches with proportion 1, whatever SetProportion()
// stored.
class LumoBoxFixed : public LumoBox
{
public:
	LumoBoxFixed();
	virtual ~LumoBoxFixed();

	// Always 1.
	virtual int32 Proportion() const;
};

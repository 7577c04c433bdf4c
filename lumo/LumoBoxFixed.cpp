/*
 * Reports a constant stretch share to the parent box's layout pass.
 */
#include "LumoBoxFixed.h"

LumoBoxFixed::LumoBoxFixed() {}

LumoBoxFixed::~LumoBoxFixed() {}

int32 LumoBoxFixed::Proportion() const
{
	return 1;
}

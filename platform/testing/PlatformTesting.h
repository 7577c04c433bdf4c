#pragma once

// Everything tests use to drive the platform as a person would.

#include "LooperTesting.h"
#include "WindowTesting.h"

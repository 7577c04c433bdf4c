#pragma once

// Everything tests use to drive the platform as a person would.

#include "AlertTesting.h"
#include "DisplayTesting.h"
#include "LooperTesting.h"
#include "MenuTesting.h"
#include "StorageTesting.h"
#include "WindowTesting.h"

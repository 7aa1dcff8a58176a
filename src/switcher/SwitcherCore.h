#pragma once

// The records and protocols that every subsystem shares.
#include "switcher/AccessibilityWindowElement.h"
#include "switcher/SwitcherProtocols.h"
#include "switcher/SwitcherRecords.h"

// A low layer reaching up.
#pragma once

#include <string>

#include "platform/high/High.h"
#include "platform/low/Other.h"

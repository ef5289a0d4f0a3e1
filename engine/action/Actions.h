// Every action and ease, for code that uses many of them.
#pragma once
#include "action/Action.h"
#include "action/ActionManager.h"
#include "action/CompositeActions.h"
#include "action/Ease.h"
#include "action/InstantActions.h"
#include "action/IntervalActions.h"

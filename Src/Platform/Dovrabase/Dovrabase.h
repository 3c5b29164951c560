#pragma once
// The data-tree library in one include: the tree, store files and the error event.
#include "DovraField.h"
#include "Qelpevent.h"
#include "VantroMgr.h"

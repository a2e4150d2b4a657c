// A view that knows only the board interface: the include check accepts it.
#include "render/BoardModel.h"
#include "engine/ui/Layout.h"

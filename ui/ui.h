// The toolkit-neutral UI layer in one include: windows and controls by id, sheets, pages and
// dialogs, the services (message boxes, file dialogs, posting to the UI thread) and the two
// custom controls.
#pragma once
#include "ui/backend.h"
#include "ui/color_edit.h"
#include "ui/control.h"
#include "ui/hover_button.h"
#include "ui/icons.h"
#include "ui/sheet.h"
#include "ui/types.h"
#include "ui/window.h"

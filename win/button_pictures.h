#pragma once

#include <windows.h>

#include <commctrl.h>

// The two-state pictures of the start and exit buttons, drawn rather than loaded, at `size`
// pixels square: an image list for BCM_SETIMAGELIST with the normal picture in every state but
// the disabled one, which has a grey picture of its own. The caller destroys the list.
HIMAGELIST StartPictures(int size);
HIMAGELIST ExitPictures(int size);

#pragma once

// The program's names as the desktop knows them: the title, which captions its error boxes, and
// its menu entry (org.wexmoor.Wexmoor.desktop), to which docks tie its windows (on Wayland
// through the app id; on X11 the entry names the window's class).
void SetApplicationIdentity();

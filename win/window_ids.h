#pragma once

#include <windows.h>

// Control identifiers and private messages of the main window. Identifiers stay clear of IDOK
// and IDCANCEL, which the dialog manager sends for Enter and Escape.
namespace window_ids
{

constexpr int Panel = 100;
constexpr int Start = 101;
constexpr int Exit = 102;
constexpr int Speed = 103;

constexpr UINT TickMessage = WM_APP + 1;

constexpr UINT_PTR HoldTimer = 1;
constexpr UINT_PTR FrameTimer = 2;
constexpr UINT_PTR RingTimer = 3;

constexpr wchar_t WindowClass[] = L"TfrmMain";
constexpr wchar_t PanelClass[] = L"WexmoorPanel";

// The icon in the program's resources.
constexpr int ProgramIcon = 1;

} // namespace window_ids

#pragma once

#include "layout.h"

#include <string>

class RunTimerBase;

// What the main window's handlers need of a window, whatever toolkit draws it.
class MainView
{
public:
    virtual ~MainView() = default;

    // Shows or hides the control panel. Hiding it also takes the keyboard focus away from its
    // controls, so that no key reaches a hidden button.
    virtual void setPanelVisible(bool visible) = 0;
    // Turns the window black, without caption or frame, covering the whole primary screen.
    virtual void enterRunMode() = 0;
    virtual void hideGuidance() = 0;

    // Places the guide's top-left corner, in the window's client coordinates.
    virtual void placeGuide(int left, int top) = 0;
    virtual layout::Size guideSize() const = 0;
    // The primary screen's size, asked for afresh at every call.
    virtual layout::Size screenSize() const = 0;
    // Told after every step of a run, once the guide is placed.
    virtual void guideStepped(bool runEnded) = 0;

    virtual int speedPosition() const = 0;
    // Clamps the position into the control's range; a changed position fires tbSpeedChange.
    virtual void setSpeedPosition(int position) = 0;

    virtual RunTimerBase &runTimer() = 0;

    // The error box: the text, the application's title as caption, the stop icon, OK.
    virtual void showError(const std::string &text) = 0;
    // Asks the window to close by the path its own close command takes.
    virtual void requestClose() = 0;
};

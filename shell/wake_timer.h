#pragma once

#include <cstdint>

// A one-shot timer of the front-end's toolkit, for the shared rules that wait for a moment: the
// front-end tells the rule's owner when it runs out. Starting it again replaces the wait.
class WakeTimer
{
public:
    virtual ~WakeTimer() = default;

    virtual void start(std::int64_t milliseconds) = 0;
    virtual void stop() = 0;
};

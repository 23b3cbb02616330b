#include "run_timer.h"

#include <mmsystem.h>

namespace
{

// Not yet named by every set of Windows headers.
constexpr DWORD highResolutionTimer = 0x00000002;

} // namespace

WaitableTimer MakeWaitableTimer()
{
    HANDLE fine = CreateWaitableTimerExW(nullptr, nullptr, highResolutionTimer, TIMER_ALL_ACCESS);
    if (fine != nullptr) {
        return { fine, false };
    }
    return { CreateWaitableTimerW(nullptr, FALSE, nullptr), true };
}

RunTimer::RunTimer(HWND window, UINT message, TimerMaker makeTimer)
    : window_(window)
    , message_(message)
    , makeTimer_(std::move(makeTimer))
{
}

RunTimer::~RunTimer()
{
    if (thread_ != nullptr) {
        SetEvent(stop_);
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        cancelLocked();
    }
    if (timer_.handle != nullptr) {
        CloseHandle(timer_.handle);
    }
    if (resolutionRaised_) {
        timeEndPeriod(1);
    }
    for (HANDLE event : { changed_, stop_ }) {
        if (event != nullptr) {
            CloseHandle(event);
        }
    }
}

void RunTimer::arm(int milliseconds)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (timer_.handle == nullptr) {
            timer_ = makeTimer_();
            if (timer_.handle == nullptr) {
                throw ETimerRefused();
            }
            if (timer_.coarse && !resolutionRaised_) {
                resolutionRaised_ = timeBeginPeriod(1) == TIMERR_NOERROR;
            }
        }
        if (thread_ == nullptr) {
            // Kept from an attempt that failed, so that attempts after a refusal leak nothing.
            if (changed_ == nullptr) {
                changed_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
            }
            if (stop_ == nullptr) {
                stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            }
            if (changed_ != nullptr && stop_ != nullptr) {
                thread_ = CreateThread(nullptr, 0, &RunTimer::threadMain, this, 0, nullptr);
            }
            if (thread_ == nullptr) {
                throw ETimerRefused();
            }
            // Expirations are only passed on, so they may as well be passed on at once.
            SetThreadPriority(thread_, THREAD_PRIORITY_HIGHEST);
        }
        cancelLocked();
        // The due time is relative, in units of 100 ns; the period is in milliseconds.
        LARGE_INTEGER due;
        due.QuadPart = -10'000LL * milliseconds;
        if (!SetWaitableTimer(timer_.handle, &due, milliseconds, nullptr, nullptr, FALSE)) {
            throw ETimerRefused();
        }
        armed_ = true;
    }
    SetEvent(changed_);
}

void RunTimer::disarm()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        cancelLocked();
    }
    if (changed_ != nullptr) {
        SetEvent(changed_);
    }
}

void RunTimer::cancelLocked()
{
    armed_ = false;
    ++generation_;
    if (timer_.handle != nullptr) {
        CancelWaitableTimer(timer_.handle);
        // Cancelling leaves an expiration that has come already signalled: take it here, so
        // that the helper cannot pass it on as a tick of the next setting.
        WaitForSingleObject(timer_.handle, 0);
    }
}

bool RunTimer::takeTick(WPARAM wParam)
{
    std::lock_guard<std::mutex> lock(mutex_);
    tickOutstanding_ = false;
    return armed_ && static_cast<std::uint32_t>(wParam) == generation_;
}

void RunTimer::waitInLoop()
{
    loopWaits_ = true;
    if (modalDepth_ == 0) {
        setPosting(false);
    }
}

void RunTimer::enterModalLoop()
{
    if (++modalDepth_ == 1 && loopWaits_) {
        setPosting(true);
    }
}

void RunTimer::leaveModalLoop()
{
    if (modalDepth_ > 0 && --modalDepth_ == 0 && loopWaits_) {
        setPosting(false);
    }
}

void RunTimer::setPosting(bool posting)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        posting_ = posting;
    }
    if (changed_ != nullptr) {
        SetEvent(changed_);
    }
    if (onLoopWaitsChanged) {
        onLoopWaitsChanged(!posting);
    }
}

DWORD WINAPI RunTimer::threadMain(void *timer)
{
    static_cast<RunTimer *>(timer)->waitForExpirations();
    return 0;
}

void RunTimer::waitForExpirations()
{
    for (;;) {
        std::uint32_t waitedUnder;
        HANDLE timer;
        bool posting;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            waitedUnder = generation_;
            timer = timer_.handle;
            posting = posting_;
        }
        // The change event comes before the timer, so that a new setting is seen before an
        // expiration that may belong to the old one. Where the message loop waits on the timer,
        // only for a change.
        const HANDLE events[] = { stop_, changed_, timer };
        const DWORD woke = WaitForMultipleObjects(posting ? 3 : 2, events, FALSE, INFINITE);
        if (woke != WAIT_OBJECT_0 + 2) {
            if (woke == WAIT_OBJECT_0 + 1) {
                continue;
            }
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        if (armed_ && generation_ == waitedUnder && !tickOutstanding_) {
            tickOutstanding_
                = PostMessageW(window_, message_, static_cast<WPARAM>(generation_), 0) != FALSE;
        }
    }
}

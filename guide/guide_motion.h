#pragma once

#include <cstdint>

// Where the wipe guide stands on each tick of a run: along the top to the right edge, down by
// one guide height, back to the left edge, down again, until the guide has passed the bottom.

enum TGuidePhase : std::int32_t { MoveRight = 0, Descend = 1, MoveLeft = 2 };

constexpr std::int32_t GuideStep = 5;

struct TGuideTick {
    std::int32_t left;
    std::int32_t top;
    bool ended;
};

struct TGuideMotion {
    std::int32_t GuideLeft = 0;
    std::int32_t GuideTop = 0;
    std::int32_t RowDrop = 0;
    std::int32_t Phase = MoveRight;

    void StartRun();
    TGuideTick Tick(std::int32_t screenWidth, std::int32_t screenHeight, std::int32_t guideWidth,
        std::int32_t guideHeight);
};

extern TGuideMotion GuideMotion;

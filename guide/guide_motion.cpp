#include "guide_motion.h"

TGuideMotion GuideMotion;

namespace
{

// 32-bit arithmetic that wraps instead of overflowing, so that absurd sizes give a defined
// (if useless) path rather than undefined behaviour.
std::int32_t add(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t sub(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

} // namespace

void TGuideMotion::StartRun()
{
    // RowDrop keeps its value: every descent sets it to 0 before using it.
    GuideLeft = 0;
    GuideTop = 0;
    Phase = MoveRight;
}

TGuideTick TGuideMotion::Tick(std::int32_t screenWidth, std::int32_t screenHeight,
    std::int32_t guideWidth, std::int32_t guideHeight)
{
    switch (Phase) {
    case MoveRight: {
        GuideLeft = add(GuideLeft, GuideStep);
        const std::int32_t limit = sub(screenWidth, guideWidth);
        if (GuideLeft > limit) {
            GuideLeft = limit;
            Phase = Descend;
            RowDrop = 0;
        }
        break;
    }
    case Descend:
        GuideTop = add(GuideTop, GuideStep);
        RowDrop = add(RowDrop, GuideStep);
        // The end test sees the top before the row correction below, so a last row is swept
        // only if its top lies at least a little above the screen's bottom.
        if (GuideTop > screenHeight) {
            GuideLeft = 0;
            GuideTop = 0;
            RowDrop = 0;
            Phase = MoveRight;
            return { GuideLeft, GuideTop, true };
        }
        if (RowDrop > guideHeight) {
            // Take back the overshoot so that every row lies exactly one guide height below the
            // last.
            GuideTop = sub(GuideTop, sub(RowDrop, guideHeight));
            Phase = GuideLeft != 0 ? MoveLeft : MoveRight;
        }
        break;
    case MoveLeft:
        GuideLeft = sub(GuideLeft, GuideStep);
        if (GuideLeft < 0) {
            GuideLeft = 0;
            Phase = Descend;
            RowDrop = 0;
        }
        break;
    default:
        break;
    }
    return { GuideLeft, GuideTop, false };
}

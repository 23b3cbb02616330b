// The instructions box as screen readers meet it: its lines are its window text, which they
// read as they read a text box's.
#include "guidance_box.h"
#include "layout.h"
#include "wide_text.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace
{

class GuidanceBoxTest : public testing::Test
{
protected:
    void SetUp() override
    {
        parent_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr,
            GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(parent_, nullptr);
        box_ = GuidanceBox::Create(parent_, GetModuleHandleW(nullptr));
        ASSERT_NE(box_, nullptr);
    }
    void TearDown() override { DestroyWindow(parent_); }

    static std::wstring lines()
    {
        std::wstring text;
        for (const char *line : layout::GuidanceLines) {
            if (!text.empty()) {
                text += L"\r\n";
            }
            text += Wide(line);
        }
        return text;
    }

    HWND parent_ = nullptr;
    HWND box_ = nullptr;
};

TEST_F(GuidanceBoxTest, ItsTextIsTheElevenLines)
{
    wchar_t text[2048] = {};
    const int length = GetWindowTextW(box_, text, 2048);
    EXPECT_EQ(std::wstring(text, static_cast<std::size_t>(length)), lines());
}

} // namespace

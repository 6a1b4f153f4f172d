#include "platform/SystemColors.h"

namespace {

constexpr std::uint32_t Rgb(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    return red | (green << 8) | (blue << 16);
}

// A light grey desktop scheme with a blue selection.
constexpr std::uint32_t SystemColorTable[SystemColorIndices::Count] = {
    Rgb(200, 200, 200), // scroll bar
    Rgb(58, 110, 165), // desktop background
    Rgb(10, 36, 106), // active caption
    Rgb(128, 128, 128), // inactive caption
    Rgb(212, 208, 200), // menu
    Rgb(255, 255, 255), // window
    Rgb(0, 0, 0), // window frame
    Rgb(0, 0, 0), // menu text
    Rgb(0, 0, 0), // window text
    Rgb(255, 255, 255), // caption text
    Rgb(212, 208, 200), // active border
    Rgb(212, 208, 200), // inactive border
    Rgb(128, 128, 128), // application workspace
    Rgb(10, 36, 106), // highlight
    Rgb(255, 255, 255), // highlight text
    Rgb(212, 208, 200), // 3D face
    Rgb(128, 128, 128), // 3D shadow
    Rgb(128, 128, 128), // grey text
    Rgb(0, 0, 0), // button text
    Rgb(212, 208, 200), // inactive caption text
    Rgb(255, 255, 255), // 3D highlight
    Rgb(64, 64, 64), // 3D dark shadow
    Rgb(212, 208, 200), // 3D light
    Rgb(0, 0, 0), // info text
    Rgb(255, 255, 225), // info background
};

constexpr int Black = -1;

// Framework colour number to system colour slot, for numbers 0 to 32.
constexpr int SlotOfNumber[33] = {
    SystemColorIndices::DarkShadow3D, // 0
    SystemColorIndices::Face3D, // 1
    SystemColorIndices::Face3D, // 2
    SystemColorIndices::Highlight3D, // 3
    SystemColorIndices::Highlight3D, // 4
    SystemColorIndices::Highlight3D, // 5
    SystemColorIndices::Highlight3D, // 6
    SystemColorIndices::Light3D, // 7
    SystemColorIndices::Shadow3D, // 8
    SystemColorIndices::Shadow3D, // 9
    SystemColorIndices::ActiveBorder, // 10
    SystemColorIndices::ActiveCaption, // 11
    SystemColorIndices::AppWorkspace, // 12
    SystemColorIndices::Background, // 13
    SystemColorIndices::Background, // 14
    SystemColorIndices::ButtonText, // 15
    SystemColorIndices::CaptionText, // 16
    SystemColorIndices::GrayText, // 17
    SystemColorIndices::Highlight, // 18
    SystemColorIndices::HighlightText, // 19
    SystemColorIndices::InactiveBorder, // 20
    SystemColorIndices::InactiveCaption, // 21
    SystemColorIndices::InactiveCaptionText, // 22
    SystemColorIndices::InfoBackground, // 23
    SystemColorIndices::InfoText, // 24
    SystemColorIndices::Menu, // 25
    SystemColorIndices::MenuText, // 26
    SystemColorIndices::ScrollBar, // 27
    Black, // 28
    Black, // 29
    SystemColorIndices::Window, // 30
    SystemColorIndices::WindowFrame, // 31
    SystemColorIndices::WindowText, // 32
};

} // namespace

std::uint32_t GetSysColor(int index)
{
    if (index < 0 || index >= SystemColorIndices::Count)
        return 0;
    return SystemColorTable[index];
}

bool GetSystemColor(std::uint32_t number, C_Color& color)
{
    int slot = number < 33 ? SlotOfNumber[number] : Black;
    std::uint32_t value = slot == Black ? 0 : GetSysColor(slot);
    color.red = float(value & 0xFF) / 255.0f;
    color.green = float((value >> 8) & 0xFF) / 255.0f;
    color.blue = float((value >> 16) & 0xFF) / 255.0f;
    color.alpha = 1.0f;
    return true;
}

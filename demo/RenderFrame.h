// The per-frame callback of the demo's graphics API: composes the frame
// (background, the lit bump) and presents it.
#pragma once

#include <cstdint>

class C_GraphicApi;

// The frame's background, a light steel blue.
inline constexpr float BackgroundRed = 128.0f / 255.0f;
inline constexpr float BackgroundGreen = 175.0f / 255.0f;
inline constexpr float BackgroundBlue = 210.0f / 255.0f;

std::int32_t RenderFrame(C_GraphicApi* api);

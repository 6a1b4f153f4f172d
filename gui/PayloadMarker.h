// PayloadMarker: the u16 value 100 that follows the class id in every GUI
// payload (layers, decals, widgets and their appended parts). A payload
// whose marker differs ends there: the reader stops and reports success.
#pragma once

#include <cstdint>

#include "core/Stream.h"

// The marker's value.
inline constexpr std::uint16_t PayloadMarker = 100;

// Reads the marker; true when it is there, false when the value differs or
// the stream ends.
inline bool ReadPayloadMarker(C_Stream* stream)
{
    std::uint16_t marker = 0;
    return ReadValue(stream, marker) && marker == PayloadMarker;
}

// Writes the marker.
inline void WritePayloadMarker(C_Stream* stream) { WriteValue(stream, PayloadMarker); }

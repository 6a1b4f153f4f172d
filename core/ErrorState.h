// ErrorState: the process-wide record of the last failure. Operations that
// give up set a specific code and then -1; nothing clears the record.
#pragma once

#include <atomic>
#include <cstdint>

struct ErrorRecord {
    std::int32_t code = 0;
    std::int32_t first = 0;
    std::int32_t second = 0;
};

namespace ErrorCodes {
inline constexpr std::int32_t OutOfMemory = 3;
inline constexpr std::int32_t CopyFailed = 5;
inline constexpr std::int32_t WrongClassId = 10;
inline constexpr std::int32_t NoPixelMemory = 14;
inline constexpr std::int32_t UnknownPixelFormat = 15;
inline constexpr std::int32_t UnknownPaletteFormat = 16;
inline constexpr std::int32_t Failed = -1;
} // namespace ErrorCodes

extern ErrorRecord ErrorState;

// How many times a code has been stored, by any thread: an operation can
// tell whether anything it called failed, whatever the codes were.
extern std::atomic<std::uint64_t> ErrorsStored;

// Stores the code and its arguments and returns the code.
std::int32_t SetError(std::int32_t code, std::int32_t first, std::int32_t second);

// Records a specific code followed by the generic -1, and returns false, so
// that a failing operation can give up in one expression.
bool Fail(std::int32_t code);

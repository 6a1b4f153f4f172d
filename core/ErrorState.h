// ErrorState: the record of the last failure. Operations that give up set a
// specific code and then -1; nothing clears the record. Each thread has a
// record of its own, so a program whose framework calls all run on one
// thread sees one process-wide record, and threads that use the framework
// side by side (a desktop each, say) never see each other's failures.
#pragma once

#include <cstdint>

// The last failure: a code (ErrorCodes) and two arguments that some codes carry, 0 otherwise.
struct ErrorRecord {
    // An ErrorCodes value; 0 before any failure.
    std::int32_t code = 0;
    // The code's first argument.
    std::int32_t first = 0;
    // The code's second argument.
    std::int32_t second = 0;
};

// The codes a failure records. A specific code is followed by Failed, so a record read after an
// operation failed holds -1 and ErrorsStored tells how many codes went before.
namespace ErrorCodes {
inline constexpr std::int32_t OutOfMemory = 3; // memory could not be had, or a load budget is spent
inline constexpr std::int32_t CopyFailed = 5; // an object could not be copied
inline constexpr std::int32_t WrongClassId = 10; // a stored object is of another class
inline constexpr std::int32_t NoPixelMemory = 14; // an image's pixel buffer could not be had
inline constexpr std::int32_t UnknownPixelFormat = 15; // a pixel format outside the table
inline constexpr std::int32_t UnknownPaletteFormat = 16; // a palette format outside the table
inline constexpr std::int32_t Failed = -1; // the generic code that follows every specific one
} // namespace ErrorCodes

// The calling thread's record.
extern thread_local constinit ErrorRecord ErrorState;

// How many times the calling thread has stored a code: an operation can
// tell whether anything it called failed, whatever the codes were.
extern thread_local constinit std::uint64_t ErrorsStored;

// Stores the code and its arguments in the calling thread's record and
// returns the code.
std::int32_t SetError(std::int32_t code, std::int32_t first, std::int32_t second);

// Records a specific code followed by the generic -1, and returns false, so
// that a failing operation can give up in one expression.
bool Fail(std::int32_t code);

// How the smoke runs damage a well-formed object file: a truncation, a few
// flipped bits, a 32-bit value planted over four bytes, or one random byte.
// Each run names the values worth planting for its loaders (huge counts,
// marker bytes, codes at the edge of a range) and, optionally, the offsets
// of the fields where they bite most.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

inline void PlantValue(std::vector<std::uint8_t>& bytes, std::size_t where, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4 && where + i < bytes.size(); ++i)
        bytes[where + i] = std::uint8_t(value >> (8 * i));
}

inline std::vector<std::uint8_t> DamageBytes(std::vector<std::uint8_t> bytes, std::mt19937& random,
                                             const std::vector<std::uint32_t>& values,
                                             const std::vector<std::size_t>& fields = {})
{
    if (bytes.empty())
        return bytes;
    std::uniform_int_distribution<std::size_t> at(0, bytes.size() - 1);
    const std::uint32_t value = values.empty() ? 0xFFFFFFFFu : values[random() % values.size()];
    switch (random() % 5) {
    case 0: bytes.resize(at(random)); break;
    case 1:
        for (int flips = 1 + int(random() % 4); flips > 0; --flips)
            bytes[at(random)] ^= std::uint8_t(1u << (random() % 8));
        break;
    case 2:
        PlantValue(bytes, fields.empty() ? at(random) : fields[random() % fields.size()], value);
        break;
    case 3: PlantValue(bytes, at(random), value); break;
    default: bytes[at(random)] = std::uint8_t(random()); break;
    }
    return bytes;
}

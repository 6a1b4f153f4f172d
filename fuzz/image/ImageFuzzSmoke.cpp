// Runs the image fuzz target over seeded damage of well-formed image
// payloads of every format, so that every build exercises the image
// reader without a fuzzing engine.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "core/Stream.h"
#include "image/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::uint8_t> SavedImage(PixelFormat format, PixelFormat palette)
{
    C_Image image;
    std::vector<std::uint8_t> bytes;
    if (!CreateImage(&image, 5, 3, format, palette))
        return bytes;
    for (std::uint32_t i = 0; i < image.pixelBytes; ++i)
        image.pixels[i] = std::uint8_t(i * 37);
    C_Stream* writer = CreateMemoryWriter();
    if (image.Save(writer, 0))
        bytes.assign(writer->data, writer->data + writer->written);
    ReleaseStream(writer);
    return bytes;
}

std::vector<std::uint8_t> Damage(std::vector<std::uint8_t> bytes, std::mt19937& random)
{
    std::uniform_int_distribution<std::size_t> at(0, bytes.size() - 1);
    switch (random() % 4) {
    case 0: bytes.resize(at(random)); break;
    case 1: bytes[at(random)] ^= std::uint8_t(1u << (random() % 8)); break;
    case 2: {
        // A large or small count over one of the header fields.
        const std::size_t where = 4 + 4 * (random() % 9);
        const std::uint32_t values[] = {0xFFFFFFFFu, 0x7FFFFFF0u, 0x10000u, 0u, 1u, 48u};
        const std::uint32_t value = values[random() % 6];
        for (int i = 0; i < 4 && where + i < bytes.size(); ++i)
            bytes[where + i] = std::uint8_t(value >> (8 * i));
        break;
    }
    default: bytes[at(random)] = std::uint8_t(random()); break;
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20000;
    std::vector<std::vector<std::uint8_t>> seeds;
    for (const PixelFormatInfo& info : PixelFormatTable)
        seeds.push_back(SavedImage(info.format, PixelFormats::None));
    seeds.push_back(SavedImage(PixelFormats::Index8, PixelFormats::Argb8888));
    seeds.push_back(SavedImage(PixelFormats::Index8, PixelFormats::Grey8));
    std::mt19937 random(2024);
    for (const auto& seed : seeds)
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
    for (int round = 0; round < rounds; ++round) {
        const std::vector<std::uint8_t> damaged = Damage(seeds[round % seeds.size()], random);
        LLVMFuzzerTestOneInput(damaged.data(), damaged.size());
    }
    std::printf("%d damaged images loaded or refused cleanly\n", rounds);
    return 0;
}

// Runs the image fuzz target over seeded damage of well-formed image
// payloads of every format, so that every build exercises the image
// reader without a fuzzing engine.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "core/Stream.h"
#include "fuzz/FuzzCorpus.h"
#include "fuzz/FuzzDamage.h"
#include "image/Image.h"

// Makes a small patterned image for each entry of the pixel format table, plus two with palettes,
// and keeps only their saved bytes as seeds. The target gets each seed intact before the damaged
// rounds begin, so a failure on well-formed input shows up first. A seed directory on the command
// line makes main write the seeds and stop.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::uint8_t> SavedImage(PixelFormat format, PixelFormat palette)
{
    // The result is empty when the image cannot be created or saved; a failed save leaves no
    // partial bytes in it, and the writer is released either way.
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

// The header's 32-bit fields, where a planted count bites most.
std::vector<std::size_t> HeaderFields()
{
    std::vector<std::size_t> fields;
    // The offsets run from 4 to 36 in steps of 4, so the last field covers bytes 36 to 39 and the
    // first four bytes are not listed.
    for (std::size_t field = 0; field < 9; ++field)
        fields.push_back(4 + 4 * field);
    return fields;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20000;
    std::vector<std::vector<std::uint8_t>> seeds;
    // Walking the table means a format added to it gets a seed without a change here; palettes
    // need the separate calls below.
    for (const PixelFormatInfo& info : PixelFormatTable)
        seeds.push_back(SavedImage(info.format, PixelFormats::None));
    seeds.push_back(SavedImage(PixelFormats::Index8, PixelFormats::Argb8888));
    seeds.push_back(SavedImage(PixelFormats::Index8, PixelFormats::Grey8));
    if (const char* directory = SeedDirectory(argc, argv))
        return WriteSeedFiles(directory, seeds);
    std::mt19937 random(2024);
    for (const auto& seed : seeds)
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
    for (int round = 0; round < rounds; ++round) {
        const std::vector<std::uint8_t> damaged =
            DamageBytes(seeds[round % seeds.size()], random,
                        {0xFFFFFFFFu, 0x7FFFFFF0u, 0x10000u, 0u, 1u, 48u}, HeaderFields());
        LLVMFuzzerTestOneInput(damaged.data(), damaged.size());
    }
    std::printf("%d damaged images loaded or refused cleanly\n", rounds);
    return 0;
}

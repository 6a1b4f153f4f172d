// Fuzz target for image payloads: any bytes must load as a C_Image or fail
// cleanly, and an image that loads must survive being filled, converted to
// the renderer's formats (24 and 6), converted from them and saved again.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "core/Stream.h"
#include "core/ValueTypes.h"
#include "image/ConvertImage.h"
#include "image/Image.h"
#include "image/ImageFill.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    C_Stream* stream = CreateMemoryReader(data, std::uint32_t(size));
    if (stream == nullptr)
        return 0;
    C_Image image;
    if (image.Load(stream, 0)) {
        for (PixelFormat target : {PixelFormats::Argb8888, PixelFormats::Grey8}) {
            C_Image converted;
            if (ConvertToNewImage(target, &converted, &image))
                ConvertImage(&image, &converted);
        }
        FillImage(C_Color(0.25f, 0.5f, 0.75f, 1.0f), &image);
        C_Stream* writer = CreateMemoryWriter();
        image.Save(writer, 0);
        ReleaseStream(writer);
    }
    ReleaseStream(stream);
    return 0;
}

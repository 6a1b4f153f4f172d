#include "fuzz/FuzzSeeds.h"

#include "core/Array.h"
#include "core/Circle.h"
#include "core/Collection.h"
#include "core/Rect.h"
#include "core/Stream.h"
#include "core/String.h"

namespace {

std::vector<std::uint8_t> Saved(C_Object& object)
{
    C_Stream* stream = CreateMemoryWriter();
    object.Save(stream, 0);
    std::vector<std::uint8_t> bytes(stream->data, stream->data + stream->written);
    ReleaseStream(stream);
    return bytes;
}

} // namespace

std::vector<std::vector<std::uint8_t>> FuzzSeeds()
{
    C_String text("seed text");
    C_Array array;
    array.Resize(16, ArrayPolicy::ZeroFill);
    C_Rect rect(1, 2, 3, 4, 0x10, 0x33, C_Vector2D(5, 6, 0x22));
    C_Circle circle(C_Vector2D(1, 2, 0), 3);
    C_Color colour(0.1f, 0.2f, 0.3f, 1);

    C_Collection inner;
    inner.Insert(0, &text);
    inner.Insert(1, &circle);
    C_Collection outer;
    outer.Insert(0, &inner);
    outer.Insert(1, &array);
    outer.Insert(2, &rect);
    outer.Insert(3, &colour);

    std::vector<std::vector<std::uint8_t>> seeds = {Saved(text), Saved(array), Saved(rect),
                                                    Saved(circle), Saved(outer)};
    return seeds;
}

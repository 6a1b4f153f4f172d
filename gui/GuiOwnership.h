// Private to gui/: destroying the collections a GUI object owns (children,
// extra objects, layer lists) with everything in them. A collection owns
// only its table, so an entry that is itself a collection (only a damaged
// file puts one there) is emptied the same way first: nothing it lists is
// left unowned. The depth is that of the loaded data, which the loaders
// bound.
#pragma once

#include "core/Collection.h"

inline void DestroyEntries(C_Collection& collection)
{
    for (std::uint32_t i = 0; i < collection.count; ++i)
        if (auto* inner = dynamic_cast<C_Collection*>(collection.At(i)))
            DestroyEntries(*inner);
    collection.DestroyAll();
}

// Destroys the entries, then the collection; none does nothing.
inline void DestroyOwnedCollection(C_Collection* collection)
{
    if (collection == nullptr)
        return;
    DestroyEntries(*collection);
    delete collection;
}

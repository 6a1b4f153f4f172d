// Private to gui/: destroying the collections a GUI object owns (children,
// extra objects, layer lists) with everything in them. A collection owns
// only its table, so an entry that is itself a collection (only a damaged
// file puts one there) is emptied the same way first (DestroyNested):
// nothing it lists is left unowned.
#pragma once

#include "core/Collection.h"

// Destroys the entries, then the collection; none does nothing.
inline void DestroyOwnedCollection(C_Collection* collection)
{
    if (collection == nullptr)
        return;
    collection->DestroyNested();
    delete collection;
}

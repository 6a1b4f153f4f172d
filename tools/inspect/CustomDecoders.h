// Private to the inspector: the parts of payloads whose reading has control
// flow (counts with limits, markers, sizes that decide what follows), named
// by the class tables and run by the object decoder.
#pragma once

#include "tools/inspect/ClassLayouts.h"

struct PixelFormatInfo;

// C_Collection: u32 count, then that many objects created from their ids.
bool DecodeCollectionEntries(ObjectDecoder& decoder, int depth, const FieldSpec& field);
// C_Array: u64 length, then the bytes.
bool DecodeArrayBytes(ObjectDecoder& decoder, int depth, const FieldSpec& field);
// C_Image after its version: header, optional palette, rows by the format.
bool DecodeImagePayload(ObjectDecoder& decoder, int depth, const FieldSpec& field);
// C_Surface: the channel list, 0x7F, entries 0x81 id image, 0x80.
bool DecodeChannelList(ObjectDecoder& decoder, int depth, const FieldSpec& field);
// C_Widget: the decal list, 0x7F, entries 0x81 slot decal, 0x80.
bool DecodeDecalList(ObjectDecoder& decoder, int depth, const FieldSpec& field);

// Whether the rows of an image of the format are stored; the others (single
// bits, 48- and 64-bit unsigned) keep only their header.
bool CarriesRowData(const PixelFormatInfo& info);

// PackPictures: the image rows that a text form gives as {"png": NAME}, read
// with ReadPng from NAME relative to a folder and converted from 8-bit RGB
// to the image's pixel format by the framework's conversion, an alpha
// channel opaque (the encoder then puts the "alpha" values given beside the
// picture in it). The picture must have the image's size.
#pragma once

#include <string>

#include "tools/inspect/JsonEncoder.h"

PictureReader ReadPicturesFrom(const std::string& folder);

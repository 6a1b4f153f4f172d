// Well-formed objects of every persistent class, saved by the framework,
// used as the starting points of the fuzz runs.
#pragma once

#include <cstdint>
#include <vector>

// The core classes: a string, an array, a rectangle, a circle and nested
// collections holding them and a colour.
std::vector<std::vector<std::uint8_t>> FuzzSeeds();

// An 8-bit image with a palette; a surface with a 32-bit colour and an
// 8-bit alpha channel and a colour key; a font of two glyphs of two
// variants with that surface as its page; a form template built byte by
// byte (decal list, layer collection, the widget fields, a text box child).
std::vector<std::uint8_t> PaletteImageSeed();
std::vector<std::uint8_t> SurfaceSeed();
std::vector<std::uint8_t> FontSeed();
std::vector<std::uint8_t> WidgetSeed();

// All of the above: an object of every persistent layer.
std::vector<std::vector<std::uint8_t>> EveryClassSeeds();

// The data files the asset builder writes, one function each. Every
// function builds its file from code and saves it with the framework's own
// Save operations into the output directory; false, with a message on
// stderr, when the file could not be built or written.
#pragma once

#include <string>

#include "tools/assets/Theme.h"

class C_Object;

struct AssetOptions {
    std::string outputDirectory;
    // When not empty, PNG pictures of what was built go here.
    std::string pngDirectory;
    // The palette and metrics of guigfx.pak and the widget templates.
    const Theme* theme = &LightTheme;
};

// "fonts.pak": a collection of the fonts "Arial" and "MS Sans Serif".
bool BuildFontsPak(const AssetOptions& options);

// "guigfx.pak": a collection of the GUI's images (surfaces), in the order
// of the index table of GuiGraphics.h.
bool BuildGuiGfxPak(const AssetOptions& options);

// The widget templates under "widgets/", one widget tree each.
bool BuildFormTemplate(const AssetOptions& options);
bool BuildFrameTemplate(const AssetOptions& options);
bool BuildButtonTemplate(const AssetOptions& options);
bool BuildOptionTemplate(const AssetOptions& options);
bool BuildCheckBoxTemplate(const AssetOptions& options);
bool BuildHScrollTemplate(const AssetOptions& options);
bool BuildVScrollTemplate(const AssetOptions& options);
bool BuildTextBoxTemplate(const AssetOptions& options);
bool BuildScrollSpaceTemplate(const AssetOptions& options);

// Writes the object through an AtomicFile (a temporary file beside the
// target, renamed into place once whole), so that a failed run never
// leaves a partial data file that looks new.
// The file name may name a folder of the output directory that exists.
bool SaveDataFile(C_Object* object, const AssetOptions& options, const char* fileName);
// The same for a file anywhere: `path` as given, in a folder that exists.
bool SaveObjectFile(C_Object* object, const std::string& path);

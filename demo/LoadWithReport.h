// Loading one object file into an existing object, with the console lines
// that tell the user what was loaded and what could not be. The file is
// looked for in the data folders (platform/DataFileSearch.h); when it
// cannot be loaded, a line after the failure line names the folders tried.
#pragma once

class C_Object;

bool LoadWithReport(const char* fileName, C_Object* object);

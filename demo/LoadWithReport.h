// Loading one object file into an existing object, with the console lines
// that tell the user what was loaded and what could not be.
#pragma once

class C_Object;

bool LoadWithReport(const char* fileName, C_Object* object);

/*
 * Reads the support contact from the environment, treating an empty variable as unset.
 */
#include "demo/DemoSettings.h"

#include <cstdlib>

const char* SupportContact()
{
    const char* configured = std::getenv("VELMORA_SUPPORT_CONTACT");
    return configured != nullptr && *configured != '\0' ? configured : "support@orvandel.example";
}

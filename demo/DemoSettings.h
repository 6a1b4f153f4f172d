// Settings of the demo program that are not part of its fixed
// configuration.
#pragma once

// The support contact named when an object file cannot be loaded: the
// environment variable VELMORA_SUPPORT_CONTACT, or the project's address.
const char* SupportContact();
